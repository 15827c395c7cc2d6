#pragma once

#include "CoreMinimal.h"
#include "Tasks/VoxelSpinLock.h"
#include "Tasks/VoxelUniqueFunction.h"

class FVoxelStampTree;

// A stamp tree built asynchronously, and the process-wide queue its builds run on. Continuations
// are never run inside SetValue or OnReady: they go through the queue, which kit worker tasks
// drain; Get runs queued builds itself while its tree is not ready, so a reader never blocks on a
// worker (and waits correctly under "voxel.NoAsync" or without workers).
//
//     const TSharedRef<FVoxelStampTreeFuture> Future = MakeShared<FVoxelStampTreeFuture>();
//     FVoxelStampTreeTaskQueue::Enqueue([=] { Future->SetValue(Build()); });
//     const TSharedPtr<const FVoxelStampTree> Tree = Future->Get();   // any thread
class FVoxelStampTreeFuture
{
public:
	using FContinuation = TVoxelUniqueFunction<void(const TSharedPtr<const FVoxelStampTree>&)>;

	// Queued at once when the tree is there, else when it arrives.
	void OnReady(FContinuation Continuation);
	// Once; later calls are ignored.
	void SetValue(const TSharedPtr<const FVoxelStampTree>& Tree);
	bool IsReady() const;
	TSharedPtr<const FVoxelStampTree> Get() const;

private:
	mutable FVoxelSpinLock Lock;
	bool bReady = false;
	TSharedPtr<const FVoxelStampTree> Value;
	TArray<FContinuation> Continuations;
};

class FVoxelStampTreeTaskQueue
{
public:
	// Any thread.
	static void Enqueue(TVoxelUniqueFunction<void()> Task);
	// Runs one queued task on the calling thread; false when none was queued.
	static bool RunOne();
	// Runs queued tasks until none is left (also those they queue).
	static void Drain();
	static int32 NumPending();
};
