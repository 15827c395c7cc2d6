#include "HAL/PlatformMisc.h"
#include "Tasks/Task.h"
#include "Tasks/VoxelParallelFor.h"
#include "Utilities/VoxelThreadUtilities.h"
#include "VoxelTestUtilities.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>

class VoxelParallelForTest : public FVoxelWorkersTest
{
protected:
	// Runs the loop and checks that every index was visited exactly once, by contiguous ranges.
	static void CheckEveryIndexOnce(int64 Num)
	{
		TArray<std::atomic<int32>> Visits;
		Visits.SetNum(int32(Num));
		std::atomic<int32> NumCalls{0};
		Dized::ParallelFor(Num, [&](int64 Start, int64 End)
		{
			ASSERT_LT(Start, End);
			NumCalls.fetch_add(1);
			for (int64 Index = Start; Index < End; ++Index)
			{
				Visits[int32(Index)].fetch_add(1);
			}
		});
		for (int64 Index = 0; Index < Num; ++Index)
		{
			ASSERT_EQ(Visits[int32(Index)].load(), 1) << "index " << Index << " of " << Num;
		}
		EXPECT_LE(NumCalls.load(), Num);
	}
};
VOXEL_INSTANTIATE_WORKER_SETUPS(VoxelParallelForTest);

TEST_P(VoxelParallelForTest, EveryIndexExactlyOnceFromTheGameThread)
{
	for (const int64 Num : {1, 2, 3, 10, 17, 1000, 100003})
	{
		CheckEveryIndexOnce(Num);
	}
}

TEST_P(VoxelParallelForTest, EveryIndexExactlyOnceFromWorkersAndNested)
{
	FVoxelParallelTaskGroup Group;
	for (int32 Task = 0; Task < 8; ++Task)
	{
		Group.AddTask([]
		{
			EXPECT_TRUE(LowLevelTasks::FScheduler::Get().IsWorkerThread() || IsInGameThread());
			CheckEveryIndexOnce(5000);
		});
	}
	Group.Wait();

	std::thread Other([] { CheckEveryIndexOnce(777); });
	Other.join();
}

// A loop run inside a chunk of another loop, on the same thread, while the outer loop is still
// claiming its chunks: each must keep its own claims and counts.
TEST_P(VoxelParallelForTest, LoopsNestedInTheChunksOfALoopEachCoverTheirRangeOnce)
{
	constexpr int64 NumOuter = 64;
	constexpr int64 NumInner = 300;
	// Several rounds: the caller reaches its last outer chunks at a different moment each time.
	for (int32 Round = 0; Round < 20; ++Round)
	{
		TArray<std::atomic<int32>> Visits;
		Visits.SetNum(int32(NumOuter * NumInner));
		Dized::ParallelFor(NumOuter, [&](int64 OuterStart, int64 OuterEnd)
		{
			for (int64 Outer = OuterStart; Outer < OuterEnd; ++Outer)
			{
				Dized::ParallelFor(NumInner, [&](int64 Start, int64 End)
				{
					for (int64 Inner = Start; Inner < End; ++Inner)
					{
						Visits[int32(Outer * NumInner + Inner)].fetch_add(1);
					}
				});
			}
		});
		for (int32 Index = 0; Index < Visits.Num(); ++Index)
		{
			ASSERT_EQ(Visits[Index].load(), 1) << "round " << Round << ", outer " << Index / NumInner << ", inner " << Index % NumInner;
		}
	}
}

