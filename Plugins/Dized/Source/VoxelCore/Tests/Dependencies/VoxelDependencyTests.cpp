/*
 * Checks how a dependency, the trackers that read it and the invalidation queues behave together.
 * A test records what it reads in a collector, Finalize turns that into a tracker with a callback,
 * and invalidating the dependency then runs the callbacks of the trackers it matches. A queue made
 * before a change lets a tracker finalized after it still see that change. Dependencies and
 * trackers live in process-wide slots, so the order in which objects are created and released
 * decides which slots they get, and some expectations depend on that.
 */
#include "HAL/IConsoleManager.h"
#include "Serialization/MemoryWriter.h"
#include "TestSkips.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyManager.h"
#include "Dependencies/VoxelInvalidationQueue.h"
#include "Dependencies/VoxelInvalidationStats.h"
#include "Trees/VoxelAABBTree.h"
#include "Trees/VoxelAABBTree2D.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

#include <gtest/gtest.h>

#include <limits>
#include <thread>

namespace
{
	// Made during static initialisation, before anything else in the process creates a dependency.
	const int32 GFirstSerialNumber = FVoxelDependency::Create(TEXT("First"))->GetId().SerialNumber;

	FVoxelBox Box(double MinX, double MinY, double MinZ, double MaxX, double MaxY, double MaxZ)
	{
		return FVoxelBox(FVector(MinX, MinY, MinZ), FVector(MaxX, MaxY, MaxZ));
	}

	// A tracker and the number of times its callback ran.
	struct FTracked
	{
		TSharedPtr<FVoxelDependencyTracker> Tracker;
		// Shared with the callback, so copies of this struct and the callback count in the same
		// integer, and the count can still be read after Tracker is reset.
		TSharedRef<int32> NumCalls = MakeShared<int32>(0);
	};

	// Add fills a fresh collector, which is then finalized with a counting callback. When Queue
	// already holds a matching change, the callback runs inside Finalize, so NumCalls can be 1 by
	// the time this returns.
	template <typename FAdd>
	FTracked Track(FAdd&& Add, FVoxelInvalidationQueue* Queue = nullptr)
	{
		FVoxelDependencyCollector Collector(TEXT("Test"));
		Add(Collector);
		FTracked Result;
		Result.Tracker = Collector.Finalize(Queue, [NumCalls = Result.NumCalls](const FVoxelInvalidationToken&)
		{
			++*NumCalls;
		});
		return Result;
	}

	FTracked TrackBox(const FVoxelDependency& Dependency, const FVoxelBox& Bounds, FVoxelInvalidationQueue* Queue = nullptr)
	{
		return Track([&](FVoxelDependencyCollector& Collector) { Collector.AddDependency(Dependency, Bounds); }, Queue);
	}

	TSharedRef<const FVoxelAABBTree> MakeTree(std::initializer_list<FVoxelBox> Boxes)
	{
		TVoxelChunkedArray<FVoxelBox> Array;
		for (const FVoxelBox& Element : Boxes)
		{
			Array.Add(Element);
		}
		return FVoxelAABBTree::CreateFromBoxes(Array);
	}
}

TEST(VoxelDependency, SerialNumbersStartAt1001AndNeverRepeat)
{
	// The static initialiser above took the first serial number of the process, so this holds
	// whichever tests ran before.
	EXPECT_EQ(GFirstSerialNumber, 1001);

	// The temporary reference is released at the end of this statement, which frees the slot
	// before the next Create. That is why both ids share an index and only the serial number tells
	// them apart.
	const FVoxelDependencyId First = FVoxelDependency::Create(TEXT("A"))->GetId();
	const FVoxelDependencyId Second = FVoxelDependency::Create(TEXT("B"))->GetId();
	EXPECT_EQ(First.Index, Second.Index) << "the released slot is reused";
	EXPECT_EQ(Second.SerialNumber, First.SerialNumber + 1);
	EXPECT_FALSE(First == Second);
}

TEST(VoxelDependency, CollectorMergesRegions)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Merge"));
	const TSharedRef<FVoxelDependency> Other = FVoxelDependency::Create(TEXT("Other"));

	FVoxelDependencyCollector Collector(TEXT("Test"));
	// Reading the same dependency unbounded twice has to leave one id. The 2D read that follows is
	// listed separately among the 2D ids, so this dependency ends up in both lists.
	Collector.AddDependency(*Dependency);
	Collector.AddDependency(*Dependency);
	Collector.AddDependency(*Dependency, FVoxelBox2D(FVector2D(0, 0), FVector2D(1, 1)));
	Collector.AddDependency(*Other, Box(0, 0, 0, 1, 1, 1));
	Collector.AddDependency(*Other, Box(10, 10, 10, 11, 11, 11));

	FVoxelDependencyCollector Merged(TEXT("Merged"));
	// Merged already holds a region for Other when Collector is added, so the regions must be
	// joined: x runs from -5 to 11, and y and z from 0 to 11.
	Merged.AddDependency(*Other, Box(-5, 0, 0, -4, 1, 1));
	Merged.AddDependencies(Collector);

	const TSharedRef<FVoxelDependencyTracker> Tracker = Merged.Finalize(nullptr, {});
	EXPECT_EQ(Tracker->GetIds().Num(), 1);
	EXPECT_EQ(Tracker->GetIds2D().Num(), 1);
	ASSERT_EQ(Tracker->GetIds3D().Num(), 1);
	EXPECT_EQ(Tracker->GetBounds3D()[0], FVoxelFloatBox::FromDouble(Box(-5, 0, 0, 11, 11, 11)));
	EXPECT_EQ(Tracker->GetAllDependencyIds()[0], Dependency->GetId()) << "unbounded ids first";

	// The union covers the gap between the two boxes read.
	FTracked Union = TrackBox(*Other, Box(0, 0, 0, 1, 1, 1));
	{
		FVoxelDependencyCollector Second(TEXT("Test"));
		Second.AddDependency(*Other, Box(0, 0, 0, 1, 1, 1));
		Second.AddDependency(*Other, Box(10, 0, 0, 11, 1, 1));
		Union.Tracker = Second.Finalize(nullptr, [NumCalls = Union.NumCalls](const FVoxelInvalidationToken&) { ++*NumCalls; });
	}
	// x from 5 to 6 touches neither 0 to 1 nor 10 to 11, only the joined range 0 to 11. A hit
	// therefore proves that the union is what is tested.
	Other->InvalidateBox(Box(5, 0, 0, 6, 1, 1));
	EXPECT_EQ(*Union.NumCalls, 1);
}

TEST(VoxelDependency, NullCollectorRecordsNothing)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Null"));
	// Null is a single static object shared by its users, so a read it kept would turn up in
	// unrelated trackers. Unbounded, boxed and merged reads are tried.
	FVoxelDependencyCollector::Null.AddDependency(*Dependency);
	FVoxelDependencyCollector::Null.AddDependency(*Dependency, Box(0, 0, 0, 1, 1, 1));
	FVoxelDependencyCollector Other(TEXT("Other"));
	Other.AddDependency(*Dependency);
	FVoxelDependencyCollector::Null.AddDependencies(Other);
	EXPECT_EQ(FVoxelDependencyCollector::Null.NumDependencies(), 0);

	bool bCalled = false;
	const TSharedRef<FVoxelDependencyTracker> Tracker = FVoxelDependencyCollector::Null.Finalize(nullptr, [&](const FVoxelInvalidationToken&) { bCalled = true; });
	EXPECT_EQ(Tracker->GetAllDependencyIds().Num(), 0);
	Dependency->Invalidate();
	EXPECT_FALSE(bCalled);
}

// Tracker slots are grouped in pages of 32768, and a dependency holds a page for each group in
// use. The test fills the first group exactly, then adds one tracker to cross into the second.
TEST(VoxelDependency, TrackerPagesGrowWithTheTrackerSlots)
{
	FVoxelDependencyManager& Manager = FVoxelDependencyManager::Get();
	if (Manager.Trackers.GetMaxIndex() != 0)
	{
		// Needs a process where no tracker was made yet.
		RunThisTestInAProcessOfItsOwn();
		return;
	}

	const TSharedRef<FVoxelDependency> Early = FVoxelDependency::Create(TEXT("Early"));
	EXPECT_EQ(Early->NumTrackerPages(), 0);

	// Keeps the trackers alive. If they were released, their slots would be reused and the highest
	// index would stop growing, so the loop below would not end.
	TArray<TSharedRef<FVoxelDependencyTracker>> Trackers;
	Trackers.Add(FVoxelDependencyCollector(TEXT("Test")).Finalize(nullptr, {}));
	EXPECT_EQ(Early->NumTrackerPages(), 1);

	while (Manager.Trackers.GetMaxIndex() < 32768)
	{
		Trackers.Add(FVoxelDependencyCollector(TEXT("Test")).Finalize(nullptr, {}));
	}
	EXPECT_EQ(Early->NumTrackerPages(), 1);

	FTracked Last = TrackBox(*Early, Box(0, 0, 0, 1, 1, 1));
	EXPECT_EQ(Last.Tracker->GetTrackerIndex(), 32768);
	EXPECT_EQ(Early->NumTrackerPages(), 2) << "the 32769th slot adds a page to every live dependency";
	EXPECT_EQ(FVoxelDependency::Create(TEXT("Late"))->NumTrackerPages(), 2);

	Early->InvalidateBox(Box(0, 0, 0, 1, 1, 1));
	EXPECT_EQ(*Last.NumCalls, 1) << "a tracker on the second page is found";
}

TEST(VoxelDependency, ReusedSlotsDoNotInheritBits)
{
	const TSharedRef<FVoxelDependency> A = FVoxelDependency::Create(TEXT("A"));
	const TSharedRef<FVoxelDependency> B = FVoxelDependency::Create(TEXT("B"));

	// A tracker slot freed and reused: the old bit must be gone from the old dependency.
	FTracked OnA = Track([&](FVoxelDependencyCollector& Collector) { Collector.AddDependency(*A); });
	const int32 Slot = OnA.Tracker->GetTrackerIndex();
	// Frees the slot. The next tracker has to get the same one, or the check on A below would
	// prove nothing.
	OnA.Tracker.Reset();
	FTracked OnB = Track([&](FVoxelDependencyCollector& Collector) { Collector.AddDependency(*B); });
	EXPECT_EQ(OnB.Tracker->GetTrackerIndex(), Slot);
	A->Invalidate();
	EXPECT_EQ(*OnB.NumCalls, 0);

	// A dependency slot freed and reused while a tracker still names the old one.
	TSharedPtr<FVoxelDependency> Old = FVoxelDependency::Create(TEXT("Old"));
	FTracked Stale = Track([&](FVoxelDependencyCollector& Collector) { Collector.AddDependency(*Old); });
	const int32 OldIndex = Old->GetId().Index;
	// The tracker does not keep its dependency alive, so this frees the dependency slot while
	// Stale still refers to it by id.
	Old.Reset();
	const TSharedRef<FVoxelDependency> New = FVoxelDependency::Create(TEXT("New"));
	ASSERT_EQ(New->GetId().Index, OldIndex);
	FTracked Fresh = Track([&](FVoxelDependencyCollector& Collector) { Collector.AddDependency(*New); });
	// Released only now, when the index it recorded belongs to New. The clean-up must leave New's
	// trackers alone, which Fresh's count then shows.
	Stale.Tracker.Reset();
	New->Invalidate();
	EXPECT_EQ(*Fresh.NumCalls, 1);
	EXPECT_EQ(*Stale.NumCalls, 0);
}

// Each case goes through a registered tracker, a queue and, if the change is valid, a tree with
// that one box. Sharing a face counts as overlap: a change starting at x = 1 hits the tracker that
// ends at 1, one starting at 1.0001 does not.
TEST(VoxelInvalidation, BoxTests)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Boxes"));
	constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
	const struct
	{
		const char* Rule;
		FVoxelBox Change;
		bool bInvalidates;
	} Cases[] = {
		{ "overlapping", Box(0.5, 0.5, 0.5, 2, 2, 2), true },
		{ "touching one face", Box(1, 0, 0, 2, 1, 1), true },
		{ "just apart", Box(1.0001, 0, 0, 2, 1, 1), false },
		{ "infinite reaches every bounded tracker", FVoxelBox::Infinite, true },
		{ "zero box", FVoxelBox(), false },
		{ "inverted", Box(1, 0, 0, 0, 1, 1), false },
		{ "NaN", Box(0, 0, NaN, 1, 1, 1), false },
		{ "infinite coordinate", Box(0, 0, 0, std::numeric_limits<double>::infinity(), 1, 1), false },
	};
	for (const auto& Case : Cases)
	{
		const TSharedRef<FVoxelInvalidationQueue> Queue = FVoxelInvalidationQueue::Create();
		const FTracked Tracked = TrackBox(*Dependency, Box(0, 0, 0, 1, 1, 1));
		Dependency->InvalidateBox(Case.Change);
		EXPECT_EQ(*Tracked.NumCalls, Case.bInvalidates ? 1 : 0) << Case.Rule;
		EXPECT_EQ(Tracked.Tracker->IsInvalidated(), Case.bInvalidates) << Case.Rule;

		// Being valid is not the same as hitting. The just apart box misses this tracker, yet the
		// queue has to keep it for trackers finalized later.
		const bool bValid = Case.Change.IsFinite() && Case.Change.IsValid() && !Case.Change.IsZero();
		EXPECT_EQ(Queue->NumEntries(), bValid ? 1 : 0) << Case.Rule << ": queues record every valid change, hits or misses";

		// A one-element tree behaves exactly as the box.
		if (bValid)
		{
			// A new tracker is needed, since the first may have been invalidated already and would
			// not run its callback again.
			const FTracked ByTree = TrackBox(*Dependency, Box(0, 0, 0, 1, 1, 1));
			Dependency->InvalidateBoxes(MakeTree({ Case.Change }));
			EXPECT_EQ(*ByTree.NumCalls, Case.bInvalidates ? 1 : 0) << Case.Rule;
		}
	}

	const FTracked Tracked = TrackBox(*Dependency, Box(0, 0, 0, 1, 1, 1));
	// Together the two boxes span -3 to 6 on each axis, which contains the tracker's 0 to 1, but
	// neither touches it. In the next tree the second box ends at 0 and meets the tracker in the
	// corner (0, 0, 0).
	Dependency->InvalidateBoxes(MakeTree({ Box(5, 5, 5, 6, 6, 6), Box(-3, -3, -3, -2, -2, -2) }));
	EXPECT_EQ(*Tracked.NumCalls, 0) << "the tree's bounds cover the tracker, no element does";
	Dependency->InvalidateBoxes(MakeTree({ Box(5, 5, 5, 6, 6, 6), Box(-3, -3, -3, 0, 0, 0) }));
	EXPECT_EQ(*Tracked.NumCalls, 1);
	Dependency->Invalidate();
	EXPECT_EQ(*Tracked.NumCalls, 1) << "a callback runs once";
}

TEST(VoxelInvalidation, Trees2D)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Height"));
	const FTracked Tracked = Track([&](FVoxelDependencyCollector& Collector)
	{
		Collector.AddDependency(*Dependency, FVoxelBox2D(FVector2D(0, 0), FVector2D(10, 10)));
	});

	Dependency->InvalidateBoxes2D(FVoxelAABBTree2D::CreateFromBoxes({}));
	TVoxelChunkedArray<FVoxelIntBox2D> Far;
	Far.Add(FVoxelIntBox2D(FIntPoint(20, 20), FIntPoint(30, 30)));
	Far.Add(FVoxelIntBox2D(FIntPoint(-30, -30), FIntPoint(-20, -20)));
	Dependency->InvalidateBoxes2D(FVoxelAABBTree2D::CreateFromIntBoxes(Far));
	EXPECT_EQ(*Tracked.NumCalls, 0);

	TVoxelChunkedArray<FVoxelIntBox2D> Touching;
	Touching.Add(FVoxelIntBox2D(FIntPoint(10, 10), FIntPoint(12, 12)));
	Dependency->InvalidateBoxes2D(FVoxelAABBTree2D::CreateFromIntBoxes(Touching));
	EXPECT_EQ(*Tracked.NumCalls, 1);
}

// A bounded change reaches a tracker that read the dependency without a region of that dimension.
TEST(VoxelInvalidation, TrackersWithoutRegionCountAsOverlapping)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Mixed"));
	const struct
	{
		const char* Rule;
		int32 Form; // 0 unbounded, 1 2D region, 2 3D region far away
		bool bBox3D;
		bool bExpected;
	} Cases[] = {
		{ "unbounded read, 3D change", 0, true, true },
		{ "2D read, 3D change", 1, true, true },
		{ "unbounded read, 2D change", 0, false, true },
		{ "3D read, 2D change", 2, false, true },
		{ "2D read far away, 2D change", 1, false, false },
	};
	// Lies at 500, away from the 2D region at 0 to 1 and the 3D region at 900. A hit with these
	// positions can only come from the tracker having no region of the change's dimension.
	TVoxelChunkedArray<FVoxelBox2D> Boxes2D;
	Boxes2D.Add(FVoxelBox2D(FVector2D(500, 500), FVector2D(501, 501)));
	const TSharedRef<const FVoxelAABBTree2D> Tree2D = FVoxelAABBTree2D::CreateFromBoxes(Boxes2D);

	for (const bool bThroughQueue : { false, true })
	{
		for (const auto& Case : Cases)
		{
			const auto Add = [&](FVoxelDependencyCollector& Collector)
			{
				switch (Case.Form)
				{
				case 0: Collector.AddDependency(*Dependency); break;
				case 1: Collector.AddDependency(*Dependency, FVoxelBox2D(FVector2D(0, 0), FVector2D(1, 1))); break;
				default: Collector.AddDependency(*Dependency, Box(900, 900, 900, 901, 901, 901)); break;
				}
			};
			const auto Change = [&]
			{
				if (Case.bBox3D)
				{
					Dependency->InvalidateBox(Box(500, 500, 500, 501, 501, 501));
				}
				else
				{
					Dependency->InvalidateBoxes2D(Tree2D);
				}
			};

			FTracked Tracked;
			if (bThroughQueue)
			{
				// The order is what selects this path: the queue must exist when the change
				// happens, and the tracker must be finalized afterwards with the queue passed in.
				const TSharedRef<FVoxelInvalidationQueue> Queue = FVoxelInvalidationQueue::Create();
				Change();
				Tracked = Track(Add, &Queue.Get());
			}
			else
			{
				Tracked = Track(Add);
				Change();
			}
			EXPECT_EQ(*Tracked.NumCalls, Case.bExpected ? 1 : 0) << Case.Rule << (bThroughQueue ? " (queue)" : " (registered)");
		}
	}
}

TEST(VoxelInvalidation, FinalizeAfterARecordedChange)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Queued"));
	const TSharedRef<FVoxelInvalidationQueue> Queue = FVoxelInvalidationQueue::Create();
	const FVoxelInvalidationToken* SeenToken = nullptr;
	Dependency->InvalidateBox(Box(0, 0, 0, 1, 1, 1));

	FVoxelDependencyCollector Collector(TEXT("Late"));
	// The recorded box ends at (1, 1, 1), where this one starts, so a shared corner matches here
	// as it does for registered trackers.
	Collector.AddDependency(*Dependency, Box(1, 1, 1, 2, 2, 2));
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(&Queue.Get(), [&](const FVoxelInvalidationToken& Token) { SeenToken = &Token; });
	EXPECT_TRUE(Tracker->IsInvalidated());
	EXPECT_NE(SeenToken, nullptr) << "the callback ran before Finalize returned";

	// A change elsewhere, or on another dependency, does not match.
	const FTracked Missed = TrackBox(*Dependency, Box(5, 5, 5, 6, 6, 6), &Queue.Get());
	EXPECT_FALSE(Missed.Tracker->IsInvalidated());
	const TSharedRef<FVoxelDependency> Unrelated = FVoxelDependency::Create(TEXT("Unrelated"));
	const FTracked Other = TrackBox(*Unrelated, Box(0, 0, 0, 1, 1, 1), &Queue.Get());
	EXPECT_FALSE(Other.Tracker->IsInvalidated());
}

// A callback may invalidate another dependency. That work is put off until the running callbacks
// are finished, but it is still done before the outermost Invalidate returns.
TEST(VoxelInvalidation, NestedInvalidationsRunAfterTheOuterCallbacks)
{
	const TSharedRef<FVoxelDependency> First = FVoxelDependency::Create(TEXT("First"));
	const TSharedRef<FVoxelDependency> Second = FVoxelDependency::Create(TEXT("Second"));
	TArray<FString> Events;

	FVoxelDependencyCollector A(TEXT("A"));
	A.AddDependency(*First);
	const TSharedRef<FVoxelDependencyTracker> TrackerA = A.Finalize(nullptr, [&](const FVoxelInvalidationToken&)
	{
		Events.Add(TEXT("A"));
		// Returns without having run C, which is why A done is logged before C.
		Second->Invalidate();
		Events.Add(TEXT("A done"));
	});
	FVoxelDependencyCollector B(TEXT("B"));
	B.AddDependency(*First);
	const TSharedRef<FVoxelDependencyTracker> TrackerB = B.Finalize(nullptr, [&](const FVoxelInvalidationToken&) { Events.Add(TEXT("B")); });
	FVoxelDependencyCollector C(TEXT("C"));
	C.AddDependency(*Second);
	const TSharedRef<FVoxelDependencyTracker> TrackerC = C.Finalize(nullptr, [&](const FVoxelInvalidationToken&) { Events.Add(TEXT("C")); });

	First->Invalidate();
	Events.Add(TEXT("returned"));
	// A and B run in tracker slot order, which slot reuse may change; C always runs after both.
	const TArray<FString> AFirst = { TEXT("A"), TEXT("A done"), TEXT("B"), TEXT("C"), TEXT("returned") };
	const TArray<FString> BFirst = { TEXT("B"), TEXT("A"), TEXT("A done"), TEXT("C"), TEXT("returned") };
	EXPECT_TRUE(Events == AFirst || Events == BFirst);
}

