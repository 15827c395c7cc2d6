/*
 * Tells which output node struct belongs to each graph asset class, one for height and one for
 * volume.
 */
#include "Stamps/Graphs/VoxelGraphStampAssets.h"
#include "Stamps/Graphs/VoxelGraphStampOutputNodes.h"

UScriptStruct* UVoxelHeightGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputHeight::StaticStruct();
}

UScriptStruct* UVoxelVolumeGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputVolume::StaticStruct();
}
