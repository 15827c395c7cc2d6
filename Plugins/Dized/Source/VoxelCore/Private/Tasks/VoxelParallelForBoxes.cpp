/*
 * Runs a borrowed Body over the points of 3D or 2D integer boxes by forwarding Min and Max to
 * ParallelForPoints.
 */
#include "Math/VoxelIntBox.h"
#include "Math/VoxelIntBox2D.h"
#include "Tasks/VoxelParallelFor.h"

void Dized::ParallelFor(const FVoxelIntBox& Box, const TFunctionRef<void(const FIntVector&)> Body)
{
	Voxel::Private::ParallelForPoints(Box.Min, Box.Max, Body);
}

void Dized::ParallelFor(const FVoxelIntBox2D& Box, const TFunctionRef<void(const FIntPoint&)> Body)
{
	Voxel::Private::ParallelForPoints(Box.Min, Box.Max, Body);
}
