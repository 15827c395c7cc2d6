#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelHeightLayer: a height layer's heights as volume distances, Z minus the column's height.
// A void height (bits 0xFFFFFFFF) leaves its column or point untouched; a distance that is NaN or whose
// magnitude reaches MaxDistance is written as void. Dense: Heights covers the query's index rectangle
// (X fastest), Distances is addressed with absolute grid indices. Sparse: Heights and Distances are laid
// out like the output (slot OutputIndices[i], or i), Z at the point. Heights must not alias Distances.
// An empty box or Num <= 0 writes nothing.
#define VOXEL_KERNEL_LIST_VoxelHeightLayer(KERNEL) \
	KERNEL(void, VoxelHeightLayer_HeightToVolume_Dense, \
		(const VoxelKernels::FVoxelVolumeBulkQuery& Query, const float* Heights, const float MaxDistance), \
		(Query, Heights, MaxDistance)) \
	KERNEL(void, VoxelHeightLayer_HeightToVolume_Sparse, \
		(const VoxelKernels::FVoxelVolumeSparseQuery& Query, const float* Heights, const float MaxDistance), \
		(Query, Heights, MaxDistance))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelHeightLayer)