TEST(VoxelInvalidation, NestedBoxesReplayAsOneTree)
{
	const TSharedRef<FVoxelDependency> Trigger = FVoxelDependency::Create(TEXT("Trigger"));
	const TSharedRef<FVoxelDependency> Target = FVoxelDependency::Create(TEXT("Target"));
	// Three trackers at x = 0, 10 and 5. The callbacks below change the outer two places; the
	// joined range 0 to 10.5 would also cover the middle one.
	const FTracked NearFirst = TrackBox(*Target, Box(0, 0, 0, 1, 1, 1));
	const FTracked NearSecond = TrackBox(*Target, Box(10, 0, 0, 11, 1, 1));
	const FTracked NearNeither = TrackBox(*Target, Box(5, 0, 0, 6, 1, 1));

	TArray<TSharedRef<FVoxelDependencyTracker>> Callers;
	for (const FVoxelBox& Change : { Box(0, 0, 0, 0.5, 0.5, 0.5), Box(10, 0, 0, 10.5, 0.5, 0.5) })
	{
		FVoxelDependencyCollector Collector(TEXT("Caller"));
		Collector.AddDependency(*Trigger);
		// Change is copied, because the loop variable is gone by the time the callback runs.
		Callers.Add(Collector.Finalize(nullptr, [&, Change](const FVoxelInvalidationToken&) { Target->InvalidateBox(Change); }));
	}

	const TSharedRef<FVoxelInvalidationQueue> Queue = FVoxelInvalidationQueue::Create();
	Trigger->Invalidate();
	EXPECT_EQ(Queue->NumEntries(), 2) << "the trigger, then one replay for both boxes";
	EXPECT_EQ(*NearFirst.NumCalls, 1);
	EXPECT_EQ(*NearSecond.NumCalls, 1);
	EXPECT_EQ(*NearNeither.NumCalls, 0) << "the replay tests the boxes, not their union";
}

// The filter goes parallel only with more than 512 candidates and a caller on the game thread. 513
// is the first count that qualifies, and 2000 from another thread does not.
TEST(VoxelInvalidation, ParallelFilterAbove512CandidatesOnTheGameThread)
{
	ASSERT_TRUE(IsInGameThread());
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Many"));
	const struct
	{
		int32 NumTrackers;
		bool bFromGameThread;
		bool bParallel;
	} Cases[] = {
		{ 512, true, false },
		{ 513, true, true },
		{ 2000, false, false },
	};
	for (const auto& Case : Cases)
	{
		TArray<FTracked> Trackers;
		for (int32 Index = 0; Index < Case.NumTrackers; Index++)
		{
			// Every other tracker is hit, so the filter has to be right either way.
			Trackers.Add(TrackBox(*Dependency, Box(Index * 2, 0, 0, Index * 2 + 1, 1, 1)));
		}
		const int64 Before = Voxel::Private::GetNumParallelInvalidationFilters();
		// Reaches past the last tracker: with 513 trackers it ends at x = 1026 and the last box at
		// 1025, so every callback must run once.
		const FVoxelBox Change(FVector(0, 0, 0), FVector(Case.NumTrackers * 2, 1, 1));
		if (Case.bFromGameThread)
		{
			Dependency->InvalidateBox(Change);
		}
		else
		{
			std::thread([&] { Dependency->InvalidateBox(Change); }).join();
		}
		EXPECT_EQ(Voxel::Private::GetNumParallelInvalidationFilters() - Before, Case.bParallel ? 1 : 0) << Case.NumTrackers;
		for (const FTracked& Tracked : Trackers)
		{
			ASSERT_EQ(*Tracked.NumCalls, 1);
		}
	}
}

