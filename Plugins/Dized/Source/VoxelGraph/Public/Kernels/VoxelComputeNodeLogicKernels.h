#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeLogic: the boolean AND, NAND and OR compute nodes, inputs A and B, output ReturnValue.
//
//     const VoxelKernels::FVoxelInputBuffer Inputs[] = {{A, 0}, {&B, 1}};
//     void* const Outputs[] = {Result};
//     VoxelNode_VoxelComputeNode_BooleanAND(Inputs, Outputs, Num);
//
// An input byte is true when bit 0 is set (2 is false, 3 and 255 true); outputs are exactly 0 or 1.
// Num <= 0 reads and writes nothing; every target gives the same bytes. Any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeLogic(KERNEL) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, BooleanAND) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, BooleanNAND) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, BooleanOR)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeLogic)
