#pragma once

// A recorder of invalidations that closes the gap between starting a computation and finalizing
// its tracker: create one before computing and hand it to Finalize, so a change made meanwhile is
// not lost.

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Tasks/VoxelSpinLock.h"

DECLARE_TS_MULTICAST_DELEGATE(FVoxelOnPreCreateInvalidationQueue);

// Records every invalidation of every dependency made while it lives, so that a computation that
// finalizes its tracker after a change still sees the change:
//
// 	const TSharedRef<FVoxelInvalidationQueue> Queue = FVoxelInvalidationQueue::Create(); // before computing
// 	... compute, reading dependencies into Collector ...
// 	Collector.Finalize(&Queue.Get(), ...); // invalidated at once when a recorded change matches
//
// Entries are never removed one by one; they go with the queue. Any thread.
class FVoxelInvalidationQueue
{
public:
	// Broadcast at the start of every Create, on the creating thread: pending changes that listeners
	// apply there invalidate before the new queue starts recording.
	static FVoxelOnPreCreateInvalidationQueue OnPreCreate;

	[[nodiscard]] static TSharedRef<FVoxelInvalidationQueue> Create();

	// A new token when a recorded change matches the tracker, else null.
	[[nodiscard]] TSharedPtr<const FVoxelInvalidationToken> FindMatch(const FVoxelDependencyTracker& Tracker) const;

	[[nodiscard]] int32 NumEntries() const;

	FVoxelInvalidationQueue(const FVoxelInvalidationQueue&) = delete;
	FVoxelInvalidationQueue& operator=(const FVoxelInvalidationQueue&) = delete;

private:
	FVoxelInvalidationQueue() = default;
	~FVoxelInvalidationQueue() = default;

	struct FEntry
	{
		TVoxelUniqueFunction<bool(const FVoxelDependencyTracker&)> Predicate;
		TSharedRef<const FVoxelInvalidationToken> Token;
	};

	alignas(128) mutable FVoxelRWSpinLock Lock;
	uint8 LockPadding[127] = {};
	TArray<FEntry> Entries;
	int32 QueueIndex = -1;

	friend class FVoxelDependencyManager;
	friend class FVoxelInvalidation;
};
