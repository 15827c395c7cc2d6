#pragma once

#include "CoreMinimal.h"
#include "PinValues/VoxelPinValueOps.h"
#include "Stamps/VoxelStampRuntime.h"
#include "VoxelGraphStampWrappers.generated.h"

// A ready stamp runtime carried into a graph as a pin value, so that graph nodes can sample
// another stamp. Users edit and store the exposed form, an instanced stamp reference; the graph
// turns it into a runtime made outside any stamp manager (nothing updates it) that lives as long
// as the pin value:
//
//     const FVoxelRuntimePinValue Value = FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::Make<FVoxelHeightGraphStampWrapper>(), StoredRef);
//     const TSharedPtr<const FVoxelHeightStampRuntime>& Runtime = Value.Get<FVoxelHeightGraphStampWrapper>().Runtime;
//
// Runtime is null for an empty reference, a failed runtime or a stamp of the other family.
USTRUCT()
struct FVoxelHeightGraphStampWrapper
{
	GENERATED_BODY()

	TSharedPtr<const FVoxelHeightStampRuntime> Runtime;
};

USTRUCT()
struct FVoxelVolumeGraphStampWrapper
{
	GENERATED_BODY()

	TSharedPtr<const FVoxelVolumeStampRuntime> Runtime;
};

// Usage 534: exposed type, runtime value, pin default value (none) and 512.
USTRUCT()
struct FVoxelPinValueOps_FVoxelHeightGraphStampWrapper : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override;
	FVoxelPinType GetExposedType() const override;
	FVoxelRuntimePinValue MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const override;
	bool HasPinDefaultValue() const override
	{
		return false;
	}
};

USTRUCT()
struct FVoxelPinValueOps_FVoxelVolumeGraphStampWrapper : public FVoxelPinValueOps
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	EVoxelPinValueOpsUsage GetUsage() const override;
	FVoxelPinType GetExposedType() const override;
	FVoxelRuntimePinValue MakeRuntimeValue(const FVoxelPinValue& Value, const FVoxelPinValueContext& Context) const override;
	bool HasPinDefaultValue() const override
	{
		return false;
	}
};
