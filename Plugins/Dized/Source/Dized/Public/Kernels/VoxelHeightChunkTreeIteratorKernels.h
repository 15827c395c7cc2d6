#pragma once

#include "CoreTypes.h"
#include "Kernels/VoxelKernelDeclare.h"
#include "Kernels/VoxelWorldKernelTypes.h"

// Kernel file VoxelHeightChunkTreeIterator: for every point of a dense height query, row by row (Y ascending,
// then X), the stamp-local position (inverse height transform, then + LocalOffset, in double) split into its
// cell (floor, as int32; NaN and out-of-range give -2^31) and fractions, the query's own index X + Y * StrideY
// (wrapping), a flags byte (1, 2: the floor and ceiling lie in different 16-cell chunks along X, Y; 4, 8: they
// differ along X, Y) and, appended to OutChunks, the 1, 2 or 4 chunks the cell's corners touch, in the order
// (KX, KY), (KX + 1, KY), (KX, KY + 1), (KX + 1, KY + 1), as FVoxelHeightChunkTree::FindChunk returns them
// (null included). Lookups pass through a first-in-first-out cache of one slot per lane, so a key is looked up
// again only once it is not among the last W misses of the call. Per-point outputs need one element per point,
// OutChunks four per point; OutNumChunks receives the record count (0 for an empty box, the only write then).
// Every variant gives the same outputs; only the number of lookups differs. Runs on the calling thread.
#define VOXEL_KERNEL_LIST_VoxelHeightChunkTreeIterator(KERNEL) \
	KERNEL(void, VoxelHeightChunkTreeIterator_CreateIterator_Bulk, \
		(const VoxelKernels::FVoxelHeightBulkQuery& Query, const VoxelKernels::FVoxelHeightTransform& Transform, const double LocalOffset, \
		const void* ChunkTree, uint8* OutFlags, int32* OutIndices, float* OutAlphaX, float* OutAlphaY, int32* OutX, int32* OutY, \
		const void** OutChunks, int32* OutNumChunks), \
		(Query, Transform, LocalOffset, ChunkTree, OutFlags, OutIndices, OutAlphaX, OutAlphaY, OutX, OutY, OutChunks, OutNumChunks))

VOXEL_DECLARE_KERNELS(VOXEL_KERNEL_LIST_VoxelHeightChunkTreeIterator)
