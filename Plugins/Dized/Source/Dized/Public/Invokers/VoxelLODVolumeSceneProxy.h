#pragma once

#include "CoreMinimal.h"
#include "Invokers/VoxelLODQuality.h"
#include "PrimitiveSceneProxy.h"

class UVoxelLODVolumeComponent;

// The outline of a LOD volume, for debug drawing only: the sphere or box a volume forces detail
// in, placed as the render invokers see it (location and rotation rounded to the volume's
// precisions), so the outline jumps where the chunk subdivision does.
//
//     FPrimitiveSceneProxy* Proxy = Volume->CreateSceneProxy();   // on register, as any proxy
//     Proxy->GetDynamicMeshElements(Views, Family, VisibilityMap, Collector);   // lines per view
//
// Copies what it draws from the component when made; drawn on the render thread.
class FVoxelLODVolumeSceneProxy : public FPrimitiveSceneProxy
{
public:
	explicit FVoxelLODVolumeSceneProxy(const UVoxelLODVolumeComponent& Component);

	// Sides of the sphere's circles.
	static constexpr int32 NumSphereSides = 16;

	//~ FPrimitiveSceneProxy
	SIZE_T GetTypeHash() const override;
	uint32 GetMemoryFootprint() const override;
	void GetDynamicMeshElements(const TArray<const FSceneView*>& Views, const FSceneViewFamily& ViewFamily, uint32 VisibilityMap, FMeshElementCollector& Collector) const override;
	FPrimitiveViewRelevance GetViewRelevance(const FSceneView* View) const override;

	// The component-to-world transform with its location rounded to PositionPrecision and its
	// pitch, yaw and roll to RotationPrecision; the scale is kept.
	static FTransform RoundTransform(const FTransform& Transform, float PositionPrecision, float RotationPrecision);

private:
	const bool bDrawOnlyIfSelected;
	const EVoxelLODInvokerType Type;
	const float SphereRadius;
	const FVector BoxExtent;
	const FColor ShapeColor;
	const float LineThickness;
	const float PositionPrecision;
	const float RotationPrecision;
};
