#include "Render/VoxelMeshComponent.h"

#include "Engine/TextureStreamingTypes.h"
#include "HAL/IConsoleManager.h"
#include "Objects/VoxelMaterialRef.h"
#include "Render/VoxelMeshRenderData.h"
#include "Render/VoxelMeshSceneProxy.h"
#include "VT/RuntimeVirtualTexture.h"

UVoxelMeshComponent::UVoxelMeshComponent()
{
	CastShadow = true;
	bUseAsOccluder = true;
	// The engine's navigation would rebuild around every chunk swap; voxel navigation has its own.
	bCanEverAffectNavigation = false;
	// Collision is carried by the collision components.
	BodyInstance.SetCollisionProfileName(FName(TEXT("NoCollision")));
	BodyInstance.SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void UVoxelMeshComponent::SetRenderData(
	const TSharedPtr<const FVoxelMeshRenderData>& NewRenderData,
	const TSharedPtr<FVoxelMaterialRef>& NewMaterial,
	const TSharedPtr<FVoxelMaterialRef>& NewLumenMaterial,
	const bool bNewCacheTextureStreaming)
{
	check(IsInGameThread());
	RenderData = NewRenderData;
	Material = NewMaterial;
	LumenMaterial = NewLumenMaterial;
	bCacheTextureStreaming = bNewCacheTextureStreaming;

	RuntimeVirtualTextures.Reset();
	if (RenderData)
	{
		bAffectDynamicIndirectLighting = RenderData->bLumen;
		bVisibleInRayTracing = RenderData->bRayTracing;
		bAffectDistanceFieldLighting = RenderData->bDistanceField;
		for (const TWeakObjectPtr<URuntimeVirtualTexture>& Texture : RenderData->RuntimeVirtualTextures)
		{
			// Kept in place as null: the list mirrors the world's.
			RuntimeVirtualTextures.Add(Texture.Get());
		}
	}
	// Hidden chunks (behind a LOD transition) still light their surroundings.
	bAffectIndirectLightingWhileHidden = true;

	MarkRenderStateDirty();
}

void UVoxelMeshComponent::ClearRenderData()
{
	check(IsInGameThread());
	RenderData.Reset();
	Material.Reset();
	LumenMaterial.Reset();
	RuntimeVirtualTextures.Empty();
	MarkRenderStateDirty();
}

FPrimitiveSceneProxy* UVoxelMeshComponent::CreateSceneProxy()
{
	if (!Material || !RenderData)
	{
		return nullptr;
	}
	return new FVoxelMeshSceneProxy(*this);
}

FBoxSphereBounds UVoxelMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	FBox LocalBox(FVector::ZeroVector, FVector::ZeroVector);
	if (RenderData)
	{
		LocalBox = FBox(RenderData->Mesh->Bounds.Min, RenderData->Mesh->Bounds.Max);
	}
	return FBoxSphereBounds(LocalBox.TransformBy(LocalToWorld));
}

void UVoxelMeshComponent::GetUsedMaterials(TArray<UMaterialInterface*>& OutMaterials, const bool bGetDebugMaterials) const
{
	if (Material)
	{
		OutMaterials.Add(Material->GetMaterial());
	}
	if (LumenMaterial)
	{
		OutMaterials.Add(LumenMaterial->GetMaterial());
	}
}

void UVoxelMeshComponent::GetStreamingRenderAssetInfo(FStreamingTextureLevelContext& LevelContext, TArray<FStreamingRenderAssetPrimitiveInfo>& OutStreamingRenderAssets) const
{
	if (!bCacheTextureStreaming)
	{
		Super::GetStreamingRenderAssetInfo(LevelContext, OutStreamingRenderAssets);
		return;
	}
	// Looked up each time: a renderer module may register them after this module loaded.
	const IConsoleVariable* AutoDetect = IConsoleManager::Get().FindConsoleVariable(TEXT("r.Streaming.EnableAutoDetectNoStreamableTextures"));
	if (AutoDetect && AutoDetect->GetInt() != 0 && bHasNoStreamableTextures)
	{
		return;
	}
	const IConsoleVariable* Streaming = IConsoleManager::Get().FindConsoleVariable(TEXT("r.TextureStreaming"));
	if (Streaming && Streaming->GetInt() == 0)
	{
		return;
	}
	// Chunks are made at run time: no level build holds data for them. The material references
	// cache their texture lists per level context, so chunks share them.
	LevelContext.BindBuildData(nullptr);
	if (Material)
	{
		Material->GetStreamingRenderAssetInfo(LevelContext, Bounds, OutStreamingRenderAssets, Bounds.SphereRadius);
	}
	if (LumenMaterial)
	{
		LumenMaterial->GetStreamingRenderAssetInfo(LevelContext, Bounds, OutStreamingRenderAssets, Bounds.SphereRadius);
	}
}

void UVoxelMeshComponent::OnComponentDestroyed(const bool bDestroyingHierarchy)
{
	Super::OnComponentDestroyed(bDestroyingHierarchy);
	RenderData.Reset();
}
