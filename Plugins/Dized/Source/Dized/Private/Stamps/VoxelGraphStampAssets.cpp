/*
 * Names the output node struct that belongs to the height graph and to the volume graph.
 */
#include "Stamps/VoxelGraphStampAssets.h"
#include "Stamps/VoxelGraphStampOutputNodes.h"

UScriptStruct* UVoxelHeightGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputHeight::StaticStruct();
}

UScriptStruct* UVoxelVolumeGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputVolume::StaticStruct();
}
