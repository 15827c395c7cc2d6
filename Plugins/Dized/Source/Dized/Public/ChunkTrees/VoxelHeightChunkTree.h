#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <memory>

// The chunks of one detail level of height sculpt data, by chunk key (a cell coordinate shifted right by 4,
// with sign extension: a chunk is 16 x 16 cells). Only what the bulk iterator kernel looks up: a plain map.
//
//	FVoxelHeightChunkTree Tree;
//	Tree.SetChunk(0, -1, &Samples);
//	const void* Chunk = FVoxelHeightChunkTree::FindChunk(&Tree, 0, -1);  // &Samples; null for a key it lacks
//
// The iterator kernels, built per instruction set, include this header: it holds no inline code they use
// and pulls in nothing but the standard library. FindChunk only reads: any number of threads may look up
// at once while nobody sets.
class FVoxelHeightChunkTree
{
public:
	FVoxelHeightChunkTree();
	~FVoxelHeightChunkTree();

	// Stores Chunk under (X, Y), replacing what was there; a null Chunk removes the key.
	void SetChunk(int32 X, int32 Y, const void* Chunk);

	// The chunk stored under (X, Y), or null when Tree is null or holds no such key. Allocates nothing,
	// takes no lock, and gives the same answer for a key while the tree is unchanged.
	static const void* FindChunk(const FVoxelHeightChunkTree* Tree, int32 X, int32 Y);

	// Lookups made so far, for tests and profiling of the callers' caches (a relaxed counter, no lock).
	int64 GetNumLookups() const { return NumLookups.load(std::memory_order_relaxed); }

private:
	mutable std::atomic<int64> NumLookups{0};
	struct FChunks;
	std::unique_ptr<FChunks> Chunks;
};
