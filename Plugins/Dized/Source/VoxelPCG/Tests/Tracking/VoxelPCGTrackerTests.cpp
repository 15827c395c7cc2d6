// The tracker: pending keys become new counters and at most one refresh per tick, only for
// components generating at run time, never while they generate; and its lock.

#include "Tracking/VoxelPCGTracker.h"
#include "PCGComponent.h"
#include "PCGSubsystem.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>
#include <thread>

namespace
{
	class VoxelPCGTrackerTest : public ::testing::Test
	{
	protected:
		UWorld* World = nullptr;
		UPCGComponent* Component = nullptr;
		UPCGSubsystem* Subsystem = nullptr;

		void SetUp() override
		{
			FVoxelPCGTracker::Get().Reset();
			World = UWorld::CreateWorld(EWorldType::Game, false);
			AActor* Actor = World->SpawnActor<AActor>();
			Component = NewObject<UPCGComponent>(Actor);
			Component->GenerationTrigger = EPCGComponentGenerationTrigger::GenerateAtRuntime;
			Subsystem = UPCGSubsystem::GetInstance(World);
		}
		void TearDown() override
		{
			GVoxelPCGDisableRegen = false;
			World->DestroyWorld(false);
		}

		FVoxelPCGTrackerKey Key(const uint64 SettingsUID = 7) const
		{
			return {FVoxelObjectPtr(Component), SettingsUID, TEXT("Node")};
		}
	};
}

TEST_F(VoxelPCGTrackerTest, KeysCompareComponentAndSettingsOnly)
{
	const int32 First = FVoxelPCGTracker::Get().FindOrAdd(Key(), false);
	EXPECT_EQ(FVoxelPCGTracker::Get().FindOrAdd(Key(), false), First);
	FVoxelPCGTrackerKey Renamed = Key();
	Renamed.Name = TEXT("Other");
	EXPECT_EQ(FVoxelPCGTracker::Get().FindOrAdd(Renamed, false), First) << "the name is carried along only";
	EXPECT_NE(FVoxelPCGTracker::Get().FindOrAdd(Key(8), false), First);
	EXPECT_NE(FVoxelPCGTracker::Get().FindOrAdd(Key(), true), First);
	EXPECT_EQ(FVoxelPCGTracker::Get().NumEntries(), 2);
}

// Ten invalidations between two ticks: one new counter, one refresh.
TEST_F(VoxelPCGTrackerTest, ManyInvalidationsBetweenTicksBumpAndRefreshOnce)
{
	ASSERT_TRUE(Subsystem);
	const int32 Before = FVoxelPCGTracker::Get().FindOrAdd(Key(), false);
	for (int32 Index = 0; Index < 10; Index++)
	{
		FVoxelPCGTracker::Get().OnInvalidated(Key());
	}
	EXPECT_EQ(FVoxelPCGTracker::Get().NumPendingKeys(), 1);
	FVoxelPCGTracker::Get().Tick();
	const int32 After = FVoxelPCGTracker::Get().FindOrAdd(Key(), false);
	EXPECT_NE(After, Before);
	EXPECT_EQ(Subsystem->NumRefreshRequests, 1);
	FVoxelPCGTracker::Get().Tick();
	EXPECT_EQ(FVoxelPCGTracker::Get().FindOrAdd(Key(), false), After);
	EXPECT_EQ(Subsystem->NumRefreshRequests, 1);
}

// What a pending key does at the next tick, by the component's state.
TEST_F(VoxelPCGTrackerTest, RefreshesOnlyIdleRuntimeComponents)
{
	ASSERT_TRUE(Subsystem);
	ASSERT_NE(IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.pcg.DisableRegen")), nullptr);
	struct FCase
	{
		const TCHAR* Name;
		EPCGComponentGenerationTrigger Trigger;
		bool bDisableRegen;
		bool bGenerating;
		bool bBumped;
		int32 NumRefreshes;
		int32 NumPending;
	};
	for (const FCase& Case : {
		FCase{TEXT("at run time"), EPCGComponentGenerationTrigger::GenerateAtRuntime, false, false, true, 1, 0},
		FCase{TEXT("regeneration disabled"), EPCGComponentGenerationTrigger::GenerateAtRuntime, true, false, true, 0, 0},
		FCase{TEXT("on load"), EPCGComponentGenerationTrigger::GenerateOnLoad, false, false, true, 0, 0},
		FCase{TEXT("on demand"), EPCGComponentGenerationTrigger::GenerateOnDemand, false, false, true, 0, 0},
		FCase{TEXT("generating"), EPCGComponentGenerationTrigger::GenerateAtRuntime, false, true, false, 0, 1},
	})
	{
		FVoxelPCGTracker::Get().Reset();
		Subsystem->NumRefreshRequests = 0;
		Component->GenerationTrigger = Case.Trigger;
		GVoxelPCGDisableRegen = Case.bDisableRegen;
		Component->CurrentGenerationTask = Case.bGenerating ? 1 : InvalidPCGTaskId;

		const int32 Before = FVoxelPCGTracker::Get().FindOrAdd(Key(), false);
		FVoxelPCGTracker::Get().AddPending(Key());
		FVoxelPCGTracker::Get().Tick();
		EXPECT_EQ(FVoxelPCGTracker::Get().FindOrAdd(Key(), false) != Before, Case.bBumped) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(Subsystem->NumRefreshRequests, Case.NumRefreshes) << TCHAR_TO_UTF8(Case.Name);
		EXPECT_EQ(FVoxelPCGTracker::Get().NumPendingKeys(), Case.NumPending) << TCHAR_TO_UTF8(Case.Name);
	}

	// The generating component's key waits, then is bumped and refreshed once it ends.
	Component->CurrentGenerationTask = InvalidPCGTaskId;
	FVoxelPCGTracker::Get().Tick();
	EXPECT_EQ(Subsystem->NumRefreshRequests, 1);
	EXPECT_EQ(FVoxelPCGTracker::Get().NumPendingKeys(), 0);
}

TEST_F(VoxelPCGTrackerTest, InvalidationFromAWorkerArrivesThroughTheGameThread)
{
	std::thread([this] { FVoxelPCGTracker::Get().OnInvalidated(Key()); }).join();
	EXPECT_EQ(FVoxelPCGTracker::Get().NumPendingKeys(), 0);
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_EQ(FVoxelPCGTracker::Get().NumPendingKeys(), 1);
}

// Checksums computed off the game thread while the game thread adds, ticks and sweeps: every
// key comes out once with a stable counter (the thread sanitizer checks the rest).
TEST_F(VoxelPCGTrackerTest, ChecksumLookupsMayRunBesideTheGameThread)
{
	constexpr int32 NumThreads = 4;
	constexpr int32 NumKeys = 500;
	std::atomic<bool> bStop = false;
	TArray<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; Thread++)
	{
		Threads.Emplace([&, Thread]
		{
			for (int32 Index = 0; Index < NumKeys; Index++)
			{
				const FVoxelPCGTrackerKey ThreadKey = Key(uint64(Thread) << 32 | uint64(Index));
				const int32 Counter = FVoxelPCGTracker::Get().FindOrAdd(ThreadKey, false);
				const int32 Again = FVoxelPCGTracker::Get().FindOrAdd(ThreadKey, false);
				// The game thread bumps the first thread's keys between the two reads: they only grow.
				if (Thread == 0)
				{
					EXPECT_GE(Again, Counter);
				}
				else
				{
					EXPECT_EQ(Again, Counter);
				}
			}
		});
	}
	Threads.Emplace([&]
	{
		while (!bStop)
		{
			FVoxelPCGTracker::Get().NumEntries();
		}
	});
	for (int32 Index = 0; Index < 200; Index++)
	{
		FVoxelPCGTracker::Get().AddPending(Key(uint64(Index)));
		FVoxelPCGTracker::Get().Tick();
	}
	for (int32 Thread = 0; Thread < NumThreads; Thread++)
	{
		Threads[Thread].join();
	}
	bStop = true;
	Threads.Last().join();
	// The game thread's keys are among the first thread's.
	EXPECT_EQ(FVoxelPCGTracker::Get().NumEntries(), NumThreads * NumKeys);
}
