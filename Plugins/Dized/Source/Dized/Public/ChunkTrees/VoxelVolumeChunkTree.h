#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <memory>

// The chunks of one detail level of volume sculpt data, by chunk key (a cell coordinate shifted right by 3 on
// each axis, with sign extension: a chunk is 8 x 8 x 8 cells). Only what the bulk iterator kernel looks up.
//
//	FVoxelVolumeChunkTree Tree;
//	Tree.SetChunk(1, 0, -2, &Samples);
//	const void* Chunk = FVoxelVolumeChunkTree::FindChunk(&Tree, 1, 0, -2);  // &Samples; null for a key it lacks
//
// The iterator kernels, built per instruction set, include this header: it holds no inline code they use
// and pulls in nothing but the standard library. FindChunk only reads: any number of threads may look up
// at once while nobody sets.
class FVoxelVolumeChunkTree
{
public:
	FVoxelVolumeChunkTree();
	~FVoxelVolumeChunkTree();

	// Stores Chunk under (X, Y, Z), replacing what was there; a null Chunk removes the key.
	void SetChunk(int32 X, int32 Y, int32 Z, const void* Chunk);

	// The chunk stored under (X, Y, Z), or null when Tree is null or holds no such key. Allocates nothing,
	// takes no lock, and gives the same answer for a key while the tree is unchanged.
	static const void* FindChunk(const FVoxelVolumeChunkTree* Tree, int32 X, int32 Y, int32 Z);

	// Lookups made so far, for tests and profiling of the callers' caches (a relaxed counter, no lock).
	int64 GetNumLookups() const { return NumLookups.load(std::memory_order_relaxed); }

private:
	mutable std::atomic<int64> NumLookups{0};
	struct FChunks;
	std::unique_ptr<FChunks> Chunks;
};
