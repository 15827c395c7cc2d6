#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelChunkedSparseArray.h"
#include "Dependencies/VoxelDependency.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Tasks/VoxelSpinLock.h"

class FVoxelInvalidationQueue;

// A lock alone on its cache lines.
struct alignas(128) FVoxelPaddedRWSpinLock
{
	FVoxelRWSpinLock Lock;
	uint8 Padding[127] = {};
};

// The process-wide slot tables of dependencies, trackers and invalidation queues. Slots never
// move and are reused through free lists; a tracker's slot is its bit in every dependency's bit
// pages, so finding the trackers of a dependency scans its pages, not every tracker.
//
// Lock order: a collector's lock, then TrackersLock, then DependenciesLock, then one dependency's
// bits lock. QueuesLock and the queue locks are never held together with those.
class FVoxelDependencyManager
{
public:
	static constexpr int32 TrackersPerPage = 32768;
	static constexpr int32 WordsPerPage = TrackersPerPage / 64;

	[[nodiscard]] static FVoxelDependencyManager& Get();

	[[nodiscard]] TSharedRef<FVoxelDependency> CreateDependency(const FString& Name);

	// A new tracker holding a slot, not registered yet.
	[[nodiscard]] FVoxelDependencyTracker* AllocateTracker();
	void RegisterTracker(FVoxelDependencyTracker& Tracker);
	void UnregisterTracker(FVoxelDependencyTracker& Tracker);
	// Unregisters when still registered, then frees the slot and the tracker.
	void DestroyTracker(FVoxelDependencyTracker* Tracker);
	// Sets the flag once; the first caller unregisters the tracker and gets its callback.
	[[nodiscard]] FVoxelOnInvalidated InvalidateTracker(FVoxelDependencyTracker& Tracker);

	[[nodiscard]] int32 RegisterQueue(FVoxelInvalidationQueue* Queue);
	void UnregisterQueue(int32 QueueIndex);

	[[nodiscard]] int32 NumDependencies() const;
	[[nodiscard]] int32 NumTrackers() const;

	// The text of "voxel.DumpDependencies".
	[[nodiscard]] FString Dump();

	// Held for reading by an invalidation from candidate gathering to the last tracker invalidated.
	FVoxelPaddedRWSpinLock TrackersLock;
	FVoxelPaddedRWSpinLock DependenciesLock;
	FVoxelPaddedRWSpinLock QueuesLock;

	// Under TrackersLock.
	TVoxelChunkedSparseArray<FVoxelDependencyTracker*> Trackers;
	// Under DependenciesLock.
	TVoxelChunkedSparseArray<FVoxelDependency> Dependencies;

	// Under QueuesLock: a free slot holds the next free index in place of the pointer.
	struct FQueueSlot
	{
		FVoxelInvalidationQueue* Queue = nullptr;
		int32 NextFree = -1;
	};
	TArray<FQueueSlot> Queues;
	TArray<bool> QueueUsed;
	int32 NumQueues = 0;
	int32 FirstFreeQueue = -1;

	// Pages needed for a tracker high-water mark.
	[[nodiscard]] static int32 NumPagesFor(const int32 NumTrackerSlots)
	{
		return (NumTrackerSlots + TrackersPerPage - 1) / TrackersPerPage;
	}

private:
	FVoxelDependencyManager() = default;

	void FreeDependency(FVoxelDependency* Dependency);
	static void GrowTrackerBits(FVoxelDependency& Dependency, int32 NumPages);
};
