#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelStampUtilities: the stamp-space positions of every point of a query, one double
// array per coordinate, element e at the point's own index (bulk: X fastest over Indices, rows without
// gaps; sparse: point i). Outputs must not alias the query's arrays. An empty box or Num <= 0 writes
// nothing; a zero scale gives infinities or NaN, which are not checked.
#define VOXEL_KERNEL_LIST_VoxelStampUtilities(KERNEL) \
	KERNEL(void, VoxelStampUtilities_ComputePositions_BulkHeight, \
		(const VoxelKernels::FVoxelHeightBulkQuery& Query, const VoxelKernels::FVoxelHeightTransform& Transform, double* OutX, double* OutY), \
		(Query, Transform, OutX, OutY)) \
	KERNEL(void, VoxelStampUtilities_ComputePositions_SparseHeight, \
		(const VoxelKernels::FVoxelHeightSparseQuery& Query, const VoxelKernels::FVoxelHeightTransform& Transform, double* OutX, double* OutY), \
		(Query, Transform, OutX, OutY)) \
	KERNEL(void, VoxelStampUtilities_ComputePositions_BulkVolume, \
		(const VoxelKernels::FVoxelVolumeBulkQuery& Query, const VoxelKernels::FVoxelVolumeTransform& Transform, double* OutX, double* OutY, double* OutZ), \
		(Query, Transform, OutX, OutY, OutZ)) \
	KERNEL(void, VoxelStampUtilities_ComputePositions_SparseVolume, \
		(const VoxelKernels::FVoxelVolumeSparseQuery& Query, const VoxelKernels::FVoxelVolumeTransform& Transform, double* OutX, double* OutY, double* OutZ), \
		(Query, Transform, OutX, OutY, OutZ))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelStampUtilities)
