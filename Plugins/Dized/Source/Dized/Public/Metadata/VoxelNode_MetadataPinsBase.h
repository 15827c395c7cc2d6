#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Metadata/VoxelMetadataPins.h"
#include "VoxelNode_MetadataPinsBase.generated.h"

class UVoxelMetadata;

// The base of the sampling nodes that also output metadata values: one output pin per distinct,
// non-null channel of MetadatasToQuery, named after the channel's asset and typed as a buffer of
// its values, rebuilt after load and by FixupMetadataPins when the list changes. The node's own
// outputs come first, the metadata ones follow in the order of the list.
//
//     Node.MetadatasToQuery = {Wetness, Wetness};
//     Node.FixupMetadataPins();   // the list becomes {Wetness}; one more output, "Wetness"
//
// A derived node declares its own pins and computes every output, the metadata ones included:
// an entry whose PinRef.ValueSlotIndex is -1 is not read by the graph.
USTRUCT()
struct FVoxelNode_MetadataPinsBase : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<TObjectPtr<UVoxelMetadata>> MetadatasToQuery;

	using FMetadataPin = FVoxelMetadataOutputPin;
	TArray<FMetadataPin> MetadataPins;

	// Drops repeated entries of MetadatasToQuery (the first stays; a null entry stays once), then
	// declares the pins.
	void FixupMetadataPins();

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void PostSerialize() override;
};
