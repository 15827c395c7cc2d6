#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeInterpolate: the Interpolate node. Inputs InterpolationType (one byte per
// element, VoxelKernels::EVoxelInterpolationType), A, B, Alpha, Exp (floats) and Steps (int32); output ReturnValue.
//
//     VoxelNode_VoxelComputeNode_Interpolate(Inputs, Outputs, Num);
//
// Each element follows the curve of its own type byte; a byte above 14 gives +0. The sine, logarithm and
// exponential are fixed polynomials, the same steps on every target; the fused targets may differ in the
// last bits. Num <= 0 reads and writes nothing; any thread may call it at once.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeInterpolate(KERNEL) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Interpolate)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeInterpolate)
