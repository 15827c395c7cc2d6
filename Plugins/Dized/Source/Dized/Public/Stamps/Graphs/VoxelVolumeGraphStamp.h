#pragma once

#include "CoreMinimal.h"
#include "Graph/VoxelParameterOverridesOwner.h"
#include "Math/VoxelBox.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Stamps/Graphs/VoxelGraphStampAssets.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/VoxelStampRef.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelVolumeGraphStamp.generated.h"

class FVoxelRuntimeMetadataOverrides;

// The volume twin of the height graph stamp (Stamps/Graphs/VoxelHeightGraphStamp.h): a volume graph
// computes a signed distance per 3D position, and "Bounds" is a 3D box.
//
//     FVoxelVolumeGraphStamp Stamp;
//     Stamp.Graph = MyVolumeGraph;
//     const TSharedPtr<FVoxelStampRuntime> Runtime = FVoxelStampRuntime::Create(Stamp, {}, {}, FVector::ZeroVector);
//
// Same rules: no graph or an invalid "Bounds" contributes nothing; graph overrides change only
// the runtime's copy.
USTRUCT()
struct FVoxelVolumeGraphStamp : public FVoxelVolumeStamp, public IVoxelParameterOverridesOwner
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelVolumeGraph> Graph;

	// Edited through the owner interface, not directly.
	UPROPERTY()
	FVoxelParameterOverrides ParameterOverrides;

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
struct TStructOpsTypeTraits<FVoxelVolumeGraphStamp> : public TStructOpsTypeTraitsBase2<FVoxelVolumeGraphStamp>
{
	enum
	{
		WithPostSerialize = true,
	};
};

USTRUCT()
struct FVoxelVolumeGraphStampRuntime : public FVoxelVolumeStampRuntime
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	const FVoxelVolumeGraphStamp* VolumeGraphStamp = nullptr;
	FVoxelNodeEvaluator Evaluator;
	FVoxelBox Bounds;
	TSharedPtr<const FVoxelRuntimeMetadataOverrides> MetadataOverrides;

	bool Initialize(FVoxelDependencyCollector& DependencyCollector) override;
	bool PostInitialize(FVoxelDependencyCollector& DependencyCollector) override;
	FVoxelBox GetLocalBounds() const override;
	int32 GetDataOffset() const override;
	void ApplyBulk(const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Payload) const override;
	void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Payload) const override;
};

DIZED_STAMP_RUNTIME_STRUCT_OPS(FVoxelVolumeGraphStampRuntime)

// Not empty when default-constructed, like the height one.
USTRUCT()
struct FVoxelVolumeGraphStampRef : public FVoxelVolumeStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelVolumeGraphStamp;

	FVoxelVolumeGraphStampRef();
};

USTRUCT()
struct FVoxelVolumeGraphInstancedStampRef : public FVoxelVolumeInstancedStampRef
{
	GENERATED_BODY()
	using StampType = FVoxelVolumeGraphStamp;

	FVoxelVolumeGraphInstancedStampRef();
};

DIZED_STAMP_REF_STRUCT_OPS(FVoxelVolumeGraphStampRef)
DIZED_STAMP_REF_STRUCT_OPS(FVoxelVolumeGraphInstancedStampRef)
