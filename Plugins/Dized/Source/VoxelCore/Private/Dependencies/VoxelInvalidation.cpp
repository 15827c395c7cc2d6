/*
 * Carries a change of an FVoxelDependency to whatever was built from it. The entry points differ
 * in the tests they hand to Run, which first records the change in the queues in use, then finds
 * the trackers registered on the dependency, keeps those the change overlaps and invalidates them
 * under the tracker lock. The callbacks this yields run afterwards, with the queue and tracker
 * locks released. Changes made by those callbacks do not run at once: they collect in a
 * thread-local scope, merged per dependency, and are replayed when the last callback has returned.
 */
#include "CoreGlobals.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Containers/VoxelHashMap.h"
#include "Dependencies/VoxelDependencyManager.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Dependencies/VoxelInvalidationStats.h"
#include "Trees/VoxelAABBTree.h"
#include "Trees/VoxelAABBTree2D.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelParallelFor.h"

#include <atomic>

FVoxelOnPreCreateInvalidationQueue FVoxelInvalidationQueue::OnPreCreate;

namespace
{
	std::atomic<bool> GVoxelLogInvalidations{false};
	FAutoConsoleVariableRef CVarVoxelLogInvalidations(
		TEXT("voxel.LogInvalidations"),
		GVoxelLogInvalidations,
		TEXT("Log whenever an invalidation happen. Useful to track what's causing the voxel terrain to refresh."));

	std::atomic<int64> GNumParallelInvalidationFilters{0};

	// Above this many candidates, and on the game thread only, the overlap tests run in parallel.
	constexpr int32 MaxSerialCandidates = 512;

	using FPredicate = TVoxelUniqueFunction<bool(const FVoxelDependencyTracker&)>;

	template <typename T>
	struct TRecordedChanges
	{
		// Weak, so that a recorded change does not keep its dependency alive; one that is gone by
		// the time of the replay is skipped.
		TWeakPtr<FVoxelDependency> Dependency;
		TVoxelChunkedArray<T> Boxes;
	};

	// The changes made by the callbacks of the invalidation running on this thread, replayed when
	// all its callbacks have returned.
	struct FVoxelInvalidationScope
	{
		TVoxelHashMap<const FVoxelDependency*, TRecordedChanges<FVoxelBox>> Boxes3D;
		TVoxelHashMap<const FVoxelDependency*, TRecordedChanges<FVoxelBox2D>> Boxes2D;
		TVoxelHashMap<const FVoxelDependency*, TWeakPtr<FVoxelDependency>> Dependencies;

		template <typename T>
		static TRecordedChanges<T>& FindOrAdd(TVoxelHashMap<const FVoxelDependency*, TRecordedChanges<T>>& Map, const FVoxelDependency& Dependency)
		{
			// A new entry has an empty weak pointer, which fails the address test just as an
			// expired one does, so both take the same branch.
			TRecordedChanges<T>& Changes = Map.FindOrAdd(&Dependency);
			// Keyed by address: a dependency freed and another made at its place start afresh.
			if (Changes.Dependency.Pin().Get() != &Dependency)
			{
				Changes.Dependency = Dependency.AsWeak();
				Changes.Boxes.Reset();
			}
			return Changes;
		}
	};

	// Non-null only while Run calls callbacks on this thread. It is per thread, so an invalidation
	// made from another thread meanwhile is not recorded here.
	thread_local FVoxelInvalidationScope* GVoxelInvalidationScope = nullptr;

	bool IsValidChange(const FVoxelBox& Box)
	{
		return Box.IsFinite() && Box.IsValid() && !Box.IsZero();
	}
}

int64 Voxel::Private::GetNumParallelInvalidationFilters()
{
	return GNumParallelInvalidationFilters.load();
}

// The steps every entry point shares; only the queue predicate and the overlap test differ.
class FVoxelInvalidation
{
public:
	template <typename FMakePredicate, typename FOverlap>
	static void Run(FVoxelDependency& Dependency, const TCHAR* Kind, FMakePredicate&& MakePredicate, FOverlap&& Overlap)
	{
		FVoxelDependencyManager& Manager = FVoxelDependencyManager::Get();
		const TSharedRef<const FVoxelInvalidationToken> Token = MakeShared<const FVoxelInvalidationToken>();

		// Every live queue records the change, also when it misses every tracker.
		{
			FVoxelScopeReadLock QueuesReadLock(Manager.QueuesLock.Lock);
			for (int32 Index = 0; Index < Manager.Queues.Num(); Index++)
			{
				if (!Manager.QueueUsed[Index])
				{
					continue;
				}
				FVoxelInvalidationQueue& Queue = *Manager.Queues[Index].Queue;
				FVoxelScopeWriteLock QueueWriteLock(Queue.Lock);
				// MakePredicate runs once per queue, so each entry owns a predicate with its own
				// captures and can outlive this call.
				Queue.Entries.Add(FVoxelInvalidationQueue::FEntry{MakePredicate(), Token});
			}
		}

		const bool bLog = GVoxelLogInvalidations.load(std::memory_order_relaxed);
		const double StartTime = bLog ? FPlatformTime::Seconds() : 0.;
		TVoxelHashMap<FName, TPair<int32, int32>> LogCounts;

		TArray<FVoxelOnInvalidated> Callbacks;
		{
			FVoxelScopeReadLock TrackersReadLock(Manager.TrackersLock.Lock);

			TArray<int32> Candidates;
			{
				FVoxelScopeReadLock BitsReadLock(Dependency.TrackerBitsLock);
				for (int32 PageIndex = 0; PageIndex < Dependency.TrackerBits.Num(); PageIndex++)
				{
					const uint64* Page = Dependency.TrackerBits[PageIndex];
					for (int32 WordIndex = 0; WordIndex < FVoxelDependencyManager::WordsPerPage; WordIndex++)
					{
						// The atomic load allows for other threads changing bits during the scan;
						// the loop below works on the copy in Word.
						uint64 Word = std::atomic_ref<const uint64>(Page[WordIndex]).load(std::memory_order_relaxed);
						while (Word)
						{
							const int32 Bit = int32(FMath::CountTrailingZeros64(Word));
							// Clears the lowest set bit. With 0b101000 in word 2 of page 0, the
							// loop yields bits 3 and 5, that is slots 2 * 64 + 3 = 131 and 133.
							Word &= Word - 1;
							Candidates.Add(PageIndex * FVoxelDependencyManager::TrackersPerPage + WordIndex * 64 + Bit);
						}
					}
				}
			}

			const auto GetTracker = [&](const int32 Slot) -> const FVoxelDependencyTracker*
			{
				return Manager.Trackers.IsAllocated(Slot) ? Manager.Trackers[Slot] : nullptr;
			};

			if (bLog)
			{
				for (const int32 Slot : Candidates)
				{
					if (const FVoxelDependencyTracker* Tracker = GetTracker(Slot))
					{
						LogCounts.FindOrAdd(Tracker->GetName()).Key++;
					}
				}
			}

			TArray<int32> Survivors;
			if (Candidates.Num() > MaxSerialCandidates && IsInGameThread())
			{
				GNumParallelInvalidationFilters++;
				FVoxelSpinLock SurvivorsLock;
				Dized::ParallelFor(Candidates.Num(), [&](const int64 Start, const int64 End)
				{
					// Each range collects into its own array, so the spin lock is taken once per
					// range and not once per survivor. Ranges append in the order they finish, so
					// the callback order need not follow the slots.
					TArray<int32> Local;
					for (int64 Index = Start; Index < End; Index++)
					{
						const FVoxelDependencyTracker* Tracker = GetTracker(Candidates[Index]);
						if (Tracker && Overlap(*Tracker))
						{
							Local.Add(Candidates[Index]);
						}
					}
					FVoxelScopeLock Lock(SurvivorsLock);
					Survivors.Append(Local.GetData(), Local.Num());
				});
			}
			else
			{
				for (const int32 Slot : Candidates)
				{
					const FVoxelDependencyTracker* Tracker = GetTracker(Slot);
					if (Tracker && Overlap(*Tracker))
					{
						Survivors.Add(Slot);
					}
				}
			}

			for (const int32 Slot : Survivors)
			{
				FVoxelDependencyTracker& Tracker = *Manager.Trackers[Slot];
				if (FVoxelOnInvalidated Callback = Manager.InvalidateTracker(Tracker))
				{
					Callbacks.Add(MoveTemp(Callback));
				}
				if (bLog)
				{
					LogCounts.FindOrAdd(Tracker.GetName()).Value++;
				}
			}
		}

		if (bLog)
		{
			FString Counts;
			for (const auto& It : LogCounts)
			{
				// Survivors come before candidates: 2/5 means that two of five candidate trackers
				// of that name were hit.
				Counts += FString::Printf(TEXT(" %s: %d/%d"), *It.Key.ToString(), It.Value.Value, It.Value.Key);
			}
			UE_LOG(LogVoxel, Log, TEXT("%s %s: %d callbacks in %.3fms; invalidated/candidates per tracker:%s"),
				Kind, *Dependency.GetName(), Callbacks.Num(), (FPlatformTime::Seconds() - StartTime) * 1000., *Counts);
		}

		FVoxelInvalidationScope Scope;
		// Run cannot be nested inside a callback, because the entry points record and return while
		// a scope is set.
		check(!GVoxelInvalidationScope);
		GVoxelInvalidationScope = &Scope;
		for (const FVoxelOnInvalidated& Callback : Callbacks)
		{
			Callback(*Token);
		}
		// Must be cleared before the replay: otherwise the calls below would record into the very
		// maps being iterated, and nothing would run. The pointer also must not outlive Scope,
		// which is on the stack.
		GVoxelInvalidationScope = nullptr;

		// Each replay goes through Run with a scope of its own, so changes made by its callbacks
		// are handled inside that call and these maps stay as they are. Five boxes recorded for
		// one dependency become one tree and one entry per queue.
		for (auto& It : Scope.Boxes3D)
		{
			if (const TSharedPtr<FVoxelDependency> Pinned = It.Value.Dependency.Pin())
			{
				Pinned->InvalidateBoxes(FVoxelAABBTree::CreateFromBoxes(It.Value.Boxes));
			}
		}
		for (auto& It : Scope.Boxes2D)
		{
			if (const TSharedPtr<FVoxelDependency> Pinned = It.Value.Dependency.Pin())
			{
				Pinned->InvalidateBoxes2D(FVoxelAABBTree2D::CreateFromBoxes(It.Value.Boxes));
			}
		}
		for (auto& It : Scope.Dependencies)
		{
			if (const TSharedPtr<FVoxelDependency> Pinned = It.Value.Pin())
			{
				Pinned->Invalidate();
			}
		}
	}

	// A tracker registered on the dependency without a region of the tested dimension counts as
	// overlapping: skipping it would leave results built from stale data.
	static bool Overlaps3D(const FVoxelDependencyTracker& Tracker, const FVoxelDependencyId Id, const FVoxelFloatBox& Box)
	{
		const FVoxelFloatBox* Bounds = Tracker.FindBounds3D(Id);
		return !Bounds || Bounds->Intersects(Box);
	}

	static bool Overlaps3D(const FVoxelDependencyTracker& Tracker, const FVoxelDependencyId Id, const FVoxelAABBTree& Tree)
	{
		const FVoxelFloatBox* Bounds = Tracker.FindBounds3D(Id);
		return !Bounds || (Bounds->Intersects(Tree.GetBounds()) && Tree.AnyIntersection(*Bounds));
	}

	static bool Overlaps2D(const FVoxelDependencyTracker& Tracker, const FVoxelDependencyId Id, const FVoxelAABBTree2D& Tree)
	{
		const FVoxelBox2D* Bounds = Tracker.FindBounds2D(Id);
		return !Bounds || (Bounds->Intersects(Tree.GetBounds()) && Tree.AnyIntersection(*Bounds));
	}
};

void FVoxelDependency::Invalidate()
{
	if (FVoxelInvalidationScope* Scope = GVoxelInvalidationScope)
	{
		// Repeated calls for one dependency share an entry and lead to a single replay. The weak
		// pointer is written each time, which also replaces one left by a freed dependency at the
		// same address.
		TWeakPtr<FVoxelDependency>& Recorded = Scope->Dependencies.FindOrAdd(this);
		Recorded = AsWeak();
		return;
	}

	const FVoxelDependencyId Id = GetId();
	FVoxelInvalidation::Run(*this, TEXT("Invalidate"),
		[&]() -> TVoxelUniqueFunction<bool(const FVoxelDependencyTracker&)>
		{
			// Self is not read; it keeps the dependency alive as long as a queue holds the entry.
			return [Self = AsShared(), Id](const FVoxelDependencyTracker& Tracker)
			{
				return Tracker.HasDependency(Id);
			};
		},
		[](const FVoxelDependencyTracker&)
		{
			return true;
		});
}

void FVoxelDependency::InvalidateBox(const FVoxelBox& Box)
{
	// Tested before the scope is looked at, so a rejected box is neither recorded nor queued.
	if (!IsValidChange(Box))
	{
		return;
	}
	if (FVoxelInvalidationScope* Scope = GVoxelInvalidationScope)
	{
		FVoxelInvalidationScope::FindOrAdd(Scope->Boxes3D, *this).Boxes.Add(Box);
		return;
	}

	const FVoxelDependencyId Id = GetId();
	const FVoxelFloatBox FloatBox = FVoxelFloatBox::FromDouble(Box);
	FVoxelInvalidation::Run(*this, TEXT("InvalidateBox"),
		[&]() -> TVoxelUniqueFunction<bool(const FVoxelDependencyTracker&)>
		{
			// Captured by value, since the entry outlives this call; the overlap test below is
			// used only during Run and can capture by reference.
			return [Self = AsShared(), Id, FloatBox](const FVoxelDependencyTracker& Tracker)
			{
				// HasDependency is needed here because Overlaps3D returns true for a tracker
				// without bounds for Id, so alone it would match unrelated trackers.
				return Tracker.HasDependency(Id) && FVoxelInvalidation::Overlaps3D(Tracker, Id, FloatBox);
			};
		},
		[&](const FVoxelDependencyTracker& Tracker)
		{
			return FVoxelInvalidation::Overlaps3D(Tracker, Id, FloatBox);
		});
}

void FVoxelDependency::InvalidateBoxes(const TSharedRef<const FVoxelAABBTree>& Tree)
{
	if (Tree->NumElements() == 0)
	{
		return;
	}
	if (Tree->NumElements() == 1)
	{
		// A single box needs no tree search, and on this path it also passes through the
		// IsValidChange test.
		InvalidateBox(Tree->GetElementBounds()[0].ToDouble());
		return;
	}
	if (FVoxelInvalidationScope* Scope = GVoxelInvalidationScope)
	{
		TRecordedChanges<FVoxelBox>& Changes = FVoxelInvalidationScope::FindOrAdd(Scope->Boxes3D, *this);
		for (const FVoxelFloatBox& Element : Tree->GetElementBounds())
		{
			Changes.Boxes.Add(Element.ToDouble());
		}
		return;
	}

	const FVoxelDependencyId Id = GetId();
	FVoxelInvalidation::Run(*this, TEXT("InvalidateBoxes"),
		[&]() -> TVoxelUniqueFunction<bool(const FVoxelDependencyTracker&)>
		{
			// Holding the shared Tree keeps it alive for as long as the entry exists.
			return [Self = AsShared(), Id, Tree](const FVoxelDependencyTracker& Tracker)
			{
				return Tracker.HasDependency(Id) && FVoxelInvalidation::Overlaps3D(Tracker, Id, *Tree);
			};
		},
		[&](const FVoxelDependencyTracker& Tracker)
		{
			return FVoxelInvalidation::Overlaps3D(Tracker, Id, *Tree);
		});
}

void FVoxelDependency::InvalidateBoxes2D(const TSharedRef<const FVoxelAABBTree2D>& Tree)
{
	if (Tree->IsEmpty())
	{
		return;
	}
	if (FVoxelInvalidationScope* Scope = GVoxelInvalidationScope)
	{
		TRecordedChanges<FVoxelBox2D>& Changes = FVoxelInvalidationScope::FindOrAdd(Scope->Boxes2D, *this);
		for (const FVoxelAABBTree2D::FLeaf& Leaf : Tree->GetLeaves())
		{
			for (const FVoxelAABBTree2D::FElement& Element : Leaf.Elements)
			{
				Changes.Boxes.Add(Element.Bounds);
			}
		}
		return;
	}

	const FVoxelDependencyId Id = GetId();
	FVoxelInvalidation::Run(*this, TEXT("InvalidateBoxes2D"),
		[&]() -> TVoxelUniqueFunction<bool(const FVoxelDependencyTracker&)>
		{
			return [Self = AsShared(), Id, Tree](const FVoxelDependencyTracker& Tracker)
			{
				return Tracker.HasDependency(Id) && FVoxelInvalidation::Overlaps2D(Tracker, Id, *Tree);
			};
		},
		[&](const FVoxelDependencyTracker& Tracker)
		{
			return FVoxelInvalidation::Overlaps2D(Tracker, Id, *Tree);
		});
}

TSharedRef<FVoxelInvalidationQueue> FVoxelInvalidationQueue::Create()
{
	// Broadcast before the queue is registered, so a change made by a handler during this call is
	// not recorded in the new queue.
	OnPreCreate.Broadcast();

	FVoxelInvalidationQueue* Queue = new FVoxelInvalidationQueue();
	Queue->QueueIndex = FVoxelDependencyManager::Get().RegisterQueue(Queue);
	// The deleter unregisters first, because Run reaches queues through the raw pointers the
	// manager holds.
	return TSharedRef<FVoxelInvalidationQueue>(Queue, [](FVoxelInvalidationQueue* Object)
	{
		FVoxelDependencyManager::Get().UnregisterQueue(Object->QueueIndex);
		delete Object;
	});
}

TSharedPtr<const FVoxelInvalidationToken> FVoxelInvalidationQueue::FindMatch(const FVoxelDependencyTracker& Tracker) const
{
	FVoxelScopeReadLock ReadLock(Lock);
	// The search is linear in the number of entries and stops at the first whose predicate accepts
	// Tracker; null means that none did.
	for (const FEntry& Entry : Entries)
	{
		if (Entry.Predicate(Tracker))
		{
			return MakeShared<const FVoxelInvalidationToken>();
		}
	}
	return nullptr;
}

int32 FVoxelInvalidationQueue::NumEntries() const
{
	FVoxelScopeReadLock ReadLock(Lock);
	return Entries.Num();
}
