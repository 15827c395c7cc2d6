#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeVector: dot and cross products, lengths, distances, normalisation and
// normal-to-slope of 2- and 3-component vectors, each component one input record or output pointer.
//
//     VoxelNode_VoxelComputeNode_Length_3D_Float(Inputs /* X, Y, Z */, Outputs /* ReturnValue */, Num);
//     VoxelNode_VoxelComputeNode_CrossProduct_3D_Double(Inputs /* V1.X .. V2.Z */, Outputs /* X, Y, Z */, Num);
//
// Sums of products in the order (X + Y) + Z; the fused targets round the Y product alone and add the others
// with one rounding each (a cross term: the first product exact), so they may differ in the last bits.
// Square roots and divisions are correctly rounded. The XY kernels never touch the Z records; their Double
// forms compute in single precision. Normalize_3D and the slopes take a zero-length vector as straight up;
// Normalize_2D of (0, 0) is NaN. Slopes are in degrees from +Z; the Double ones call asin once per element.
// NaN in a component that is read gives NaN. Num <= 0 reads and writes nothing; outputs never overlap inputs;
// any thread may call them at once.
#define VOXEL_COMPUTE_NODE_VECTOR(KERNEL, Operation) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_Float) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, Operation##_Double)
#define VOXEL_KERNEL_LIST_VoxelComputeNodeVector(KERNEL) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, DotProduct_2D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, DotProduct_3D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, CrossProduct_2D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, CrossProduct_3D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, Length_2D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, Length_3D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, LengthXY_3D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, Distance_2D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, Distance_3D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, Distance2D_3D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, Normalize_2D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, Normalize_3D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, NormalToSlope_2D) \
	VOXEL_COMPUTE_NODE_VECTOR(KERNEL, NormalToSlope_3D)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeVector)
