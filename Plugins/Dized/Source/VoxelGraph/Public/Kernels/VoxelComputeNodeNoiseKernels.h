#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelGraphKernelTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelComputeNodeNoise: the noise and seed-mixing compute nodes.
//
//     // Inputs: Position X, Y, Amplitude, FeatureScale (floats), Seed (32-bit seeds); output Value.
//     VoxelNode_VoxelComputeNode_PerlinNoise2D(Inputs, Outputs, Num);
//
// Every noise divides the position by FeatureScale (a true division), evaluates its base on the shared lattice
// and multiplies by Amplitude. The 3D kernels take Position X, Y, Z; the cellular ones add Jitter (feature
// points lie Jitter / 4 from their lattice points) before Seed. The true-distance cellular kernels write Value
// (Amplitude times the distance to the nearest border of the position's cell), then CellPosition and the first,
// second and third neighbour positions and distances, all scaled back by FeatureScale (2D: 12 outputs, 3D: 16);
// a NaN position gives Amplitude * 1e9, the distance of a rank no neighbour took. MixSeeds takes seeds A, B and gives
// MurmurHash32(MurmurHash32(A) ^ B), the same on every target; the noises of the fused targets may differ
// from the others in the last bits. FeatureScale 0 or a non-finite position gives NaN (a void value).
// Num <= 0 reads and writes nothing; Num must stay below 2^29; any thread may call them at once.
#define VOXEL_KERNEL_LIST_VoxelComputeNodeNoise(KERNEL) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, MixSeeds) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, ValueNoise2D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, ValueNoise3D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, PerlinNoise2D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, PerlinNoise3D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, SimplexNoise2D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, SimplexNoise3D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, CellularNoise2D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, CellularNoise3D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, TrueDistanceCellularNoise2D) \
	VOXEL_COMPUTE_NODE_KERNEL(KERNEL, TrueDistanceCellularNoise3D)

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelComputeNodeNoise)