// While every worker is held, the caller runs all chunks itself and its tasks stay queued after
// it returns, more loops' worth than a thread keeps for its next loops. Once the workers are back
// those tasks run late: none may run a chunk again, or one of a later loop that took over its
// loop's state.
TEST_P(VoxelParallelForTest, TasksLeftQueuedByLoopsThatReturnedRunNothing)
{
	const int32 NumWorkers = int32(LowLevelTasks::FScheduler::Get().GetNumWorkers());
	FVoxelTestGate Gate;
	std::atomic<int32> NumHeld{0};
	TArray<UE::Tasks::FTask> Holders;
	for (int32 Index = 0; Index < NumWorkers; ++Index)
	{
		Holders.Add(UE::Tasks::Launch(TEXT("Hold"), [&]
		{
			NumHeld.fetch_add(1);
			Gate.Wait();
		}, LowLevelTasks::ETaskPriority::High));
	}
	EXPECT_TRUE(VoxelWaitUntil([&] { return NumHeld.load() == NumWorkers; }));

	constexpr int32 NumLoops = 40;
	constexpr int64 Num = 1000;
	// Kept for the whole test, so that a late call still finds what it writes.
	TArray<std::atomic<int32>> Visits;
	Visits.SetNum(int32(2 * NumLoops * Num));
	TArray<std::atomic<bool>> Returned;
	Returned.SetNum(2 * NumLoops);
	std::atomic<int32> NumLateCalls{0};
	const auto RunLoops = [&](int32 FirstLoop)
	{
		for (int32 Loop = FirstLoop; Loop < FirstLoop + NumLoops; ++Loop)
		{
			Dized::ParallelFor(Num, [&, Loop](int64 Start, int64 End)
			{
				if (Returned[Loop].load())
				{
					NumLateCalls.fetch_add(1);
				}
				for (int64 Index = Start; Index < End; ++Index)
				{
					Visits[int32(Loop * Num + Index)].fetch_add(1);
				}
			});
			Returned[Loop].store(true);
		}
	};
	RunLoops(0);
	Gate.Open();
	UE::Tasks::Wait(Holders);
	// The late tasks run among these loops' tasks, which would take over their state.
	RunLoops(NumLoops);
	for (int32 Index = 0; Index < Visits.Num(); ++Index)
	{
		ASSERT_EQ(Visits[Index].load(), 1) << "loop " << Index / Num << ", index " << Index % Num;
	}
	EXPECT_EQ(NumLateCalls.load(), 0);
}

TEST_P(VoxelParallelForTest, NothingForZeroItems)
{
	bool bCalled = false;
	Dized::ParallelFor(0, [&](int64, int64) { bCalled = true; });
	EXPECT_FALSE(bCalled);
}

TEST_P(VoxelParallelForTest, SingleInlineCallForOneItemOrNoAsync)
{
	for (const bool bNoAsync : {false, true})
	{
		GVoxelNoAsync.store(bNoAsync);
		const int64 Num = bNoAsync ? 100000 : 1;
		TArray<std::pair<int64, int64>> Calls;
		Dized::ParallelFor(Num, [&](int64 Start, int64 End)
		{
			EXPECT_TRUE(IsInGameThread());
			Calls.Add({Start, End});
		});
		ASSERT_EQ(Calls.Num(), 1);
		EXPECT_EQ(Calls[0], (std::pair<int64, int64>(0, Num)));
	}
	GVoxelNoAsync.store(false);
}

TEST_P(VoxelParallelForTest, ChunksAreEvenAndContiguous)
{
	// From the game thread, which is not a worker, the budget is every worker plus the caller,
	// bounded by the processors; chunks are ceil(Num / tasks) long and only the last is shorter.
	const int64 Budget = FMath::Min<int64>(int64(LowLevelTasks::FScheduler::Get().GetNumWorkers()) + 1, FPlatformMisc::NumberOfCoresIncludingHyperthreads());
	ASSERT_GE(Budget, 2);
	for (const int64 Num : {2, 3, 10, 11, 1000})
	{
		std::mutex Mutex;
		TArray<std::pair<int64, int64>> Calls;
		Dized::ParallelFor(Num, [&](int64 Start, int64 End)
		{
			std::lock_guard Lock(Mutex);
			Calls.Add({Start, End});
		});
		Calls.Sort([](const std::pair<int64, int64>& A, const std::pair<int64, int64>& B) { return A.first < B.first; });

		const int64 NumTasks = FMath::Min(Budget, Num);
		const int64 ChunkSize = (Num + NumTasks - 1) / NumTasks;
		const int64 NumChunks = (Num + ChunkSize - 1) / ChunkSize;
		ASSERT_EQ(Calls.Num(), NumChunks) << "Num " << Num;
		for (int32 Index = 0; Index < Calls.Num(); ++Index)
		{
			EXPECT_EQ(Calls[Index].first, Index * ChunkSize) << "Num " << Num;
			EXPECT_EQ(Calls[Index].second, FMath::Min<int64>((Index + 1) * ChunkSize, Num)) << "Num " << Num;
		}
	}
}

TEST_P(VoxelParallelForTest, BoxLoopsVisitEveryPointOnce)
{
	std::mutex Mutex;
	TArray<FIntVector> Points;
	Voxel::Private::ParallelForPoints(FIntVector(-1, 0, 2), FIntVector(1, 3, 4), [&](const FIntVector& Point)
	{
		std::lock_guard Lock(Mutex);
		Points.Add(Point);
	});
	EXPECT_EQ(Points.Num(), 2 * 3 * 2);
	for (int32 Z = 2; Z < 4; ++Z)
	{
		for (int32 Y = 0; Y < 3; ++Y)
		{
			for (int32 X = -1; X < 1; ++X)
			{
				EXPECT_TRUE(Points.Contains(FIntVector(X, Y, Z)));
			}
		}
	}

	int32 NumCalls = 0;
	Voxel::Private::ParallelForPoints(FIntVector(0, 0, 0), FIntVector(3, 0, 3), [&](const FIntVector&) { ++NumCalls; });
	Voxel::Private::ParallelForPoints(FIntPoint(2, 2), FIntPoint(2, 5), [&](const FIntPoint&) { ++NumCalls; });
	EXPECT_EQ(NumCalls, 0);

	// With "voxel.NoAsync" the points run inline, Z outermost then Y then X.
	GVoxelNoAsync.store(true);
	TArray<FIntPoint> Points2D;
	Voxel::Private::ParallelForPoints(FIntPoint(0, 0), FIntPoint(2, 2), [&](const FIntPoint& Point) { Points2D.Add(Point); });
	EXPECT_EQ(Points2D, (TArray<FIntPoint>{FIntPoint(0, 0), FIntPoint(1, 0), FIntPoint(0, 1), FIntPoint(1, 1)}));
	GVoxelNoAsync.store(false);
}

TEST_P(VoxelParallelForTest, TaskGroupWaitsForTasksAddedFromManyThreads)
{
	FVoxelParallelTaskGroup Group;
	Group.Wait();

	std::atomic<int32> NumRun{0};
	TArray<std::thread> Producers;
	for (int32 ThreadIndex = 0; ThreadIndex < 4; ++ThreadIndex)
	{
		Producers.Emplace([&]
		{
			for (int32 Index = 0; Index < 100; ++Index)
			{
				Group.AddTask([&] { NumRun.fetch_add(1); });
			}
		});
	}
	for (std::thread& Producer : Producers)
	{
		Producer.join();
	}
	Group.Wait();
	EXPECT_EQ(NumRun.load(), 400);
}

// From the game thread the loop's chunks are high-priority tasks and the budget counts every
// worker of both pools: all chunks must be able to run at the same time (one round), so every
// chunk here waits until all of them have started. If only the foreground pool ran them, the
// chunks beyond it would wait for a second round that never comes and the barrier would time out.
TEST_P(VoxelParallelForTest, FromTheGameThreadEveryCountedWorkerRunsAChunkAtOnce)
{
	const int32 NumWorkers = FVoxelUtilities::GetNumWorkerThreads();
	const int64 NumChunks = FMath::Min<int64>(NumWorkers + 1, FPlatformMisc::NumberOfCoresIncludingHyperthreads());
	std::atomic<int64> NumStarted{0};
	std::atomic<int64> NumTimedOut{0};
	Dized::ParallelFor(NumChunks * 10, [&](int64 Start, int64 End)
	{
		NumStarted.fetch_add(1);
		if (!VoxelWaitUntil([&] { return NumStarted.load() >= NumChunks; }, 10.0))
		{
			NumTimedOut.fetch_add(1);
		}
	});
	EXPECT_EQ(NumStarted.load(), NumChunks);
	EXPECT_EQ(NumTimedOut.load(), 0) << NumChunks << " chunks did not all run at once";
}
