/*
 * Ties each spline graph class to the struct of its output node: one for heights, one for volumes.
 */
#include "Stamps/VoxelSplineStampGraphs.h"
#include "Stamps/VoxelSplineStampOutputNodes.h"

UScriptStruct* UVoxelHeightSplineGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputHeightSpline::StaticStruct();
}

UScriptStruct* UVoxelVolumeSplineGraph::GetOutputNodeStruct() const
{
	return FVoxelOutputNode_OutputVolumeSpline::StaticStruct();
}
