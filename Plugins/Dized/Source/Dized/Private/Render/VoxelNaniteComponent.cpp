#include "Render/VoxelNaniteComponent.h"

#include "Engine/StaticMesh.h"
#include "Engine/TextureStreamingTypes.h"
#include "HAL/IConsoleManager.h"
#include "Materials/MaterialInterface.h"
#include "Objects/VoxelMaterialRef.h"
#include "Render/VoxelChunkNaniteBuildTask.h"
#include "Render/VoxelMegaMaterialProxy.h"
#include "Render/VoxelNaniteMaterialSelection.h"
#include "Render/VoxelRenderConsoleVariables.h"
#include "RenderUtils.h"
#include "World/VoxelWorldConfig.h"

namespace
{
	// Nanite draws no translucency: such a slot is drawn as none rather than wrongly.
	UMaterialInterface* GetDrawableMaterial(UMaterialInterface* Material)
	{
		return Material && Material->GetBlendMode() == BLEND_Translucent ? nullptr : Material;
	}

	bool GetConsoleBool(const TCHAR* Name)
	{
		const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
		return Variable && Variable->GetInt() != 0;
	}
}

UVoxelNaniteComponent::UVoxelNaniteComponent()
{
	// Collision is carried by the collision components.
	BodyInstance.SetCollisionProfileName(FName(TEXT("NoCollision")));
	BodyInstance.SetCollisionEnabled(ECollisionEnabled::NoCollision);
	// The engine's navigation would rebuild around every chunk swap; voxel navigation has its own.
	bCanEverAffectNavigation = false;
	DisplacementFade.StartSizePixels = 4.0f;
	DisplacementFade.EndSizePixels = 1.0f;
}

void UVoxelNaniteComponent::SetNaniteMaterial(const TSharedPtr<FVoxelMaterialRef>& NewNaniteMaterial)
{
	check(IsInGameThread());
	NaniteMaterial = NewNaniteMaterial;
	SetMaterial(0, NaniteMaterial ? NaniteMaterial->GetMaterial() : nullptr);
}

void UVoxelNaniteComponent::SetBuildTask(const TSharedPtr<FVoxelChunkNaniteBuildTask>& NewBuildTask, const FVoxelWorldConfig& Config, const FVoxelNaniteMaterialBinding& MaterialSet)
{
	SetBuildTask(NewBuildTask, Config, MaterialSet.DefaultMaterial, MaterialSet.IndexToMaterial);
}

void UVoxelNaniteComponent::SetBuildTask(
	const TSharedPtr<FVoxelChunkNaniteBuildTask>& NewBuildTask,
	const FVoxelWorldConfig& Config,
	const TSharedPtr<FVoxelMaterialRef>& DefaultMaterial,
	const TVoxelHashMap<uint8, TSharedPtr<FVoxelMaterialRef>>& IndexToMaterial)
{
	check(IsInGameThread());
	BuildTask = NewBuildTask;
	// Slot 0 is the Nanite material, set per level of detail before this.
	if (OverrideMaterials.Num() > 1)
	{
		OverrideMaterials.SetNum(1);
	}
	// Through the weak pointer: a task outliving the state it was reported by no longer keeps its
	// mesh from the garbage collector.
	SetStaticMesh(BuildTask ? Cast<UStaticMesh>(BuildTask->WeakStaticMesh.Resolve()) : nullptr);

	int32 NextSlot = 1;
	if (DefaultMaterial && DefaultMaterial->GetMaterial())
	{
		SetMaterial(1, GetDrawableMaterial(DefaultMaterial->GetMaterial()));
		NextSlot = 2;
	}

	if (BuildTask)
	{
		const FVoxelMegaMaterialProxy* Proxy = Config.MegaMaterialProxy.Get();
		for (const FVoxelSurfaceType SurfaceType : BuildTask->Mesh->SurfaceTypes)
		{
			// Null types, types the mega-material does not list and index 0 draw the default.
			const uint8 RenderIndex = Proxy ? Proxy->GetRenderIndex(SurfaceType) : 0;
			const TSharedPtr<FVoxelMaterialRef>* Material = nullptr;
			if (RenderIndex == 0)
			{
				Material = &DefaultMaterial;
			}
			else
			{
				Material = IndexToMaterial.Find(RenderIndex);
			}
			if (!Material || !*Material || !(*Material)->GetMaterial())
			{
				continue;
			}
			SetMaterial(NextSlot, GetDrawableMaterial((*Material)->GetMaterial()));
			NextSlot++;
		}
	}

	// Zero unless the world fades displacement.
	DisplacementFade = Config.DisplacementFade;
	bCacheTextureStreaming = Config.bCacheTextureStreaming;

	MarkRenderStateDirty();
}

