#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeComparison: A > B, A >= B, A < B and A <= B per element, output bytes 0 or 1.
//
//     VoxelNode_VoxelComputeNode_Less_Float(Inputs /* A, B */, Outputs /* ReturnValue */, Num);
//
// Floating-point relations are ordered (a NaN gives 0 in all four), -0 equals +0; integers compare signed,
// never through a double. Num <= 0 reads and writes nothing; every target gives the same bytes.
#define VOXEL_COMPUTE_NODE_COMPARISONS(KERNEL, Relation) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Relation##_Double) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Relation##_Float) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Relation##_Int32) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Relation##_Int64)
#define VOXEL_KERNEL_LIST_VoxelComputeNodeComparison(KERNEL) \
	VOXEL_COMPUTE_NODE_COMPARISONS(KERNEL, Greater) \
	VOXEL_COMPUTE_NODE_COMPARISONS(KERNEL, GreaterEqual) \
	VOXEL_COMPUTE_NODE_COMPARISONS(KERNEL, Less) \
	VOXEL_COMPUTE_NODE_COMPARISONS(KERNEL, LessEqual)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeComparison)
