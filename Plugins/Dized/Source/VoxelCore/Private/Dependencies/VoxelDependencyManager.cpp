/*
 * Keeps the slot tables that link dependencies to the trackers watching them, with one bit per
 * tracker slot in a dependency's pages. AllocateTracker gives a tracker its slot and makes sure
 * the existing dependencies have a page for it; RegisterTracker then sets the bits, and
 * UnregisterTracker clears them on invalidation or destruction. Pages grow under the bits write
 * lock, while bit updates share the read lock and change words atomically. Ids carry a serial
 * number beside the index, so an id that outlives its dependency is not mistaken for the slot's
 * next user.
 */
#include "Dependencies/VoxelDependencyManager.h"

#include "HAL/IConsoleManager.h"
#include "HAL/UnrealMemory.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Startup/VoxelCoreGlobals.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace
{
	// Starts at 1000: the first dependency takes 1001.
	std::atomic<int32> GVoxelDependencySerialNumber{1000};

	FAutoConsoleCommand CmdVoxelDumpDependencies(
		TEXT("voxel.DumpDependencies"),
		TEXT("Dump all depedencies, more effective if voxel.TrackAllPromisesCallstacks is true"),
		FConsoleCommandDelegate::CreateLambda([]
		{
			UE_LOG(LogVoxel, Log, TEXT("%s"), *FVoxelDependencyManager::Get().Dump());
		}));
}

FVoxelDependencyManager& FVoxelDependencyManager::Get()
{
	// Never destroyed: trackers and dependencies may be released during static destruction.
	static FVoxelDependencyManager* Manager = new FVoxelDependencyManager();
	return *Manager;
}

// Adds pages up to NumPages and removes none. A page is 512 words, 4096 bytes, for 32768 tracker
// slots, and must start at zero because a set bit stands for a registered tracker.
void FVoxelDependencyManager::GrowTrackerBits(FVoxelDependency& Dependency, const int32 NumPages)
{
	FVoxelScopeWriteLock Lock(Dependency.TrackerBitsLock);
	if (Dependency.TrackerBits.Num() >= NumPages)
	{
		return;
	}
	Dependency.TrackerBits.Reserve(NumPages);
	while (Dependency.TrackerBits.Num() < NumPages)
	{
		uint64* Page = static_cast<uint64*>(FMemory::Malloc(WordsPerPage * sizeof(uint64), 64));
		std::memset(Page, 0, WordsPerPage * sizeof(uint64));
		Dependency.TrackerBits.Add(Page);
	}
}

TSharedRef<FVoxelDependency> FVoxelDependencyManager::CreateDependency(const FString& Name)
{
	FVoxelDependency* Dependency;
	{
		// The tracker high-water mark must not move while the new dependency gets its pages.
		FVoxelScopeReadLock TrackersReadLock(TrackersLock.Lock);
		FVoxelScopeWriteLock DependenciesWriteLock(DependenciesLock.Lock);

		const int32 Index = Dependencies.Emplace();
		Dependency = &Dependencies[Index];
		Dependency->Name = Name;
		Dependency->Index = Index;
		// A reused index gets a fresh serial, which is what tells old ids from new ones.
		Dependency->SerialNumber = ++GVoxelDependencySerialNumber;
		GrowTrackerBits(*Dependency, NumPagesFor(Trackers.GetMaxIndex()));
	}

	// The object lives inside the sparse array, so the deleter frees its slot instead of deleting
	// the pointer.
	const TSharedRef<FVoxelDependency> Result(Dependency, [](FVoxelDependency* Object)
	{
		Get().FreeDependency(Object);
	});
	if (!Dependency->WeakSelf.Pin().IsValid())
	{
		Dependency->WeakSelf = Result;
	}
	return Result;
}

void FVoxelDependencyManager::FreeDependency(FVoxelDependency* Dependency)
{
	// Trackers that still name this dependency are left alone: unregistration recognises the
	// stale id by the occupancy and serial checks.
	FVoxelScopeWriteLock DependenciesWriteLock(DependenciesLock.Lock);
	Dependencies.RemoveAt(Dependency->Index);
}

FVoxelDependency::~FVoxelDependency()
{
	for (uint64* Page : TrackerBits)
	{
		FMemory::Free(Page);
	}
}

TSharedRef<FVoxelDependency> FVoxelDependency::Create(const FString& Name)
{
	return FVoxelDependencyManager::Get().CreateDependency(Name);
}

