#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelAABBTree: the statistics and the partition step of the bounding-box tree build,
// over the structure-of-arrays element list (a payload and six bound arrays). Pure functions of
// their arguments; any thread. The build measures a range, picks the axis of largest variance and
// partitions along it, rotating the axis arrays so that the split axis comes first:
//
//     float Min[3], Max[3], Mean[3], Var[3];
//     VoxelAABBTree_ComputeVariance(MinX, MinY, MinZ, MaxX, MaxY, MaxZ, Num,
//         &Min[0], &Min[1], &Min[2], &Max[0], &Max[1], &Max[2], &Mean[0], &Mean[1], &Mean[2], &Var[0], &Var[1], &Var[2]);
//     // split along Y: (Y, Z, X) order
//     const int32 P = VoxelAABBTree_Split_X(Payload, MinY, MinZ, MinX, MaxY, MaxZ, MaxX, Mean[1], Start, End, Capacity);
//
// The variance is a per-lane weighted variance, not the plain sample variance, and differs between
// the 8-lane and 4-lane variants: the chosen axis may differ between processors when two are close.
#define VOXEL_KERNEL_LIST_VoxelAABBTree(KERNEL) \
	/* Bounds, mean centre and centre variance per axis; always writes all twelve; Num <= 0: FLT_MAX minima, */ \
	/* -FLT_MAX maxima, NaN means and variances; NaN bounds: unspecified; outputs must not alias inputs. */ \
	KERNEL(void, VoxelAABBTree_ComputeVariance, \
		(const float* MinX, const float* MinY, const float* MinZ, const float* MaxX, const float* MaxY, const float* MaxZ, int32 Num, \
		float* OutMinX, float* OutMinY, float* OutMinZ, float* OutMaxX, float* OutMaxY, float* OutMaxZ, \
		float* OutMeanX, float* OutMeanY, float* OutMeanZ, float* OutVarianceX, float* OutVarianceY, float* OutVarianceZ), \
		(MinX, MinY, MinZ, MaxX, MaxY, MaxZ, Num, OutMinX, OutMinY, OutMinZ, OutMaxX, OutMaxY, OutMaxZ, \
		OutMeanX, OutMeanY, OutMeanZ, OutVarianceX, OutVarianceY, OutVarianceZ)) \
	/* Reorders [Start, End) in place, all seven arrays together, so that centres <= Split on the first axis */ \
	/* come first; returns the first right index P in [Start, End]; needs End > Start and 7 addressable */ \
	/* elements past End - 1 in every array (read and written back unchanged); a NaN bound: either side; */ \
	/* PayloadCapacity is not read. */ \
	KERNEL(int32, VoxelAABBTree_Split_X, \
		(int32* Payload, float* MinX, float* MinY, float* MinZ, float* MaxX, float* MaxY, float* MaxZ, \
		float Split, int32 Start, int32 End, int32 PayloadCapacity), \
		(Payload, MinX, MinY, MinZ, MaxX, MaxY, MaxZ, Split, Start, End, PayloadCapacity))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelAABBTree)
