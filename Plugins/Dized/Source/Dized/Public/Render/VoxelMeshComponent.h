#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "VoxelMeshComponent.generated.h"

class FVoxelMaterialRef;
class FVoxelMeshRenderData;

// The component of a render chunk drawn as an ordinary mesh (or whose mesh serves ray tracing,
// distance fields and cards under Nanite). Pooled by the world runtime and filled by the render
// component updater; it never collides (the collision components do).
//
//     Component->SetRelativeTransform(ChunkTransform);
//     Component->SetRenderData(RenderData, Material, LumenMaterial, Config.bCacheTextureStreaming);
//     ...
//     Component->ClearRenderData();             // before the component goes back to the pool
//
// Positions stay in chunk cell units: the transform places and scales the chunk. Game thread;
// the proxy copies what it draws, so the component may change while a frame renders.
UCLASS(Config = Engine)
class UVoxelMeshComponent : public UPrimitiveComponent
{
	GENERATED_BODY()

public:
	UVoxelMeshComponent();

	const TSharedPtr<const FVoxelMeshRenderData>& GetRenderData() const
	{
		return RenderData;
	}
	const TSharedPtr<FVoxelMaterialRef>& GetMaterialRef() const
	{
		return Material;
	}
	const TSharedPtr<FVoxelMaterialRef>& GetLumenMaterialRef() const
	{
		return LumenMaterial;
	}

	// Also sets the lighting and ray-tracing flags the render data asks for, and the runtime
	// virtual textures still alive (dead ones stay as null), then remakes the render state.
	void SetRenderData(
		const TSharedPtr<const FVoxelMeshRenderData>& NewRenderData,
		const TSharedPtr<FVoxelMaterialRef>& NewMaterial,
		const TSharedPtr<FVoxelMaterialRef>& NewLumenMaterial,
		bool bNewCacheTextureStreaming);
	void ClearRenderData();

	//~ UPrimitiveComponent
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	void GetUsedMaterials(TArray<UMaterialInterface*>& OutMaterials, bool bGetDebugMaterials = false) const override;
	void GetStreamingRenderAssetInfo(FStreamingTextureLevelContext& LevelContext, TArray<FStreamingRenderAssetPrimitiveInfo>& OutStreamingRenderAssets) const override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

private:
	TSharedPtr<const FVoxelMeshRenderData> RenderData;
	TSharedPtr<FVoxelMaterialRef> Material;
	TSharedPtr<FVoxelMaterialRef> LumenMaterial;
	bool bCacheTextureStreaming = false;
};
