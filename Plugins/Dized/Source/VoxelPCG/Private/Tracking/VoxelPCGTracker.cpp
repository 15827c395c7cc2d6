/*
 * Keeps a change counter and a dependency tracker for each key of component, settings and name,
 * and turns voxel invalidations into PCG refreshes. An invalidation only marks its key pending, on
 * the game thread; Tick later bumps the counter and refreshes the component once it is no longer
 * generating. Entries and pending keys are shared between threads under Mutex, while trackers are
 * released and PCG is called outside it.
 */
#include "Tracking/VoxelPCGTracker.h"
#include "PCGComponent.h"
#include "PCGSubsystem.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Engine/World.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelTaskContext.h"
#include <atomic>

std::atomic<bool> GVoxelPCGDisableRegen = false;

namespace
{
	std::atomic<bool> GVoxelPCGDebugInvalidations = false;

	FAutoConsoleVariableRef CVarVoxelPCGDisableRegen(TEXT("voxel.pcg.DisableRegen"), GVoxelPCGDisableRegen, TEXT("Disable PCG refreshes triggered by voxel changes"));
	FAutoConsoleVariableRef CVarVoxelPCGDebugInvalidations(TEXT("voxel.pcg.DebugInvalidations"), GVoxelPCGDebugInvalidations, TEXT("Enable PCG invalidations debug logging"));

	// Two successive values of one key always differ, whichever keys were bumped between them.
	std::atomic<int64> GVoxelPCGChangeCounter{0};

	FVoxelPCGTracker* GVoxelPCGTracker = new FVoxelPCGTracker();
}

FVoxelPCGTracker& FVoxelPCGTracker::Get()
{
	return *GVoxelPCGTracker;
}

// The caller must hold Mutex. A new or bumped key takes the next value of the global counter: if A
// gets 5 and B gets 6, bumping A gives 7.
int32 FVoxelPCGTracker::FindOrAdd_Locked(const FVoxelPCGTrackerKey& Key, const bool bBump)
{
	FVoxelPCGTrackerEntry* Entry = Entries.Find(Key);
	if (Entry && !bBump)
	{
		return Entry->Counter;
	}
	if (!Entry)
	{
		Entry = &Entries.Add(Key, FVoxelPCGTrackerEntry());
	}
	// Keeps the low 32 bits, so 2147483647 is followed by -2147483648. Counters are meant to be
	// compared for equality, not order.
	Entry->Counter = int32(uint32(uint64(GVoxelPCGChangeCounter.fetch_add(1) + 1)));
	return Entry->Counter;
}

int32 FVoxelPCGTracker::FindOrAdd(const FVoxelPCGTrackerKey& Key, const bool bBump)
{
	std::lock_guard Lock(Mutex);
	return FindOrAdd_Locked(Key, bBump);
}

void FVoxelPCGTracker::TrackComponent(
	const TSharedRef<FVoxelDependencyCollector>& DependencyCollector,
	const TSharedRef<FVoxelInvalidationQueue>& InvalidationQueue,
	const UPCGComponent& Component,
	const uint64 SettingsUID,
	const FName Name)
{
	const FVoxelPCGTrackerKey Key{FVoxelObjectPtr(&Component), SettingsUID, Name};
	// Outside the lock: a change recorded by the queue calls OnInvalidated at once.
	const TSharedRef<FVoxelDependencyTracker> Tracker = DependencyCollector->Finalize(&InvalidationQueue.Get(), [this, Key](const FVoxelInvalidationToken&)
	{
		OnInvalidated(Key);
	});

	TSharedPtr<FVoxelDependencyTracker> Previous;
	{
		std::lock_guard Lock(Mutex);
		// Tracking again does not bump, so the counter changes through invalidation and not
		// through regeneration itself.
		FindOrAdd_Locked(Key, false);
		FVoxelPCGTrackerEntry& Entry = Entries.FindChecked(Key);
		Previous = MoveTemp(Entry.Tracker);
		Entry.Tracker = Tracker;
	}
	// Released unlocked: the old tracker no longer calls back.
	Previous.Reset();
}

void FVoxelPCGTracker::AddPending(const FVoxelPCGTrackerKey& Key)
{
	if (GVoxelPCGDebugInvalidations.load())
	{
		UE_LOG(LogVoxel, Log, TEXT("PCG invalidation: %s %s"), *Key.Component.GetReadableName(), *Key.Name.ToString());
	}
	std::lock_guard Lock(Mutex);
	PendingKeys.Add(Key);
}

