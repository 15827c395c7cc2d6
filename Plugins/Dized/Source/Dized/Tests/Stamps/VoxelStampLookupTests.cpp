// The stamp search of a tree (groups in application order, the stop tests, the dependencies it
// records) over trees made by hand, and the stamp-tree future's continuations.

#include "Query/QueryTestFixture.h"
#include "Stamps/VoxelStampGroups.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Dependencies/VoxelDependency.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"

namespace
{
	// Counts the calls to AddDependencies, which shows whether the search let a runtime record its
	// own dependencies. The counter is mutable because that method is const.
	class FLookupRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		using FVoxelVolumeStampRuntime::FVoxelVolumeStampRuntime;
		mutable int32 NumAddDependencies = 0;

		void AddDependencies(FVoxelDependencyCollector&, const FVoxelBox&) const override
		{
			NumAddDependencies++;
		}
	};

	class VoxelStampLookupTest : public FQueryTest
	{
	protected:
		// Owns the runtimes, which the trees and tests refer to by address. Growing the array
		// moves only the references, not the runtimes, so what NewRuntime returned stays valid.
		TArray<TSharedRef<FLookupRuntime>> Runtimes;

		const FLookupRuntime& NewRuntime()
		{
			FVoxelVolumeStamp Stamp;
			Stamp.Layer = Volume;
			return *Runtimes.Add_GetRef(MakeShared<FLookupRuntime>(Stamp));
		}

		// One entry per (runtime, bounds), in application order; Infinite lists the entries whose
		// runtimes add their own dependencies.
		static TSharedRef<FVoxelStampTree> MakeTree(TConstArrayView<TPair<const FLookupRuntime*, FVoxelBox>> Entries, TArray<int32> Infinite = {})
		{
			const TSharedRef<FVoxelStampTree> Tree = MakeShared<FVoxelStampTree>();
			Tree->Dependency = FVoxelDependency::Create(TEXT("VolumeStamps Test LOD=0"));
			FVoxelAABBTree::FElements Elements;
			for (int32 Index = 0; Index < Entries.Num(); Index++)
			{
				FVoxelStampTree::FVolumeEntry& Entry = Tree->VolumeEntries.AddDefaulted_GetRef();
				Entry.StampRuntime = Entries[Index].Key;
				Entry.Bounds = Entries[Index].Value;
				// Each box carries the index of its entry, and the order of the entries is the
				// order in which the stamps apply.
				Elements.Add(FVoxelFloatBox::FromDouble(Entry.Bounds), Index);
			}
			Tree->Tree.Build(MoveTemp(Elements));
			Tree->InfiniteEntries = MoveTemp(Infinite);
			return Tree;
		}
	};

	TEST_F(VoxelStampLookupTest, GroupsFollowTheRunsOfOneRuntime)
	{
		const FLookupRuntime& A = NewRuntime();
		const FLookupRuntime& B = NewRuntime();
		const FVoxelBox Box(FVector(0), FVector(100));
		// The order A, A, B, A gives three groups: only neighbours of the same runtime are joined.
		// Joining the last A with the first two would apply it before B.
		const TSharedRef<FVoxelStampTree> Tree = MakeTree({{&A, Box}, {&A, Box}, {&B, Box}, {&A, Box}});
		const FVoxelQuery Query = MakeQuery();

		TVoxelStampGroups<FVoxelStampTree::FVolumeEntry> Groups;
		// Touching the bounds is enough.
		GetStamps(*Tree, Query, FVoxelBox(FVector(100), FVector(200)), Groups);
		ASSERT_EQ(Groups.Num(), 3);
		const FVoxelStampRuntime* Expected[] = {&A, &B, &A};
		const int32 ExpectedNum[] = {2, 1, 1};
		const int32 ExpectedFirst[] = {0, 2, 3};
		for (int32 Index = 0; Index < 3; Index++)
		{
			EXPECT_EQ(Groups[Index].StampRuntime, Expected[Index]) << Index;
			ASSERT_EQ(Groups[Index].Entries.Num(), ExpectedNum[Index]) << Index;
			EXPECT_EQ(Groups[Index].Entries[0], &Tree->VolumeEntries[ExpectedFirst[Index]]) << Index;
		}

		// Just past the touching edge. Groups is reused, so this also shows that a search drops
		// the earlier result.
		GetStamps(*Tree, Query, FVoxelBox(FVector(100.001), FVector(200)), Groups);
		EXPECT_EQ(Groups.Num(), 0);

		// Past the inline capacity the groups still see every entry.
		TArray<TPair<const FLookupRuntime*, FVoxelBox>> Many;
		// Repeats A, A, B a hundred times, which makes 200 groups that hold 2 and 1 entries in
		// turn.
		for (int32 Index = 0; Index < 300; Index++)
		{
			Many.Add({Index % 3 == 2 ? &B : &A, Box});
		}
		const TSharedRef<FVoxelStampTree> Large = MakeTree(Many);
		GetStamps(*Large, Query, Box, Groups);
		ASSERT_EQ(Groups.Num(), 200);
		int32 Total = 0;
		for (int32 Index = 0; Index < Groups.Num(); Index++)
		{
			ASSERT_EQ(Groups[Index].Entries.Num(), Index % 2 == 0 ? 2 : 1);
			// Total is still the number of entries in the groups before this one, and so the index
			// of this group's first entry.
			EXPECT_EQ(Groups[Index].Entries[0], &Large->VolumeEntries[Total]);
			Total += Groups[Index].Entries.Num();
		}
		EXPECT_EQ(Total, 300);
	}

	TEST_F(VoxelStampLookupTest, StopTestsCutTheListButNotTheDependencies)
	{
		const FLookupRuntime& A = NewRuntime();
		const FLookupRuntime& B = NewRuntime();
		const FLookupRuntime& Infinite = NewRuntime();
		const FVoxelBox Box(FVector(0), FVector(100));
		// The third entry is listed as infinite by its index 2, so its runtime is asked to add its
		// own dependencies.
		const TSharedRef<FVoxelStampTree> Tree = MakeTree({{&A, Box}, {&B, Box}, {&Infinite, FVoxelBox::Infinite}}, {2});

		FVoxelDependencyCollector Collector(TEXT("Lookup"));
		// Built here instead of with MakeQuery so that the test can read the dependencies from its
		// own collector.
		FVoxelQuery Query(0, *FVoxelLayers::Get(World), *Table, Collector);
		const auto IsA = [](const void* Context, const FVoxelStampRuntime& Runtime)
		{
			return &Runtime == Context;
		};
		// A comes first, so stopping before it leaves no group. The tree's dependency and the
		// infinite runtime's must still be recorded, or a cached empty result would not be
		// refreshed when stamps change.
		Query.StopBeforeStamp = {IsA, &A};
		TVoxelStampGroups<FVoxelStampTree::FVolumeEntry> Groups;
		GetStamps(*Tree, Query, Box, Groups);
		EXPECT_EQ(Groups.Num(), 0);
		EXPECT_EQ(Collector.NumDependencies(), 1);
		EXPECT_EQ(Infinite.NumAddDependencies, 1);

		// Cleared first, as stopping before A would otherwise still empty the list. Stopping after
		// A keeps A itself and drops B and the infinite stamp.
		Query.StopBeforeStamp = {};
		Query.StopAfterStamp = {IsA, &A};
		GetStamps(*Tree, Query, Box, Groups);
		ASSERT_EQ(Groups.Num(), 1);
		EXPECT_EQ(Groups[0].StampRuntime, &A);
		EXPECT_EQ(Infinite.NumAddDependencies, 2);
	}

	TEST_F(VoxelStampLookupTest, ContinuationsAfterTheValueRunOnAQueueTask)
	{
		// Clears tasks left from earlier, so that the later Drain deals with this test's
		// continuation.
		FVoxelStampTreeTaskQueue::Drain();
		const TSharedRef<FVoxelStampTreeFuture> Future = MakeShared<FVoxelStampTreeFuture>();
		const TSharedRef<const FVoxelStampTree> Tree = MakeShared<FVoxelStampTree>();
		Future->SetValue(Tree);

		std::atomic<int32> NumRuns = 0;
		std::atomic<bool> bRightTree = false;
		const uint32 ThisThread = FPlatformTLS::GetCurrentThreadId();
		std::atomic<bool> bInsideOnReady = true;
		std::atomic<bool> bRanInsideOnReady = false;
		Future->OnReady([&](const TSharedPtr<const FVoxelStampTree>& Value)
		{
			bRightTree = Value == Tree;
			// A worker may run the continuation while OnReady has not yet returned, which is
			// allowed; only a run on this thread counts as in place.
			bRanInsideOnReady = bInsideOnReady && FPlatformTLS::GetCurrentThreadId() == ThisThread;
			// Counted last, so once the wait below sees it the two flags are already written.
			NumRuns++;
		});
		bInsideOnReady = false;
		// Queued, not run in place; a worker or this thread takes it from the queue.
		EXPECT_FALSE(bRanInsideOnReady);
		FVoxelStampTreeTaskQueue::Drain();
		// Drain finds nothing if a worker has already taken the task, so the run is awaited, for
		// up to 10000 sleeps of a millisecond. The continuation refers to locals of this test and
		// must finish before they go.
		for (int32 Wait = 0; Wait < 10000 && NumRuns == 0; Wait++)
		{
			FPlatformProcess::Sleep(0.001f);
		}
		EXPECT_EQ(NumRuns, 1);
		EXPECT_TRUE(bRightTree);
		EXPECT_EQ(Future->Get(), Tree);
	}
}
