#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeMiscellaneous: int32 bitwise operations and shifts, the boolean NOR, NOT and XOR,
// the void (NaN) and finiteness tests of floats, bilinear interpolation, the distance-to-colour ramp, and the
// rotation nodes (quaternion from Euler angles and back, rotation taking an axis onto a direction).
//
//     VoxelNode_VoxelComputeNode_LeftShift(Inputs /* Value, Shift */, Outputs /* ReturnValue */, Num);
//     VoxelNode_VoxelComputeNode_MakeQuaternion(Inputs /* Roll, Pitch, Yaw */, Outputs /* X, Y, Z, W */, Num);
//
// Shift counts are clamped to 0..31 (never taken modulo 32); the right shift is arithmetic. Bool inputs read
// bit 0 only, bool outputs are 0 or 1. IsFinite tests the exponent bits; ReplaceVoid copies Value, or Fallback
// where Value is NaN, bit for bit. These give the same bits on every target; the float kernels from
// BilinearInterpolation on fuse some products on the fused targets and may differ in the last bits there.
// Angles are in degrees; BreakQuaternion writes Roll, Pitch, Yaw and takes a (0, 0) arc tangent as 0.
// Num <= 0 reads and writes nothing; any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeMiscellaneous(KERNEL) \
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
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, ReplaceVoid) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, BilinearInterpolation) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, DistanceToColor) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MakeQuaternion) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, BreakQuaternion) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MakeRotationFromX) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MakeRotationFromY) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MakeRotationFromZ)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeMiscellaneous)
