#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelSamplePreviousStampsNodes: between a stamp's space and the query space of the stamps
// before it. Positions go from stamp to query space in double (outputs must not alias inputs); heights
// and distances come back to stamp space in place, in float, a void value keeping its bits. Element i
// depends only on element i; Num <= 0 touches nothing.
#define VOXEL_KERNEL_LIST_VoxelSamplePreviousStampsNodes(KERNEL) \
	KERNEL(void, VoxelSamplePreviousStampsNodes_TransformHeightPositions, \
		(const VoxelKernels::FVoxelHeightTransform& Transform, const double* StampX, const double* StampY, double* QueryX, double* QueryY, const int32 Num), \
		(Transform, StampX, StampY, QueryX, QueryY, Num)) \
	KERNEL(void, VoxelSamplePreviousStampsNodes_TransformHeights, \
		(const VoxelKernels::FVoxelHeightTransform& Transform, const double* StampX, const double* StampY, float* Heights, const int32 Num), \
		(Transform, StampX, StampY, Heights, Num)) \
	KERNEL(void, VoxelSamplePreviousStampsNodes_TransformVolumePositions, \
		(const VoxelKernels::FVoxelVolumeTransform& Transform, const double* StampX, const double* StampY, const double* StampZ, \
		double* QueryX, double* QueryY, double* QueryZ, const int32 Num), \
		(Transform, StampX, StampY, StampZ, QueryX, QueryY, QueryZ, Num)) \
	KERNEL(void, VoxelSamplePreviousStampsNodes_TransformDistances, \
		(const VoxelKernels::FVoxelVolumeTransform& Transform, float* Distances, const int32 Num), \
		(Transform, Distances, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelSamplePreviousStampsNodes)
