#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Metadata/VoxelMetadataRef.h"

class UVoxelMetadata;

// The one pin per chosen metadata of a node: the sampling nodes output the values they read, the
// preview-data nodes take the values a preview stands in with. A node keeps its chosen list
// (reflected, user-edited) and its entries, and rebuilds the entries whenever the list may have
// changed (construction, load):
//
//     Node.MetadatasToQuery = {Wetness, Tint, Wetness, nullptr};
//     VoxelMetadataPins::Fixup(Node, Node.MetadatasToQuery, Node.MetadataPins);
//     // the list is now {Wetness, Tint, nullptr}; two pins, "Wetness" then "Tint", after the
//     // node's own pins
//
// Pins are named after the metadata asset and typed as a buffer of its values; a null element
// gets no pin. Game thread, like every pin edit.
template <typename PinRefType>
struct TVoxelMetadataPin
{
	FVoxelMetadataRef Metadata;
	PinRefType PinRef;
};
using FVoxelMetadataOutputPin = TVoxelMetadataPin<FVoxelOutputPinRef>;
using FVoxelMetadataInputPin = TVoxelMetadataPin<FVoxelInputPinRef>;

namespace VoxelMetadataPins
{
	// Keeps the first occurrence of each element, in order; a null element stays once.
	DIZED_API void RemoveDuplicates(TArray<TObjectPtr<UVoxelMetadata>>& Metadatas);

	// Removes the node's pins of Pins, removes the duplicates of Metadatas, then declares one pin
	// per non-null element, in order.
	DIZED_API void Fixup(FVoxelNode& Node, TArray<TObjectPtr<UVoxelMetadata>>& Metadatas, TArray<FVoxelMetadataOutputPin>& Pins);
	DIZED_API void Fixup(FVoxelNode& Node, TArray<TObjectPtr<UVoxelMetadata>>& Metadatas, TArray<FVoxelMetadataInputPin>& Pins);

	// Binds every entry's pin reference, in entry order.
	DIZED_API void Initialize(FVoxelPinRefInitializer& Initializer, TArray<FVoxelMetadataOutputPin>& Pins);
	DIZED_API void Initialize(FVoxelPinRefInitializer& Initializer, TArray<FVoxelMetadataInputPin>& Pins);
}
