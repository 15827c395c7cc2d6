#pragma once

// Blocking data-parallel loops of the voxel kit, on the engine's workers and the calling thread.
//
//     Dized::ParallelFor(NumVoxels, [&](int64 Start, int64 End) { Kernel(Values + Start, End - Start); });
//     Dized::ParallelFor(FVoxelIntBox(ChunkMin, ChunkMax), [&](const FIntVector& Chunk) { Build(Chunk); });
//     FVoxelParallelTaskGroup Group;
//     Group.AddTask([&] { SliceA(); });
//     Group.AddTask([&] { SliceB(); });
//     Group.Wait();
//
// Guarantees:
// - Each returns once all its work is done. Bodies run on workers and on the caller at the same
//   time, in no order; they protect shared results themselves. The range loop's sub-ranges are
//   contiguous and cover [0, Num) exactly once, one per worker the budget counts (all workers of
//   both pools, and the caller unless it is a worker); from the game thread they run at high
//   priority, so every counted worker may take one.
// - The range loop's caller takes chunks itself, and a group's Wait runs the tasks no worker has
//   started on the waiting thread, so loops nested in tasks or in each other do not deadlock.
//   Under "voxel.NoAsync" everything runs inline, in order.
// - Nothing here counts against a task context or can be cancelled. A range loop that runs inline
//   allocates nothing.

#include "CoreTypes.h"
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Tasks/Task.h"
#include "Templates/Function.h"

#include <atomic>

struct FVoxelIntBox;
struct FVoxelIntBox2D;

namespace Dized
{
	// Calls Body with contiguous sub-ranges [Start, End) that together cover [0, Num) exactly once,
	// on the engine's workers and on the calling thread; returns when every call has returned.
	// Runs as one inline call when there is a single item, a single thread to use, or "voxel.NoAsync".
	void ParallelFor(int64 Num, TFunctionRef<void(int64 Start, int64 End)> Body);

	// Body once for every integer point of the box (Min included, Max excluded), one task per point:
	// pass boxes of chunk indices. An empty box calls nothing.
	void ParallelFor(const FVoxelIntBox& Box, TFunctionRef<void(const FIntVector&)> Body);
	void ParallelFor(const FVoxelIntBox2D& Box, TFunctionRef<void(const FIntPoint&)> Body);
}

namespace Voxel::Private
{
	// The loops over the integer points of a box, minimum included and maximum excluded: one task
	// per point, so callers pass boxes of chunk indices. The box overloads of Dized::ParallelFor
	// forward here.
	void ParallelForPoints(const FIntVector& Min, const FIntVector& Max, TFunctionRef<void(const FIntVector&)> Body);
	void ParallelForPoints(const FIntPoint& Min, const FIntPoint& Max, TFunctionRef<void(const FIntPoint&)> Body);
}

// Tasks started now and waited for together. Tasks may be added from several threads at once;
// Wait is called once, by the owner, after the last AddTask.
class FVoxelParallelTaskGroup
{
public:
	FVoxelParallelTaskGroup();
	~FVoxelParallelTaskGroup();
	FVoxelParallelTaskGroup(const FVoxelParallelTaskGroup&) = delete;
	FVoxelParallelTaskGroup& operator=(const FVoxelParallelTaskGroup&) = delete;

	void AddTask(TUniqueFunction<void()> Function);

	// Blocks until every added task has finished, then frees the queue.
	void Wait();

private:
	struct FNode
	{
		std::atomic<FNode*> Next{nullptr};
		UE::Tasks::FTask Task;
	};

	// Multi-producer queue: producers exchange the tail and then link the old tail to their node.
	FNode* Head;
	std::atomic<FNode*> Tail;
};
