#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeRounding: Ceil, Floor and Round (ties to even) of a float or a double, to the
// input's own type, to int32 or to int64; input Value, output ReturnValue.
//
//     VoxelNode_VoxelComputeNode_Round_FloatToInt32(Inputs, Outputs, Num);
//
// The direction belongs to the operation, not to the rounding mode. NaN, infinities and every result outside
// the integer type, positive overflow too, give the most negative integer. Zeros keep their sign in the
// floating-point results. Num <= 0 reads and writes nothing; every target gives the same bits.
#define VOXEL_COMPUTE_NODE_ROUNDINGS(KERNEL, Operation) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_DoubleToDouble) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_DoubleToInt32) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_DoubleToInt64) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_FloatToFloat) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_FloatToInt32) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_FloatToInt64)
#define VOXEL_KERNEL_LIST_VoxelComputeNodeRounding(KERNEL) \
	VOXEL_COMPUTE_NODE_ROUNDINGS(KERNEL, Ceil) \
	VOXEL_COMPUTE_NODE_ROUNDINGS(KERNEL, Floor) \
	VOXEL_COMPUTE_NODE_ROUNDINGS(KERNEL, Round)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeRounding)
