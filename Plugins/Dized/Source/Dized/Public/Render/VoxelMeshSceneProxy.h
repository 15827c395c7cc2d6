#pragma once

#include "CoreMinimal.h"
#include "PrimitiveSceneProxy.h"

class FVoxelMaterialRef;
class FVoxelMeshRenderData;
class UVoxelMeshComponent;

// Draws one chunk's render data with the voxel vertex factory: one element over the whole mesh.
// Normal views use the static batches (cached by the renderer); dynamic batches only in rich
// views and under the voxel.render.Show* debug variables. Made on the game thread from the
// component, read on the render thread.
class FVoxelMeshSceneProxy : public FPrimitiveSceneProxy
{
public:
	const TSharedPtr<FVoxelMaterialRef> Material;
	const TSharedPtr<FVoxelMaterialRef> LumenMaterial;
	const TSharedRef<const FVoxelMeshRenderData> RenderData;

	// The component must have render data.
	explicit FVoxelMeshSceneProxy(const UVoxelMeshComponent& Component);

	//~ FPrimitiveSceneProxy
	SIZE_T GetTypeHash() const override;
	uint32 GetMemoryFootprint() const override;
	void DrawStaticElements(FStaticPrimitiveDrawInterface* PDI) override;
	void GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap, FMeshElementCollector& Collector) const override;
	FPrimitiveViewRelevance GetViewRelevance(const FSceneView* View) const override;
	bool CanBeOccluded() const override;
	bool IsRayTracingRelevant() const override;
	bool IsRayTracingStaticRelevant() const override;
	bool HasRayTracingRepresentation() const override;
	TArray<FRayTracingGeometry*> GetStaticRayTracingGeometries() const override;
	ERayTracingPrimitiveFlags GetCachedRayTracingInstance(FRayTracingInstance& RayTracingInstance) override;
	int32 GetRayTracingGeometryGroupHandle() const override;
	bool HasDistanceFieldRepresentation() const override;
	void GetDistanceFieldAtlasData(const FDistanceFieldVolumeData*& OutDistanceFieldData, float& SelfShadowBias) const override;
	const FCardRepresentationData* GetMeshCardRepresentation() const override;
	bool HasDynamicIndirectShadowCasterRepresentation() const override;

	// The batch of the whole mesh drawn with MaterialProxy, as the main pass draws it.
	FMeshBatch MakeMeshBatch(const FMaterialRenderProxy* MaterialProxy) const;
	// Stable per render data: the address mixed by the 64-bit MurmurHash3 finaliser, read as BGRA.
	static FLinearColor GetMeshSectionColor(const void* Identity);
	// The proxy of Ref's material, the engine's default surface material when unset.
	static const FMaterialRenderProxy* GetMaterialProxy(const TSharedPtr<FVoxelMaterialRef>& Ref);
};
