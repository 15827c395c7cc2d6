#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelInterval.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Stamps/Graphs/VoxelGraphStampAssets.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelHeightGraphStamp.generated.h"

class FVoxelRuntimeMetadataOverrides;

// A height stamp whose heights a height graph computes. The runtime compiles the graph once
// (Initialize), evaluates its once-per-stamp outputs ("Bounds", "HeightRange", the layer and
// blend-mode overrides) once (PostInitialize), then evaluates "Height" over every query part that
// reaches it, on the querying worker:
//
//     FVoxelHeightGraphStamp Stamp;
//     Stamp.Graph = MyHeightGraph;
//     Stamp.SetParameter(TEXT("Amplitude"), FVoxelPinValue::Make(3.f));
//     FVoxelStampRef::Register(&Ref, 1, *Component);   // the manager makes the runtime
//
// A stamp without a graph, or whose "Bounds" are not a valid non-zero box, contributes nothing.
// Overrides the graph writes go into the runtime's stamp copy, never into the placed stamp.
USTRUCT()
struct FVoxelHeightGraphStamp : public FVoxelHeightStamp, public IVoxelParameterOverridesOwner
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelHeightGraph> Graph;

	// Edited through the owner interface, not directly.
	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

	// After the height stamp's repairs and the overrides' reconciliation, a stored blend mode
	// outside the enumeration becomes Override.
	void FixupProperties() override;
	UObject* GetAsset() const override;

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
struct TStructOpsTypeTraits<FVoxelHeightGraphStamp> : public TStructOpsTypeTraitsBase2<FVoxelHeightGraphStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};

USTRUCT()
struct FVoxelHeightGraphStampRuntime : public FVoxelHeightStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	const FVoxelHeightGraphStamp* HeightGraphStamp = nullptr;
	FVoxelNodeEvaluator Evaluator;
	FVoxelBox2D Bounds;
	FVoxelFloatRange HeightRange;
	bool bRelativeHeightRange = false;
	TSharedPtr<const FVoxelRuntimeMetadataOverrides> MetadataOverrides;

	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override;
	bool PostInitialize(FVoxelDependencyCollector& DependencyCollector) override;
	FVoxelBox GetLocalBounds() const override;
	int32 GetDataOffset() const override;
	bool HasQueryDependencies() const override
	{
		return bRelativeHeightRange;
	}
	void ApplyBulk(const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Payload) const override;
	void ApplySparse(const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Payload) const override;
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelHeightGraphStampRuntime)

// A default-constructed reference already holds a stamp (with no graph): a new Blueprint
// variable is ready to edit.
USTRUCT()
struct FVoxelHeightGraphStampRef : public FVoxelHeightStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightGraphStamp;

	FVoxelHeightGraphStampRef();
};

USTRUCT()
struct FVoxelHeightGraphInstancedStampRef : public FVoxelHeightInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelHeightGraphStamp;

	FVoxelHeightGraphInstancedStampRef();
};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightGraphStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelHeightGraphInstancedStampRef)
