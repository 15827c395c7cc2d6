/*
 * Keeps a preview node's metadata pins in step with MetadatasToQuery after loading, and offers
 * them to the graph as a map from metadata to input pin.
 */
#include "Metadata/VoxelPreviewDataNode_BaseMetadata.h"
#include "Runtime/VoxelGraphContext.h"

void FVoxelPreviewDataNode_BaseMetadata::FixupMetadataPins()
{
	VoxelMetadataPins::Fixup(*this, MetadatasToQuery, MetadataPins);
}

void FVoxelPreviewDataNode_BaseMetadata::Initialize(FVoxelPinRefInitializer& Initializer)
{
	VoxelMetadataPins::Initialize(Initializer, MetadataPins);
}

void FVoxelPreviewDataNode_BaseMetadata::PostSerialize()
{
	FVoxelPreviewDataNode::PostSerialize();
	FixupMetadataPins();
}

// The map is allocated from Context, and its values point into MetadataPins, so changing that
// array while the map is in use would leave them dangling.
const TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>& FVoxelPreviewDataNode_BaseMetadata::MakeMetadataPinMap(FVoxelGraphContext& Context) const
{
	TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>& Map = Context.New<TVoxelHashMap<FVoxelMetadataRef, const FVoxelInputPinRef*>>();
	for (const FMetadataPin& Pin : MetadataPins)
	{
		// The first pin of a channel wins.
		if (!Map.Contains(Pin.Metadata))
		{
			Map.Add(Pin.Metadata, &Pin.PinRef);
		}
	}
	return Map;
}
