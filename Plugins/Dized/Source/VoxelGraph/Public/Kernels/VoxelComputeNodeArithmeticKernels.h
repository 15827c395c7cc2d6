#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeArithmetic: add, subtract, multiply, divide, modulus, min, max, abs and sign for
// Double, Float, Int32 and Int64, one-minus for Double and Float.
//
//     VoxelNode_VoxelComputeNode_Divide_Float(Inputs /* A, B */, Outputs /* ReturnValue */, Num);
//     VoxelNode_VoxelComputeNode_Abs_Int64(Inputs /* Value */, Outputs /* ReturnValue */, Num);
//
// One IEEE operation per element in the element's own precision (never widened or fused), integers wrap.
// A NaN operand gives that NaN made quiet (Subtract: A's when both are NaN). Min/Max return B unless A < B
// (A > B): B on NaN in either and on equal zeros. Divide_Float of a zero divisor gives 3.4e38 (0x7F7FC99E) of
// A's sign, 1 for a zero or NaN A; Divide_Double follows IEEE. Integer divide and modulus of a zero divisor
// give 0, and of (most negative, -1) a wrapped quotient and 0: nothing traps. Float modulus is floored
// (A - floor(A / B) * B, +0 for a zero divisor); the fused targets round its last step once, so their result
// may differ in the last bits. Abs clears the sign bit; Sign gives -1, +1 or +0 (NaN and zeros +0).
// Every other kernel gives the same bits in every target. Num <= 0 reads and writes nothing; an output may be
// the very array of a varying input; any thread may call them at once.
#define VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Operation) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_Double) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_Float) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_Int32) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_Int64)
#define VOXEL_KERNEL_LIST_VoxelComputeNodeArithmetic(KERNEL) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Abs) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Add) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Divide) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Max) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Min) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Modulus) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Multiply) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Sign) \
	VOXEL_COMPUTE_NODE_ARITHMETIC(KERNEL, Subtract) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, OneMinus_Double) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, OneMinus_Float)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeArithmetic)
