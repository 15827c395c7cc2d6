#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"

// Kernel file VoxelPointUtilities: one stable seed per point identifier,
// Seeds[i] = MurmurHash32(low 32 bits of MurmurHash64(PointIds[i]) ^ (Seed * 0x6D261E7F + 0xECAA0261)).
// Identical in every variant; Seeds may alias nothing else; Num <= 0 touches nothing.
#define VOXEL_KERNEL_LIST_VoxelPointUtilities(KERNEL) \
	KERNEL(void, VoxelPointUtilities_PointIdToSeed, \
		(const uint64* PointIds, const uint32 Seed, uint32* Seeds, const int32 Num), \
		(PointIds, Seed, Seeds, Num))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelPointUtilities)
