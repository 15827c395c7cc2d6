#pragma once

#include "CoreTypes.h"
#include "VoxelGraphKernelTypes.h"
#include "VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeBits: int32 bitwise operations and shifts, the boolean NOR, NOT and XOR, and
// the void (NaN) and finiteness tests of floats.
//
//     VoxelNode_VoxelComputeNode_LeftShift(Inputs /* Value, Shift */, Outputs /* ReturnValue */, Num);
//
// Shift counts are clamped to 0..31 (never taken modulo 32); the right shift is arithmetic. Bool inputs read
// bit 0 only, bool outputs are 0 or 1. IsFinite tests the exponent bits; ReplaceVoid copies Value, or Fallback
// where Value is NaN, bit for bit. Num <= 0 reads and writes nothing; every target gives the same bits.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeBits(KERNEL) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Bitwise_And) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Bitwise_Or) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Bitwise_Xor) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Bitwise_Not) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, LeftShift) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, RightShift) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, BooleanNOR) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, BooleanNOT) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, BooleanXOR) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, IsVoid) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, IsFinite) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, ReplaceVoid)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeBits)
