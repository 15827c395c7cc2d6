#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeNearlyEqual: |A - B| <= ErrorTolerance per element, output bytes 0 or 1.
//
//     VoxelNode_VoxelComputeNode_NearlyEqual_Float(Inputs /* A, B, ErrorTolerance */, Outputs /* ReturnValue */, Num);
//
// The difference is one subtraction in the element's precision, its sign bit cleared, then an ordered
// comparison: a NaN anywhere, equal infinities and a negative tolerance (but -0) give 0. Every target gives
// the same bytes. Num <= 0 reads and writes nothing; any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeNearlyEqual(KERNEL) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, NearlyEqual_Double) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, NearlyEqual_Float)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeNearlyEqual)
