#pragma once

#include "CoreTypes.h"
#include "VoxelKernelDeclare.h"

// Kernel file VoxelAABBTree: the statistics and the partition step of the bounding-box tree build.
// Split_X compares along its first axis; the caller rotates the axes so that the split axis comes first.
#define VOXEL_KERNEL_LIST_VoxelAABBTree(KERNEL) \
	KERNEL(void, VoxelAABBTree_ComputeVariance, \
		(const float* MinX, const float* MinY, const float* MinZ, const float* MaxX, const float* MaxY, const float* MaxZ, int32 Num, \
		float* OutMinX, float* OutMinY, float* OutMinZ, float* OutMaxX, float* OutMaxY, float* OutMaxZ, \
		float* OutMeanX, float* OutMeanY, float* OutMeanZ, float* OutVarianceX, float* OutVarianceY, float* OutVarianceZ), \
		(MinX, MinY, MinZ, MaxX, MaxY, MaxZ, Num, OutMinX, OutMinY, OutMinZ, OutMaxX, OutMaxY, OutMaxZ, \
		OutMeanX, OutMeanY, OutMeanZ, OutVarianceX, OutVarianceY, OutVarianceZ)) \
	KERNEL(int32, VoxelAABBTree_Split_X, \
		(int32* Payload, float* MinX, float* MinY, float* MinZ, float* MaxX, float* MaxY, float* MaxZ, \
		float Split, int32 Start, int32 End, int32 PayloadCapacity), \
		(Payload, MinX, MinY, MinZ, MaxX, MaxY, MaxZ, Split, Start, End, PayloadCapacity))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelAABBTree)
