/*
 * Names FVoxelOutputNode_OutputPoints as the output node struct of this graph class.
 */
#include "Graph/VoxelPCGGraph.h"
#include "Nodes/VoxelPCGPointNodes.h"

UScriptStruct* UVoxelPCGGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputPoints::StaticStruct();
}