int32 FVoxelDependency::NumTrackerPages() const
{
	FVoxelScopeReadLock Lock(const_cast<FVoxelRWSpinLock&>(TrackerBitsLock));
	return TrackerBits.Num();
}

FVoxelDependencyTracker* FVoxelDependencyManager::AllocateTracker()
{
	FVoxelDependencyTracker* Tracker = new FVoxelDependencyTracker();

	FVoxelScopeWriteLock TrackersWriteLock(TrackersLock.Lock);
	const int32 OldMaxIndex = Trackers.GetMaxIndex();
	const int32 Index = Trackers.Add(Tracker);
	// Pages are needed only when the high-water mark crosses a page edge: slot 32767 still fits
	// the first page, while slot 32768 gives NumPagesFor(32769) = 2. TrackersLock stays held for
	// writing, so no dependency can be created meanwhile with the old page count.
	if (Index >= OldMaxIndex && NumPagesFor(Index + 1) != NumPagesFor(OldMaxIndex))
	{
		const int32 NumPages = NumPagesFor(Index + 1);
		FVoxelScopeReadLock DependenciesReadLock(DependenciesLock.Lock);
		Dependencies.ForEach([&](FVoxelDependency& Dependency)
		{
			GrowTrackerBits(Dependency, NumPages);
		});
	}
	Tracker->TrackerIndex = Index;
	return Tracker;
}

namespace
{
	// Changes one tracker's bit: slot 40005 is page 1, word 625 % 512 = 113, bit 5. The read lock
	// only keeps the page array from growing meanwhile; 64 trackers share a word, so the change
	// itself has to be atomic.
	template <typename FUpdateWord>
	void UpdateTrackerBit(FVoxelDependency& Dependency, FVoxelRWSpinLock& BitsLock, TArray<uint64*>& Pages, const int32 TrackerIndex, FUpdateWord&& UpdateWord)
	{
		FVoxelScopeReadLock Lock(BitsLock);
		const int32 PageIndex = TrackerIndex / FVoxelDependencyManager::TrackersPerPage;
		if (!ensureMsgf(PageIndex < Pages.Num(), TEXT("Dependency %s has no bit page for tracker %d"), *Dependency.GetName(), TrackerIndex))
		{
			return;
		}
		uint64& Word = Pages[PageIndex][(TrackerIndex / 64) % FVoxelDependencyManager::WordsPerPage];
		UpdateWord(std::atomic_ref<uint64>(Word), uint64(1) << (TrackerIndex % 64));
	}
}

void FVoxelDependencyManager::RegisterTracker(FVoxelDependencyTracker& Tracker)
{
	// Raised before the first bit, because a visible bit lets another thread invalidate the
	// tracker, and UnregisterTracker does nothing while this is false.
	Tracker.bIsRegistered.store(true);

	// The collector keeps every named dependency alive here, so the ids are trusted.
	FVoxelScopeReadLock DependenciesReadLock(DependenciesLock.Lock);
	// An id can appear twice, whole and bounded; setting its bit again changes nothing.
	for (const FVoxelDependencyId Id : Tracker.AllDependencyIds)
	{
		FVoxelDependency& Dependency = Dependencies[Id.Index];
		UpdateTrackerBit(Dependency, Dependency.TrackerBitsLock, Dependency.TrackerBits, Tracker.TrackerIndex, [](std::atomic_ref<uint64> Word, const uint64 Bit)
		{
			Word.fetch_or(Bit);
		});
	}
}

void FVoxelDependencyManager::UnregisterTracker(FVoxelDependencyTracker& Tracker)
{
	// The exchange lets one caller through, so destroying an already invalidated tracker skips the
	// walk.
	if (!Tracker.bIsRegistered.exchange(false))
	{
		return;
	}

	FVoxelScopeReadLock DependenciesReadLock(DependenciesLock.Lock);
	for (const FVoxelDependencyId Id : Tracker.AllDependencyIds)
	{
		// A dead or reused slot: the bit went with the old dependency.
		if (!Dependencies.IsAllocated(Id.Index) || Dependencies[Id.Index].SerialNumber != Id.SerialNumber)
		{
			continue;
		}
		FVoxelDependency& Dependency = Dependencies[Id.Index];
		UpdateTrackerBit(Dependency, Dependency.TrackerBitsLock, Dependency.TrackerBits, Tracker.TrackerIndex, [](std::atomic_ref<uint64> Word, const uint64 Bit)
		{
			Word.fetch_and(~Bit);
		});
	}
}

