#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"
#include "Objects/VoxelObjectPtr.h"
#include "Singletons/VoxelSingleton.h"
#include <atomic>
#include <mutex>

class UPCGComponent;
class FVoxelDependencyTracker;
class FVoxelDependencyCollector;
class FVoxelInvalidationQueue;

// One node of one component: equal when the component (index and serial) and the settings UID
// are; the class and the tracking name are carried along only.
struct VOXELPCG_API FVoxelPCGTrackerKey
{
	FVoxelObjectPtr Component;
	uint64 SettingsUID = 0;
	FName Name;

	bool operator==(const FVoxelPCGTrackerKey& Other) const
	{
		return Component == Other.Component && SettingsUID == Other.SettingsUID;
	}
	friend uint32 GetTypeHash(const FVoxelPCGTrackerKey& Key)
	{
		return HashCombine(uint32(Key.Component.ObjectIndex), uint32(Key.SettingsUID) + 23u * uint32(Key.SettingsUID >> 32));
	}
};

struct FVoxelPCGTrackerEntry
{
	int32 Counter = 0;
	TSharedPtr<FVoxelDependencyTracker> Tracker;
};

// Ties procedural components to the voxel data their nodes read. A finished execution hands its
// dependencies over (TrackComponent); when that data changes, the next game-thread tick gives the
// node's key a new counter, which changes the node's dependency checksum so that the cached result
// is not reused, and regenerates the component when it generates at run time (unless
// "voxel.pcg.DisableRegen"). Many changes between two ticks make one bump and one refresh; a key
// of a component still generating waits for it to end.
//
//     const int32 Counter = FVoxelPCGTracker::Get().FindOrAdd(Key, false);   // any thread
//     FVoxelPCGTracker::Get().TrackComponent(Collector, Queue, *Component, SettingsUID, Name); // game thread
//
// FindOrAdd may run off the game thread (dependency checksums are computed where the executor
// schedules), so the entries and the pending keys are behind one lock.
class VOXELPCG_API FVoxelPCGTracker : public FVoxelSingleton
{
public:
	static FVoxelPCGTracker& Get();

	// The key's counter; a new key, or an existing one when bBump, takes the next global counter.
	int32 FindOrAdd(const FVoxelPCGTrackerKey& Key, bool bBump);
	// Game thread.
	void TrackComponent(
		const TSharedRef<FVoxelDependencyCollector>& DependencyCollector,
		const TSharedRef<FVoxelInvalidationQueue>& InvalidationQueue,
		const UPCGComponent& Component,
		uint64 SettingsUID,
		FName Name);
	// Game thread: the key waits for the next tick (once however often added).
	void AddPending(const FVoxelPCGTrackerKey& Key);
	// Any thread: AddPending now on the game thread, else from a game-thread task.
	void OnInvalidated(const FVoxelPCGTrackerKey& Key);

	virtual void Tick() override;

	int32 NumEntries() const;
	int32 NumPendingKeys() const;
	bool HasTracker(const FVoxelPCGTrackerKey& Key) const;
	// Forgets every entry and pending key (tests).
	void Reset();

	// Seconds between sweeps of entries whose component is gone.
	static constexpr double SweepInterval = 30.0;

private:
	mutable std::mutex Mutex;
	double LastSweepTime = 0.;
	TVoxelHashSet<FVoxelPCGTrackerKey> PendingKeys;
	TVoxelHashMap<FVoxelPCGTrackerKey, FVoxelPCGTrackerEntry> Entries;

	int32 FindOrAdd_Locked(const FVoxelPCGTrackerKey& Key, bool bBump);
};

// "voxel.pcg.DisableRegen"
extern VOXELPCG_API std::atomic<bool> GVoxelPCGDisableRegen;
