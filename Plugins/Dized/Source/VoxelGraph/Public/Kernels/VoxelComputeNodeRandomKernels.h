#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeRandom: per-element random floats, vectors and rotations drawn from seeds.
//
//     VoxelNode_VoxelComputeNode_RandFloat(Inputs /* Seed, Min, Max */, Outputs /* ReturnValue */, Num);
//     VoxelNode_VoxelComputeNode_RandomVector(Inputs /* MinX, MaxX, MinY, MaxY, MinZ, MaxZ, Type, Seed */, Outputs /* X, Y, Z */, Num);
//     VoxelNode_VoxelComputeNode_RandomRotator(Inputs /* Roll, Pitch, Yaw as Min, Max each; Seed */, Outputs /* X, Y, Z, W */, Num);
//
// A draw is Min + U * (Max - Min) with U the top 23 bits of its seed times 2^-23, so seeds below 512 give
// exactly Min; Min above Max is not reordered. The fused targets round U * D + Min once and may differ from
// the others in the last bit. RandFloat and the Uniform vector (Type 0) use the seed as it is; Free (1) draws
// X, Y, Z from the seed's hashes 0, 1, 2, LockXY (2) X = Y from hash 0 and Z from hash 1; any other Type gives
// (0, 0, 0). The rotator draws Pitch, Yaw, Roll in degrees from hashes 0, 1, 2 and converts them as
// VoxelBufferMathUtilities_MakeQuaternionFromEuler does. NaN or infinite bounds give NaN or infinite draws
// (a NaN rotation in all four components). Num <= 0 reads and writes nothing; any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeRandom(KERNEL) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, RandFloat) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, RandomVector) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, RandomRotator)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeRandom)
