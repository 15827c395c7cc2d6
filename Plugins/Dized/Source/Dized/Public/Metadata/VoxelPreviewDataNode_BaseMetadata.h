#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelPreviewDataNode.h"
#include "Containers/VoxelHashMap.h"
#include "Metadata/VoxelMetadataPins.h"
#include "VoxelPreviewDataNode_BaseMetadata.generated.h"

class UVoxelMetadata;
class FVoxelGraphContext;

// The base of the preview-data nodes that also hand a preview metadata values: one input pin per
// distinct, non-null channel of MetadatasToQuery, named after the channel's asset and typed as a
// buffer of its values, rebuilt after load and by FixupMetadataPins when the list changes.
//
//     Node.MetadatasToQuery = {Wetness, Wetness, nullptr};
//     Node.FixupMetadataPins();   // the list becomes {Wetness, nullptr}; one more input, "Wetness"
//
// The nodes sampling previous stamps read these pins (by their Metadata) at their own positions
// in a preview; placed on its own the node adds nothing to the preview's query.
USTRUCT()
struct DIZED_API FVoxelPreviewDataNode_BaseMetadata : public FVoxelPreviewDataNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<TObjectPtr<UVoxelMetadata>> MetadatasToQuery;

	using FMetadataPin = FVoxelMetadataInputPin;
	TArray<FMetadataPin> MetadataPins;

	// Drops repeated entries of MetadatasToQuery (the first stays; a null entry stays once), then
	// declares the pins.
	void FixupMetadataPins();

	// The metadata input pins by channel, in the context's arena (living as long as the
	// preview's queries): what a preview parameter hands the nodes sampling previous stamps.
	const TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>& MakeMetadataPinMap(FVoxelGraphContext& Context) const;

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void PostSerialize() override;
};
