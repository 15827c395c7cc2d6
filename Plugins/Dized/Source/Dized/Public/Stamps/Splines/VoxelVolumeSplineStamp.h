#pragma once

#include "CoreMinimal.h"
#include "Components/SplineComponent.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/Splines/VoxelSplineSegments.h"
#include "Stamps/Splines/VoxelSplineStampGraphs.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelVolumeSplineStamp.generated.h"

class FVoxelRuntimeMetadataOverrides;

// The volume twin of the height spline stamp (Stamps/Splines/VoxelHeightSplineStamp.h): a volume spline
// graph computes signed distances along the spline, and "MaxWidth" widens the segments' boxes on
// every axis. A negative "MaxWidth" shrinks them, down to their centres.
//
//     FVoxelVolumeSplineStamp Stamp;
//     Stamp.Graph = MyVolumeSplineGraph;
//     StampComponent->SetStamp(Stamp);
USTRUCT()
struct FVoxelVolumeSplineStamp : public FVoxelVolumeStamp, public IVoxelParameterOverridesOwner
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelVolumeSplineGraph> Graph;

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
struct TStructOpsTypeTraits<FVoxelVolumeSplineStamp> : public TStructOpsTypeTraitsBase2<FVoxelVolumeSplineStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};

USTRUCT()
struct FVoxelVolumeSplineStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	const FVoxelVolumeSplineStamp* VolumeSplineStamp = nullptr;
	FVoxelNodeEvaluator Evaluator;
	float MaxWidth = 0.f;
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
	void ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const override;
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const override;
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelVolumeSplineStampRuntime)

// A default-constructed reference already holds a stamp (with no graph).
USTRUCT()
struct FVoxelVolumeSplineStampRef : public FVoxelVolumeStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelVolumeSplineStamp;

	FVoxelVolumeSplineStampRef();
};

USTRUCT()
struct FVoxelVolumeSplineInstancedStampRef : public FVoxelVolumeInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelVolumeSplineStamp;

	FVoxelVolumeSplineInstancedStampRef();
};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelVolumeSplineStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelVolumeSplineInstancedStampRef)
