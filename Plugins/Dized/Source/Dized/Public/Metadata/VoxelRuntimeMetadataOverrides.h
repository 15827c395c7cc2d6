#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Metadata/VoxelMetadataRef.h"
#include "PinTypes/VoxelPinType.h"

struct FVoxelMetadataOverrides;
struct FVoxelBuffer;

// What a stamp writes into each metadata channel, merged once when its runtime is made: per
// channel a one-element constant from the stamp's fixed values, or the position of the graph
// output node's metadata pin that computes it. Shared read-only between a runtime and its copies.
//
//     const TSharedRef<const FVoxelRuntimeMetadataOverrides> Overrides = FVoxelRuntimeMetadataOverrides::Create(Stamp.MetadataOverrides);
//     if (Overrides->HasAnyQueriedMetadata(Query.MetadatasToQuery)) { ... Overrides->Find(Ref) ... }
//
// Elements keep insertion order; a later fixed value of a channel replaces an earlier value or
// pin. Immutable once made: any number of tasks may read it.
class FVoxelRuntimeMetadataOverrides
{
public:
	struct FOverride
	{
		// The output node's metadata pin, or -1 for a constant.
		int32 PinIndex = -1;
		// One element of the channel's inner type when PinIndex is -1.
		TSharedPtr<const FVoxelBuffer> Constant;
	};

	// One metadata pin pair of a graph's output node: the channel its metadata pin evaluated to
	// (null when none) and the declared type of its value pin.
	struct FGraphPin
	{
		FVoxelMetadataRef Metadata;
		FVoxelPinType ValueType;
	};

	TVoxelHashMap<FVoxelMetadataRef, FOverride> Overrides;

	// Skips entries without a channel or with an invalid value.
	static TSharedRef<const FVoxelRuntimeMetadataOverrides> Create(const FVoxelMetadataOverrides& MetadataOverrides);
	// Pin i's channel gets PinIndex i unless its value pin is not the buffer form of the channel's
	// type ("{0}: Mismatched pin type for Metadata {1}: Pin type is {2}, metadata type is {3}")
	// or an earlier pin has it ("{0}: Metadata {1} is outputted multiple times"); {0} is Context,
	// the graph evaluated. The caller evaluates the metadata pins. The fixed values follow and win
	// over the pins.
	static TSharedRef<const FVoxelRuntimeMetadataOverrides> CreateFromGraph(const FVoxelMetadataOverrides& MetadataOverrides, TConstArrayView<FGraphPin> Pins, const UObject* Context);

	const FOverride* Find(const FVoxelMetadataRef& Metadata) const
	{
		return Overrides.Find(Metadata);
	}
	// True when one of MetadatasToQuery has an element.
	bool HasAnyQueriedMetadata(TConstArrayView<FVoxelMetadataRef> MetadatasToQuery) const;

	// Same channels with the same pins and identical constants, in any order.
	bool Identical(const FVoxelRuntimeMetadataOverrides& Other) const;
	bool operator==(const FVoxelRuntimeMetadataOverrides& Other) const
	{
		return Identical(Other);
	}

private:
	void AddFixedValues(const FVoxelMetadataOverrides& MetadataOverrides);
};