void UVoxelNaniteComponent::ClearBuildTask()
{
	check(IsInGameThread());
	BuildTask.Reset();
	NaniteMaterial.Reset();
	EmptyOverrideMaterials();
	SetStaticMesh(nullptr);
	MarkRenderStateDirty();
}

FPrimitiveSceneProxy* UVoxelNaniteComponent::CreateStaticMeshSceneProxy(Nanite::FMaterialAudit& NaniteMaterials, const bool bCreateNanite)
{
	// Those debug views show the chunk's mesh component in its place.
	if (!bCreateNanite || GVoxelRenderShowRaytracedMeshes || GVoxelRenderShowDistanceFieldMeshes)
	{
		return nullptr;
	}
	FVoxelNaniteSceneProxy* Proxy = new FVoxelNaniteSceneProxy(NaniteMaterials, *this);
	Proxy->AdjustDisplacement(DisplacementFade, GetRelativeScale3D().X, NaniteTessellationSupported());
	return Proxy;
}

void UVoxelNaniteComponent::GetStreamingRenderAssetInfo(FStreamingTextureLevelContext& LevelContext, TArray<FStreamingRenderAssetPrimitiveInfo>& OutStreamingRenderAssets) const
{
	if (!bCacheTextureStreaming)
	{
		Super::GetStreamingRenderAssetInfo(LevelContext, OutStreamingRenderAssets);
		return;
	}
	const UStaticMesh* Mesh = GetStaticMesh();
	if (bIgnoreInstanceForTextureStreaming ||
		!Mesh ||
		Mesh->IsCompiling() ||
		(!Mesh->HasValidRenderData() && !Mesh->HasValidNaniteData()))
	{
		return;
	}
	if (GetConsoleBool(TEXT("r.Streaming.EnableAutoDetectNoStreamableTextures")) && bHasNoStreamableTextures)
	{
		return;
	}
	const IConsoleVariable* TextureStreaming = IConsoleManager::Get().FindConsoleVariable(TEXT("r.TextureStreaming"));
	if (TextureStreaming && TextureStreaming->GetInt() == 0)
	{
		return;
	}
	// The transient mesh has no level build data. The material reference caches its texture
	// list per level context: chunks share it.
	LevelContext.BindBuildData(nullptr);
	if (NaniteMaterial)
	{
		NaniteMaterial->GetStreamingRenderAssetInfo(LevelContext, Bounds, OutStreamingRenderAssets, StreamingDistanceMultiplier);
	}
}

void UVoxelNaniteComponent::OnComponentDestroyed(const bool bDestroyingHierarchy)
{
	Super::OnComponentDestroyed(bDestroyingHierarchy);
	BuildTask.Reset();
}

FVoxelNaniteSceneProxy::FVoxelNaniteSceneProxy(const Nanite::FMaterialAudit& MaterialAudit, const UVoxelNaniteComponent& Component)
	: Nanite::FSceneProxy(MaterialAudit, Component)
	, BuildTask(Component.GetBuildTask())
{
}

FVoxelNaniteSceneProxy::~FVoxelNaniteSceneProxy() = default;

void FVoxelNaniteSceneProxy::AdjustDisplacement(const FDisplacementFadeRange& Fade, const double RelativeScaleX, const bool bTessellation)
{
	if (Fade.StartSizePixels > 0.f && Fade.EndSizePixels > 0.f)
	{
		if (bTessellation && MaterialSections.Num() > 0)
		{
			for (FMaterialSection& Section : MaterialSections)
			{
				if (Section.bHasDisplacement)
				{
					Section.DisplacementFadeRange = Fade;
				}
			}
		}
		MinDisplacementFadeSize = FMath::Min(Fade.StartSizePixels, Fade.EndSizePixels);
	}

	// Materials displace in world units, the mesh is in cells of 2^LOD voxels. A component not yet
	// placed (scale 0) keeps the material's values rather than dividing by zero.
	const float Scale = RelativeScaleX != 0.0 ? float(RelativeScaleX) : 1.f;
	MinMaxMaterialDisplacement = FVector2f(0.f, 0.f);
	for (FMaterialSection& Section : MaterialSections)
	{
		Section.DisplacementScaling.Magnitude /= Scale;
		const float Magnitude = Section.DisplacementScaling.Magnitude;
		const float Center = Section.DisplacementScaling.Center;
		MinMaxMaterialDisplacement.X = FMath::Min(MinMaxMaterialDisplacement.X, -Center * Magnitude);
		MinMaxMaterialDisplacement.Y = FMath::Max(MinMaxMaterialDisplacement.Y, (1.f - Center) * Magnitude);
	}
}
