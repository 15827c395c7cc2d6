#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeLerp: Lerp and SmoothStep, inputs A, B, Alpha (floats) and Clamp (bool), output ReturnValue.
//
//     VoxelNode_VoxelComputeNode_Lerp(Inputs, Outputs, Num);
//
// With Clamp (bit 0) Alpha is first limited to [0, 1], a NaN Alpha becoming 0. A void (NaN) edge gives the other
// edge. Lerp is B * t + A * (1 - t), the product B * t fused on the fused targets (which may differ in the last
// bit); SmoothStep is the cubic weight between the edges, the same bits on every target.
// Num <= 0 reads and writes nothing; any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeLerp(KERNEL) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Lerp) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, SmoothStep)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeLerp)
