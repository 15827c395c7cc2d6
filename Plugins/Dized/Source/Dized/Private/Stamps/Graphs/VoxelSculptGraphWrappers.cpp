/*
 * Tells each of the two sculpt graph classes which output node struct it uses: height or distance.
 */
#include "Stamps/Graphs/VoxelSculptGraphWrappers.h"
#include "Sculpt/VoxelSculptGraphNodes.h"

UScriptStruct* UVoxelHeightSculptGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputSculptHeight::StaticStruct();
}

UScriptStruct* UVoxelVolumeSculptGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputSculptDistance::StaticStruct();
}
