#pragma once

#include "CoreTypes.h"
#include "VoxelKernelDeclare.h"

// Kernel file VoxelDistanceFieldUtilities: jump flooding of a signed grid, one z-slice per call.
// Grids must stay below 2^29 cells: cell byte offsets are signed 32-bit.
#define VOXEL_KERNEL_LIST_VoxelDistanceFieldUtilities(KERNEL) \
	KERNEL(void, VoxelDistanceFieldUtilities_JumpFlood_Initialize, \
		(int32 SliceZ, int32 SizeX, int32 SizeY, int32 SizeZ, const float* Distances, float* ClosestX, float* ClosestY, float* ClosestZ), \
		(SliceZ, SizeX, SizeY, SizeZ, Distances, ClosestX, ClosestY, ClosestZ)) \
	KERNEL(void, VoxelDistanceFieldUtilities_JumpFlood_JumpFlood, \
		(int32 SliceZ, int32 SizeX, int32 SizeY, int32 SizeZ, int32 Step, \
		const float* InClosestX, const float* InClosestY, const float* InClosestZ, \
		float* OutClosestX, float* OutClosestY, float* OutClosestZ), \
		(SliceZ, SizeX, SizeY, SizeZ, Step, InClosestX, InClosestY, InClosestZ, OutClosestX, OutClosestY, OutClosestZ)) \
	KERNEL(void, VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances, \
		(int32 SliceZ, int32 SizeX, int32 SizeY, int32 SizeZ, const float* ClosestX, const float* ClosestY, const float* ClosestZ, float* Distances), \
		(SliceZ, SizeX, SizeY, SizeZ, ClosestX, ClosestY, ClosestZ, Distances))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelDistanceFieldUtilities)