// The bits go first: once the slot is free a new tracker may take it, and would inherit any bit
// left set. Taking the write lock also waits for threads that are reading the table under
// TrackersLock.
void FVoxelDependencyManager::DestroyTracker(FVoxelDependencyTracker* Tracker)
{
	UnregisterTracker(*Tracker);
	{
		FVoxelScopeWriteLock TrackersWriteLock(TrackersLock.Lock);
		Trackers.RemoveAt(Tracker->TrackerIndex);
	}
	delete Tracker;
}

// Returns the callback instead of running it, so the caller decides when it runs and under which
// locks. Later callers get an empty one and must test it before calling.
FVoxelOnInvalidated FVoxelDependencyManager::InvalidateTracker(FVoxelDependencyTracker& Tracker)
{
	if (Tracker.bIsInvalidated.exchange(true))
	{
		return {};
	}
	UnregisterTracker(Tracker);
	return MoveTemp(Tracker.OnInvalidated);
}

int32 FVoxelDependencyManager::RegisterQueue(FVoxelInvalidationQueue* Queue)
{
	FVoxelScopeWriteLock QueuesWriteLock(QueuesLock.Lock);
	NumQueues++;
	int32 Index;
	// Free slots form a last-in, first-out list ended by -1: freeing 2 and then 5 makes 5 point at
	// 2, and the next two queues get 5, then 2.
	if (FirstFreeQueue != -1)
	{
		Index = FirstFreeQueue;
		FirstFreeQueue = Queues[Index].NextFree;
	}
	else
	{
		Index = Queues.Emplace();
		QueueUsed.Add(false);
	}
	QueueUsed[Index] = true;
	Queues[Index] = FQueueSlot{Queue, -1};
	return Index;
}

void FVoxelDependencyManager::UnregisterQueue(const int32 QueueIndex)
{
	FVoxelScopeWriteLock QueuesWriteLock(QueuesLock.Lock);
	NumQueues--;
	QueueUsed[QueueIndex] = false;
	Queues[QueueIndex] = FQueueSlot{nullptr, FirstFreeQueue};
	FirstFreeQueue = QueueIndex;
}

int32 FVoxelDependencyManager::NumDependencies() const
{
	FVoxelScopeReadLock Lock(const_cast<FVoxelRWSpinLock&>(DependenciesLock.Lock));
	return Dependencies.Num();
}

int32 FVoxelDependencyManager::NumTrackers() const
{
	FVoxelScopeReadLock Lock(const_cast<FVoxelRWSpinLock&>(TrackersLock.Lock));
	return Trackers.Num();
}

FString FVoxelDependencyManager::Dump()
{
	TArray<TPair<FName, int32>> DependencyCounts;
	TArray<TPair<FName, int32>> TrackerCounts;
	// FName compares without regard to case, so names that differ only in case share one count.
	const auto Count = [](TArray<TPair<FName, int32>>& Counts, const FName Name)
	{
		for (TPair<FName, int32>& Pair : Counts)
		{
			if (Pair.Key == Name)
			{
				Pair.Value++;
				return;
			}
		}
		Counts.Add({Name, 1});
	};
	{
		FVoxelScopeReadLock TrackersReadLock(TrackersLock.Lock);
		FVoxelScopeReadLock DependenciesReadLock(DependenciesLock.Lock);
		Dependencies.ForEach([&](const FVoxelDependency& Dependency)
		{
			Count(DependencyCounts, FName(*Dependency.GetName()));
		});
		Trackers.ForEach([&](const FVoxelDependencyTracker* Tracker)
		{
			Count(TrackerCounts, Tracker->GetName());
		});
	}

	FString Result;
	for (TArray<TPair<FName, int32>>* Counts : {&DependencyCounts, &TrackerCounts})
	{
		// Highest count first; the stable sort keeps equal counts in the order they were first
		// counted, so counts 1, 3, 1 print as second, first, third.
		std::stable_sort(Counts->GetData(), Counts->GetData() + Counts->Num(), [](const TPair<FName, int32>& A, const TPair<FName, int32>& B)
		{
			return A.Value > B.Value;
		});
		Result += Counts == &DependencyCounts ? TEXT("Dependencies:\n") : TEXT("Trackers:\n");
		for (const TPair<FName, int32>& Pair : *Counts)
		{
			Result += FString::Printf(TEXT("    %d x %s\n"), Pair.Value, *Pair.Key.ToString());
		}
	}
	return Result;
}
