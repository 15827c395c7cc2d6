#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelVolumeChunkTreeIterator: for every point of a dense volume query (Z, then Y, then X
// ascending), the stamp-local position (translation removed, rotated by the inverse quaternion, divided by the
// scale, + LocalOffset, in double) split into its cell (floor, as int32; NaN and out-of-range give -2^31) and
// fractions, the query's own index X + Y * StrideY + Z * StrideZ (wrapping), a flags byte (1, 2, 4: the floor
// and ceiling lie in different 8-cell chunks along X, Y, Z; 8, 16, 32: they differ along X, Y, Z) and,
// appended to OutChunks, the 1, 2, 4 or 8 chunks the cell's corners touch (k = 0 to 7, bit 1 stepping X, 2 Y,
// 4 Z, for every k whose steps are all flagged), as FVoxelVolumeChunkTree::FindChunk returns them (null
// included). Lookups pass through a first-in-first-out cache of one slot per lane. Per-point outputs need one
// element per point, OutChunks eight per point; OutNumChunks receives the record count (0 for an empty box,
// the only write then). Every variant gives the same outputs; only the number of lookups differs.
#define VOXEL_KERNEL_LIST_VoxelVolumeChunkTreeIterator(KERNEL) \
	KERNEL(void, VoxelVolumeChunkTreeIterator_CreateIterator_Bulk, \
		(const VoxelKernels::FVoxelVolumeBulkQuery& Query, const VoxelKernels::FVoxelVolumeTransform& Transform, const double LocalOffset, \
		const void* ChunkTree, uint8* OutFlags, int32* OutIndices, float* OutAlphaX, float* OutAlphaY, float* OutAlphaZ, \
		int32* OutX, int32* OutY, int32* OutZ, const void** OutChunks, int32* OutNumChunks), \
		(Query, Transform, LocalOffset, ChunkTree, OutFlags, OutIndices, OutAlphaX, OutAlphaY, OutAlphaZ, OutX, OutY, OutZ, OutChunks, OutNumChunks))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelVolumeChunkTreeIterator)
