#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelBitArray.h"
#include "Containers/VoxelChunkedArray.h"
#include "Containers/VoxelHashSet.h"
#include "Render/VoxelRenderChunkTree.h"
#include "Tasks/VoxelParallelFor.h"
#include "Tasks/VoxelSpinLock.h"

#include <atomic>

// One neighbour-balancing pass over a render chunk tree: afterwards no leaf touches (by a face,
// an edge or a corner) a leaf four or more levels coarser, unless the chunk limit was reached or
// the pass was cancelled.
//
//     FVoxelRenderChunkBalancer Balancer(Tree, Settings);
//     Balancer.CheckLeaves();        // every leaf, in batches of 1024 on parallel tasks; waits
//     Balancer.CheckNewChunks();     // the chunks the first step made, on this thread
//     Tree.bMaxRenderChunksReached = Balancer.IsMaxRenderChunksReached();
//
// The tasks look neighbours up in the balancer's own key set under a read lock; subdivisions take
// the write lock, so the tree stays consistent whenever the pass stops.
class FVoxelRenderChunkBalancer
{
public:
	FVoxelRenderChunkBalancer(FVoxelRenderChunkTree& InTree, const FVoxelRenderChunkTreeSettings& InSettings);

	void CheckLeaves();
	void CheckNewChunks();

	[[nodiscard]] bool IsMaxRenderChunksReached() const
	{
		return bMaxRenderChunksReached.load(std::memory_order_relaxed);
	}

private:
	FVoxelRenderChunkTree& Tree;
	FVoxelRenderChunkTreeSettings Settings;
	TSharedPtr<FVoxelRenderChunk> Roots[8];
	int32 RootLOD = 0;
	const std::atomic<bool>* CancelFlag = nullptr;
	std::atomic<bool> bMaxRenderChunksReached{false};
	FVoxelParallelTaskGroup TaskGroup;
	// Readers in the low 16 bits, the writer as 0x10000.
	FVoxelRWSpinLock Lock;
	TArray<FVoxelRenderChunk*> Batch;
	TVoxelHashSet<FVoxelRenderChunkKey> Keys;
	// Parallel to Keys: set when the chunk is a leaf.
	FVoxelBitArray IsLeaf;
	// Chunks this pass made whose neighbours are still to check; pages of 2048 pointers.
	TVoxelChunkedArray<FVoxelRenderChunk*> NewChunks;

	[[nodiscard]] bool IsCancelled() const;
	void LaunchBatch();
	// Under the read lock.
	void CheckNeighbors(const FVoxelRenderChunk& Chunk);
	// Called under the read lock; takes the write lock meanwhile.
	void SubdivideNeighbor(const FVoxelRenderChunkKey& Key);
};
