#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelDistanceFieldUtilities: jump flooding of a signed distance grid (cell index
// x + SizeX * (y + SizeY * z)), one z-slice per call, so that a caller can run the slices of one
// pass on many threads at once; passes must not overlap. A seed position holding the bit pattern
// 0xFFFFFFFF in X, Y and Z means "no seed"; the same pattern in a value means "no value".
//
//     for (int32 Z = 0; Z < SizeZ; Z++) VoxelDistanceFieldUtilities_JumpFlood_Initialize(Z, SizeX, SizeY, SizeZ, Distances, AX, AY, AZ);
//     for (int32 Step = Largest; Step >= 1; Step /= 2)   // every slice, then swap A and B
//         VoxelDistanceFieldUtilities_JumpFlood_JumpFlood(Z, SizeX, SizeY, SizeZ, Step, AX, AY, AZ, BX, BY, BZ);
//     VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances(Z, SizeX, SizeY, SizeZ, AX, AY, AZ, Distances);
//
// Grids must stay below 2^29 cells: cell byte offsets are signed 32-bit. SliceZ must lie in
// [0, SizeZ); SizeX or SizeY <= 0 does nothing.
#define VOXEL_KERNEL_LIST_VoxelDistanceFieldUtilities(KERNEL) \
	/* Seeds of slice SliceZ from sign changes to face neighbours; NaN values (the marker too) neither seed nor are taken; */ \
	/* the Closest arrays must not alias Distances. */ \
	KERNEL(void, VoxelDistanceFieldUtilities_JumpFlood_Initialize, \
		(int32 SliceZ, int32 SizeX, int32 SizeY, int32 SizeZ, const float* Distances, float* ClosestX, float* ClosestY, float* ClosestZ), \
		(SliceZ, SizeX, SizeY, SizeZ, Distances, ClosestX, ClosestY, ClosestZ)) \
	/* Nearest seed among the cell and its 26 neighbours Step cells away, for slice SliceZ; Step >= 1; the Out */ \
	/* arrays must not alias the In arrays (neighbours are read from In while Out is written). */ \
	KERNEL(void, VoxelDistanceFieldUtilities_JumpFlood_JumpFlood, \
		(int32 SliceZ, int32 SizeX, int32 SizeY, int32 SizeZ, int32 Step, \
		const float* InClosestX, const float* InClosestY, const float* InClosestZ, \
		float* OutClosestX, float* OutClosestY, float* OutClosestZ), \
		(SliceZ, SizeX, SizeY, SizeZ, Step, InClosestX, InClosestY, InClosestZ, OutClosestX, OutClosestY, OutClosestZ)) \
	/* Distances in place: the distance to the cell's seed, negative where it was negative; no seed: the marker; */ \
	/* SizeZ is not read; the Closest arrays must not alias Distances. */ \
	KERNEL(void, VoxelDistanceFieldUtilities_JumpFlood_ComputeDistances, \
		(int32 SliceZ, int32 SizeX, int32 SizeY, int32 SizeZ, const float* ClosestX, const float* ClosestY, const float* ClosestZ, float* Distances), \
		(SliceZ, SizeX, SizeY, SizeZ, ClosestX, ClosestY, ClosestZ, Distances))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelDistanceFieldUtilities)
