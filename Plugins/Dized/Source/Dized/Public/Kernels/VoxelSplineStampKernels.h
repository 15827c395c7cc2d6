#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelSplineStamp: for every position, the input key of the nearest point of a spline given
// as segments (constant, linear or cubic Hermite curve), in the XY plane or in 3D. The first segment's
// candidate stands unless a later one is strictly nearer (ties keep the earlier segment; a NaN distance
// never wins), so a NaN position gets the first segment's key. NumSegments < 1 writes key 0 everywhere.
// Out must not alias the positions; Num <= 0 reads and writes nothing.
#define VOXEL_KERNEL_LIST_VoxelSplineStamp(KERNEL) \
	KERNEL(void, VoxelSplineStamp_FindNearest2D, \
		(float* Out, const float* X, const float* Y, const int32 Num, const VoxelKernels::FSegment* Segments, const int32 NumSegments), \
		(Out, X, Y, Num, Segments, NumSegments)) \
	KERNEL(void, VoxelSplineStamp_FindNearest3D, \
		(float* Out, const float* X, const float* Y, const float* Z, const int32 Num, const VoxelKernels::FSegment* Segments, const int32 NumSegments), \
		(Out, X, Y, Z, Num, Segments, NumSegments))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelSplineStamp)
