#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeClamp: the clamp and mapped-range compute nodes.
//
//     VoxelNode_VoxelComputeNode_Clamp_Float(Inputs /* Value, Min, Max */, Outputs /* ReturnValue */, Num);
//
// Clamp applies the lower bound first, each bound winning on equality and on NaN (max(v, lo) then min(t, hi)
// in the operand order of the x86 instructions): a NaN Value gives a bound, a NaN Min gives Max, a NaN Max
// itself. Every target gives the same bits. Mapped range (Value, InMin, InMax, OutMin, OutMax):
// t = (Value - InMin) / (InMax - InMin), clamped to [0, 1] the same way in the clamped kernels (NaN -> 0),
// then OutMin * (1 - t) + OutMax * t; the fused targets fuse one product, so they may differ in the last bit.
// Num <= 0 reads and writes nothing; any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeClamp(KERNEL) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Clamp_Double) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Clamp_Float) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Clamp_Int32) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Clamp_Int64) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MappedRangeValueClamped_Float) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MappedRangeValueClamped_Double) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MappedRangeValueUnclamped_Float) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MappedRangeValueUnclamped_Double)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeClamp)