TEST(VoxelInvalidation, ConcurrentInvalidationsRunEachCallbackOnce)
{
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Race"));
	TArray<FTracked> Trackers;
	for (int32 Index = 0; Index < 2000; Index++)
	{
		Trackers.Add(TrackBox(*Dependency, Box(Index, 0, 0, Index + 1, 1, 1)));
	}
	TArray<std::thread> Threads;
	for (int32 Thread = 0; Thread < 4; Thread++)
	{
		Threads.Emplace([&, Thread]
		{
			// The four threads split the trackers: thread 1 takes 1, 5, 9 and so on. The box lies
			// strictly inside tracker Index along x, so it does not reach the neighbours that
			// share a face with it.
			for (int32 Index = Thread; Index < 2000; Index += 4)
			{
				Dependency->InvalidateBox(Box(Index + 0.25, 0, 0, Index + 0.5, 1, 1));
			}
			// Hits every tracker, including those another thread is just invalidating with a box,
			// so several threads compete to run the same callback.
			Dependency->Invalidate();
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	for (const FTracked& Tracked : Trackers)
	{
		ASSERT_EQ(*Tracked.NumCalls, 1);
	}
}

TEST(VoxelInvalidation, PreCreateListenerInvalidatesBeforeTheQueueRecords)
{
	const TSharedRef<FVoxelDependency> Pending = FVoxelDependency::Create(TEXT("PendingStamps"));
	const FTracked Tracked = TrackBox(*Pending, Box(0, 0, 0, 1, 1, 1));

	// Stands in for the world runtime's listener, which applies pending stamp changes.
	const FDelegateHandle Handle = FVoxelInvalidationQueue::OnPreCreate.AddLambda([&]
	{
		Pending->InvalidateBox(Box(0, 0, 0, 1, 1, 1));
	});
	// Create calls the listener first and starts recording afterwards. The change thus reaches
	// trackers that already exist, but the new queue must not hold it.
	const TSharedRef<FVoxelInvalidationQueue> Queue = FVoxelInvalidationQueue::Create();
	// The delegate is static and the lambda refers to locals of this test, so it has to be removed
	// before they go out of scope.
	FVoxelInvalidationQueue::OnPreCreate.Remove(Handle);

	EXPECT_EQ(*Tracked.NumCalls, 1);
	EXPECT_EQ(Queue->NumEntries(), 0);
}

TEST(VoxelInvalidation, CustomVersionHook)
{
	// Static, so that the lambda below can use it without a capture; only a lambda without
	// captures converts to the plain function pointer of the hook.
	static const FGuid Key(0x1234, 0x5678, 0x9abc, 0xdef0);
	static FCustomVersionRegistration Registration(Key, 3, TEXT("RedizEziderVer"));

	void (*const Saved)(FArchive&) = GVoxelUsingCustomVersionHook;
	GVoxelUsingCustomVersionHook = [](FArchive& Ar) { Ar.UsingCustomVersion(Key); };
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes);
	FVoxelUtilities::UsingVoxelCustomVersion(Writer);
	GVoxelUsingCustomVersionHook = Saved;

	EXPECT_EQ(Writer.CustomVer(Key), 3);
}

TEST(VoxelDependency, DumpCountsByName)
{
	const TSharedRef<FVoxelDependency> A = FVoxelDependency::Create(TEXT("DumpedTwice"));
	const TSharedRef<FVoxelDependency> B = FVoxelDependency::Create(TEXT("DumpedTwice"));
	const FTracked Tracked = Track([&](FVoxelDependencyCollector& Collector) { Collector.AddDependency(*A); });
	const FString Dump = FVoxelDependencyManager::Get().Dump();
	EXPECT_TRUE(Dump.Contains(TEXT("2 x DumpedTwice")));
	// Only the name is checked, which Track gives to its trackers, because this test does not fix
	// how many of them are alive.
	EXPECT_TRUE(Dump.Contains(TEXT("x Test")));
}

TEST(VoxelInvalidation, LoggingLeavesTheResultAlone)
{
	IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.LogInvalidations"));
	ASSERT_NE(Variable, nullptr);
	Variable->Set(TEXT("1"));
	const TSharedRef<FVoxelDependency> Dependency = FVoxelDependency::Create(TEXT("Logged"));
	const FTracked Hit = TrackBox(*Dependency, Box(0, 0, 0, 1, 1, 1));
	const FTracked Miss = TrackBox(*Dependency, Box(5, 5, 5, 6, 6, 6));
	Dependency->InvalidateBox(Box(0, 0, 0, 2, 2, 2));
	Variable->Set(TEXT("0"));
	EXPECT_EQ(*Hit.NumCalls, 1);
	EXPECT_EQ(*Miss.NumCalls, 0);
}
