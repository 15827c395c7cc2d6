/*
 * Names the output node struct that belongs to the height spline graph and to the volume spline
 * graph.
 */
#include "Stamps/Splines/VoxelSplineStampGraphs.h"
#include "Stamps/Splines/VoxelSplineStampOutputNodes.h"

UScriptStruct* UVoxelHeightSplineGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputHeightSpline::StaticStruct();
}

UScriptStruct* UVoxelVolumeSplineGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputVolumeSpline::StaticStruct();
}