// May be called from any thread. The key is captured by value because the hop to the game thread
// outlives the call.
void FVoxelPCGTracker::OnInvalidated(const FVoxelPCGTrackerKey& Key)
{
	if (IsInGameThread())
	{
		AddPending(Key);
		return;
	}
	Dized::AsyncTask(EVoxelTaskThread::GameThread, [this, Key]
	{
		AddPending(Key);
	});
}

void FVoxelPCGTracker::Tick()
{
	TArray<FVoxelPCGTrackerKey> Ready;
	{
		std::lock_guard Lock(Mutex);
		// A copy, because the loop below removes from PendingKeys.
		TArray<FVoxelPCGTrackerKey> Keys;
		for (const FVoxelPCGTrackerKey& Key : PendingKeys)
		{
			Keys.Add(Key);
		}
		for (const FVoxelPCGTrackerKey& Key : Keys)
		{
			// Keys of destroyed components are dropped. Those still generating stay pending and
			// are tried again on a later tick.
			const UPCGComponent* Component = Cast<UPCGComponent>(Key.Component.Resolve());
			if (!Component)
			{
				PendingKeys.Remove(Key);
			}
			else if (Component->CurrentGenerationTask == InvalidPCGTaskId)
			{
				Ready.Add(Key);
				PendingKeys.Remove(Key);
			}
		}
		// Bumped before the refresh, so a generation it starts already finds the new counter.
		for (const FVoxelPCGTrackerKey& Key : Ready)
		{
			FindOrAdd_Locked(Key, true);
		}
	}

	for (const FVoxelPCGTrackerKey& Key : Ready)
	{
		UPCGComponent* Component = Cast<UPCGComponent>(Key.Component.Resolve());
		// The key has left the pending set by now, so a refresh skipped while regeneration is
		// disabled is not made up later; its counter has still moved.
		if (!Component ||
			GVoxelPCGDisableRegen.load() ||
			Component->GenerationTrigger != EPCGComponentGenerationTrigger::GenerateAtRuntime)
		{
			continue;
		}
		if (UPCGSubsystem* Subsystem = UPCGSubsystem::GetInstance(Component->GetWorld()))
		{
			Subsystem->RefreshRuntimeGenComponent(Component, EPCGChangeType::None);
		}
	}

	const double Time = FPlatformTime::Seconds();
	// Declared outside the locked block so that the trackers are destroyed after Mutex is
	// released.
	TArray<TSharedPtr<FVoxelDependencyTracker>> Released;
	{
		std::lock_guard Lock(Mutex);
		if (Time - LastSweepTime < SweepInterval)
		{
			return;
		}
		LastSweepTime = Time;
		// Collected first, since entries cannot be removed while the map is being iterated.
		TArray<FVoxelPCGTrackerKey> Stale;
		for (const auto& It : Entries)
		{
			if (!It.Key.Component.Resolve())
			{
				Stale.Add(It.Key);
			}
		}
		for (const FVoxelPCGTrackerKey& Key : Stale)
		{
			FVoxelPCGTrackerEntry Entry;
			Entries.RemoveAndCopyValue(Key, Entry);
			Released.Add(MoveTemp(Entry.Tracker));
		}
	}
}

int32 FVoxelPCGTracker::NumEntries() const
{
	std::lock_guard Lock(Mutex);
	return Entries.Num();
}

int32 FVoxelPCGTracker::NumPendingKeys() const
{
	std::lock_guard Lock(Mutex);
	return PendingKeys.Num();
}

// An entry can exist without a tracker, when FindOrAdd or a bump created it.
bool FVoxelPCGTracker::HasTracker(const FVoxelPCGTrackerKey& Key) const
{
	std::lock_guard Lock(Mutex);
	const FVoxelPCGTrackerEntry* Entry = Entries.Find(Key);
	return Entry && Entry->Tracker;
}

void FVoxelPCGTracker::Reset()
{
	// Outlives the lock, so the old trackers are destroyed unlocked. The global counter is not
	// reset, and a key added again gets a fresh value.
	TVoxelHashMap<FVoxelPCGTrackerKey, FVoxelPCGTrackerEntry> Old;
	{
		std::lock_guard Lock(Mutex);
		Old = MoveTemp(Entries);
		PendingKeys.Reset();
	}
}
