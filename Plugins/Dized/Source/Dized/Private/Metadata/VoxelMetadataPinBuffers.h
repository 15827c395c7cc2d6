#pragma once

#include "CoreMinimal.h"
#include "Metadata/VoxelMetadataPins.h"

struct FVoxelGraphQuery;

// The metadata buffers one sampling fills: one buffer of Num default values per channel, filed
// once, so that a channel nothing writes keeps its default. A sampling node files the channels of
// the metadata outputs the graph reads (and whatever else its caller asks for), hands Outputs to
// the query that writes them, then stores them into its outputs:
//
//     FVoxelMetadataPinBuffers Metadata;
//     Metadata.AddUsed(MetadataPins, Num);
//     ... FVoxelHeightSparseQuery::Create(..., Metadata.GetOutputs(), ..., Metadata.Refs) ...
//     Metadata.Store(Query, MetadataPins, false);
struct FVoxelMetadataPinBuffers
{
	// The channels in filing order: what a query is asked to write.
	TArray<FVoxelMetadataRef> Refs;
	TMap<int32, TSharedRef<FVoxelBuffer>> Buffers;
	FVoxelMetadataOutputs Outputs;

	// Files Ref unless it is invalid or filed already.
	void Add(const FVoxelMetadataRef& Ref, int32 Num);
	// Files the channel of every pin the graph reads, in pin order.
	void AddUsed(TConstArrayView<FVoxelMetadataOutputPin> Pins, int32 Num);
	// Null when nothing is filed: the query then writes no metadata.
	const FVoxelMetadataOutputs* GetOutputs() const;
	// Writes the buffer of every read pin into its value slot, as the pin's type. The buffers are
	// moved out unless bCopy (they are handed on elsewhere too).
	void Store(FVoxelGraphQuery& Query, TConstArrayView<FVoxelMetadataOutputPin> Pins, bool bCopy) const;
};
