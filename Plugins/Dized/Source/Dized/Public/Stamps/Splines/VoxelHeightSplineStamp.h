#pragma once

#include "CoreMinimal.h"
#include "Components/SplineComponent.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Math/VoxelInterval.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/Splines/VoxelSplineSegments.h"
#include "Stamps/Splines/VoxelSplineStampGraphs.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelHeightSplineStamp.generated.h"

class FVoxelRuntimeMetadataOverrides;

// A height stamp laid along the spline of the UVoxelSplineComponent next to its stamp component:
// a height spline graph computes the heights, usually from the closest spline key and the values
// the spline carries per point (UVoxelSplineStampFunctionLibrary). The runtime copies the spline
// once (Initialize, game thread) and cuts it into segments, widens their boxes by the graph's
// "MaxWidth" and "HeightRange" (PostInitialize), then evaluates "Height" over every query part
// that reaches a segment, on the querying worker:
//
//     FVoxelHeightSplineStamp Stamp;
//     Stamp.Graph = MyHeightSplineGraph;
//     StampComponent->SetStamp(Stamp);   // finds the spline component, fits its metadata to the graph
//
// Without a graph, a spline component, two spline points or the spline's metadata the stamp is
// registered but contributes nothing. A later edit of the spline reaches the terrain when the
// stamp is updated; only the segments that changed are invalidated.
USTRUCT()
struct FVoxelHeightSplineStamp : public FVoxelHeightStamp, public IVoxelParameterOverridesOwner
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelHeightSplineGraph> Graph;

	// Edited through the owner interface, not directly.
	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

	void FixupProperties() override;
	// Brings the spline component's metadata in line with the graph's spline parameters.
	void FixupComponents(const IVoxelStampComponentInterface& Interface) override;
	UObject* GetAsset() const override;
	TArray<UClass*> GetRequiredComponents() const override;

	TSharedPtr<IVoxelParameterOverridesOwner> GetOwnerSharedPtr() const override;
	bool ShouldForceEnableOverride(const FGuid& Guid) const override
	{
		return true;
	}
	UVoxelGraph* GetGraph() const override;
	FVoxelParameterOverrides& GetParameterOverrides() override
	{
		return ParameterOverrides;
	}
	FProperty* GetParameterOverridesProperty() const override;
};

template <>
struct TStructOpsTypeTraits<FVoxelHeightSplineStamp> : public TStructOpsTypeTraitsBase2<FVoxelHeightSplineStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};

USTRUCT()
struct FVoxelHeightSplineStampRuntime : public FVoxelHeightStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	const FVoxelHeightSplineStamp* HeightSplineStamp = nullptr;
	FVoxelNodeEvaluator Evaluator;
	float MaxWidth = 0.f;
	FVoxelFloatRange HeightRange;
	bool bRelativeHeightRange = false;
	TSharedPtr<const FVoxelRuntimeMetadataOverrides> MetadataOverrides;
	TSharedPtr<const FVoxelSplineMetadataRuntime> Metadata;
	bool bClosedLoop = false;
	int32 ReparamStepsPerSegment = 0;
	float SplineLength = 0.f;
	FSplineCurves SplineCurves;
	// In the spline's space; their boxes widened once PostInitialize ran.
	TArray<FVoxelSplineSegment> Segments;

	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override;
	bool PostInitialize(FVoxelDependencyCollector& DependencyCollector) override;
	FVoxelBox GetLocalBounds() const override;
	FVoxelStampLocalBounds GetAllLocalBounds() const override;
	bool HasComparableData() const override
	{
		return true;
	}
	bool IsSameData(const FVoxelStampRuntime& Other, TArray<FVoxelBox>& OutLocalBounds) const override;
	int32 GetDataOffset() const override;
	bool HasQueryDependencies() const override
	{
		return bRelativeHeightRange;
	}
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const override;
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const override;
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelHeightSplineStampRuntime)

// A default-constructed reference already holds a stamp (with no graph).
USTRUCT()
struct FVoxelHeightSplineStampRef : public FVoxelHeightStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightSplineStamp;

	FVoxelHeightSplineStampRef();
};

USTRUCT()
struct FVoxelHeightSplineInstancedStampRef : public FVoxelHeightInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightSplineStamp;

	FVoxelHeightSplineInstancedStampRef();
};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightSplineStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightSplineInstancedStampRef)
