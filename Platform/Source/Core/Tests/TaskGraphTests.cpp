/*
 * Exercises task dispatch to the game thread, to workers and to an attached rendering thread. The
 * test body acts as the game thread, so work queued for it stays pending until the body pumps,
 * drains or waits. Lambdas capture locals of the test by reference, which is why each test joins,
 * pumps or waits before it reads results. Flags shared between running threads are atomic, while
 * plain ones are touched by one thread at a time.
 */
#include "Async/Async.h"
#include "Async/Fundamental/Scheduler.h"
#include "Async/TaskGraphInterfaces.h"
#include "CoreGlobals.h"
#include "HAL/PlatformProcess.h"
#include "SchedulerTestFixture.h"
#include "TestGameThread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

class FTaskGraphTest : public FSchedulerTestBase
{
protected:
	void SetUp() override
	{
		FSchedulerTestBase::SetUp();
		// Drains the queue after the base set-up, so that a task left there cannot run inside the
		// test and disturb its order or counts.
		FTestGameThread::Pump();
	}
};

TEST_F(FTaskGraphTest, GameThreadTasksRunInOrderWhenTheQueueIsDrained)
{
	// A plain vector and bool are enough: the tasks that write them run on the game thread, the
	// same thread that reads them.
	std::vector<int32> Order;
	bool bAllOnGameThread = true;
	std::thread Other([&] {
		for (int32 Index = 0; Index < 5; ++Index)
		{
			AsyncTask(ENamedThreads::GameThread, [&Order, &bAllOnGameThread, Index] {
				Order.push_back(Index);
				bAllOnGameThread &= IsInGameThread();
			});
		}
	});
	// Joining first guarantees that all five tasks are queued before the checks, so an empty Order
	// shows that they waited, not that they were late.
	Other.join();
	EXPECT_TRUE(Order.empty()) << "game-thread tasks wait for the game thread to drain its queue";
	EXPECT_EQ(FTaskGraphInterface::Get().GetNumQueuedTasks(ENamedThreads::GameThread), 5);

	FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
	EXPECT_EQ(Order, (std::vector<int32>{0, 1, 2, 3, 4}));
	EXPECT_TRUE(bAllOnGameThread);
}

TEST_F(FTaskGraphTest, OnlyTheGameThreadDrainsItsQueue)
{
	bool bRan = false;
	AsyncTask(ENamedThreads::GameThread, [&] { bRan = true; });
	// The call names the game thread's queue but comes from another thread, so it has to return
	// without running the task.
	std::thread Other([] { FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread); });
	Other.join();
	EXPECT_FALSE(bRan) << "another thread must not run game-thread work";
	FTestGameThread::Pump();
	EXPECT_TRUE(bRan);
}

TEST_F(FTaskGraphTest, AnyThreadTasksRunOnWorkers)
{
	const ENamedThreads::Type Threads[] = {
		ENamedThreads::AnyThread,
		ENamedThreads::AnyHiPriThreadHiPriTask,
		ENamedThreads::AnyNormalThreadNormalTask,
		ENamedThreads::AnyBackgroundThreadNormalTask,
		ENamedThreads::AnyBackgroundHiPriTask,
	};
	for (const ENamedThreads::Type Thread : Threads)
	{
		std::atomic<bool> bOnWorker{false};
		std::atomic<bool> bDone{false};
		FGraphEventRef Event = FFunctionGraphTask::CreateAndDispatchWhenReady([&] {
			bOnWorker = LowLevelTasks::FScheduler::Get().IsWorkerThread();
			bDone = true;
		}, TStatId(), nullptr, Thread);
		// Pumping leaves the task to a worker. Waiting on the event here could run the task on
		// this thread and make bOnWorker false.
		ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return bDone.load(); })) << int32(Thread);
		EXPECT_TRUE(bOnWorker) << int32(Thread);
		// bDone is set inside the body, a moment before the event completes, so IsComplete could
		// still be false without this wait.
		FTaskGraphInterface::Get().WaitUntilTaskCompletes(Event);
		EXPECT_TRUE(Event->IsComplete());
	}
}

TEST_F(FTaskGraphTest, PrerequisitesAndStandaloneEvents)
{
	FGraphEventRef Gate = FGraphEvent::CreateGraphEvent();
	std::atomic<int32> Step{0};
	FGraphEventRef Worker = FFunctionGraphTask::CreateAndDispatchWhenReady([&] {
		// The exchange succeeds only from 0, so Step reaches 1 through this task alone.
		int32 Expected = 0;
		Step.compare_exchange_strong(Expected, 1);
	}, TStatId(), Gate, ENamedThreads::AnyThread);
	FGraphEventArray Prerequisites;
	Prerequisites.Add(Worker);
	bool bGameThreadRanAfterWorker = false;
	// The chain is Gate, then Worker, then Game. Reading Step as 1 proves that the worker body ran
	// first.
	FGraphEventRef Game = FFunctionGraphTask::CreateAndDispatchWhenReady([&] {
		bGameThreadRanAfterWorker = Step.load() == 1 && IsInGameThread();
	}, TStatId(), &Prerequisites, ENamedThreads::GameThread);

	// The sleep gives a worker time to run a wrongly released task, and the pump does the same for
	// the game thread. Without them the two checks could pass merely by being early.
	FPlatformProcess::Sleep(0.01f);
	FTestGameThread::Pump();
	EXPECT_FALSE(Worker->IsComplete()) << "the gate holds the chain back";
	EXPECT_FALSE(Game->IsComplete());

	// The gate has no body of its own, so this call is what completes it and releases Worker.
	Gate->DispatchSubsequents();
	EXPECT_TRUE(Gate->IsComplete());
	// Game sits in this thread's own queue, so the wait has to process that queue for the task to
	// finish.
	FTaskGraphInterface::Get().WaitUntilTaskCompletes(Game, ENamedThreads::GameThread);
	EXPECT_TRUE(bGameThreadRanAfterWorker);
}

// The game thread waits for a worker task that itself waits for game-thread work: the game
// thread keeps draining its queue while it waits, so neither side blocks the other.
TEST_F(FTaskGraphTest, GameThreadWaitDrainsItsQueue)
{
	LowLevelTasks::FScheduler::Get().RestartWorkers(1, 1);
	std::atomic<bool> bWorkerStarted{false};
	FGraphEventRef Worker = FFunctionGraphTask::CreateAndDispatchWhenReady([&] {
		bWorkerStarted = true;
		// Lives on the worker's stack and is captured by reference. The loop below keeps it in
		// scope until the game-thread task has written it.
		std::atomic<bool> bGameThreadPartDone{false};
		AsyncTask(ENamedThreads::GameThread, [&] { bGameThreadPartDone = true; });
		while (!bGameThreadPartDone.load())
		{
			FPlatformProcess::Sleep(0.0005f);
		}
	}, TStatId(), nullptr, ENamedThreads::AnyBackgroundThreadNormalTask);

	// Only wait once a worker holds the task, so that the wait cannot simply run it here.
	while (!bWorkerStarted.load())
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	FTaskGraphInterface::Get().WaitUntilTaskCompletes(Worker);
	EXPECT_TRUE(Worker->IsComplete());
}

TEST_F(FTaskGraphTest, WaitingOnTheGameThreadForAGameThreadTaskRunsIt)
{
	bool bRan = false;
	FGraphEventRef Event = FFunctionGraphTask::CreateAndDispatchWhenReady([&] { bRan = true; }, TStatId(), nullptr, ENamedThreads::GameThread);
	// The task is queued for the very thread that waits, so a wait that merely blocked would hang
	// here.
	Event->Wait();
	EXPECT_TRUE(bRan);
}

TEST_F(FTaskGraphTest, ThreadIdentityAndCounts)
{
	FTaskGraphInterface& TaskGraph = FTaskGraphInterface::Get();
	EXPECT_EQ(TaskGraph.GetCurrentThreadIfKnown(), ENamedThreads::GameThread);
	// Passing true asks for the local queue as well, which turns the answer into GameThread_Local.
	EXPECT_EQ(TaskGraph.GetCurrentThreadIfKnown(true), ENamedThreads::GameThread_Local);
	EXPECT_EQ(ENamedThreads::GetRenderThread(), ENamedThreads::GameThread) << "without a render thread the game thread renders";

	ENamedThreads::Type OnOtherThread = ENamedThreads::GameThread;
	std::thread Other([&] { OnOtherThread = FTaskGraphInterface::Get().GetCurrentThreadIfKnown(); });
	Other.join();
	// A thread that has not attached itself has no name and reports AnyThread.
	EXPECT_EQ(OnOtherThread, ENamedThreads::AnyThread);

	LowLevelTasks::FScheduler::Get().RestartWorkers(2, 6);
	EXPECT_EQ(TaskGraph.GetNumWorkerThreads(), 8);
	EXPECT_EQ(TaskGraph.GetNumForegroundThreads(), 2);
	EXPECT_EQ(TaskGraph.GetNumBackgroundThreads(), 6);
}

TEST_F(FTaskGraphTest, NamedThreadServesUntilAskedToReturn)
{
	std::atomic<int32> NumRun{0};
	std::atomic<bool> bAttached{false};
	std::thread RenderThread([&] {
		FTaskGraphInterface::Get().AttachToThread(ENamedThreads::ActualRenderingThread);
		// Set after attaching, so the test queues work only once the thread is bound to its name.
		bAttached = true;
		FTaskGraphInterface::Get().ProcessThreadUntilRequestReturn(ENamedThreads::ActualRenderingThread);
		FTaskGraphInterface::Get().DetachFromThread(ENamedThreads::ActualRenderingThread);
	});
	while (!bAttached.load())
	{
		FPlatformProcess::Sleep(0.0005f);
	}
	for (int32 Index = 0; Index < 10; ++Index)
	{
		AsyncTask(ENamedThreads::ActualRenderingThread, [&] { ++NumRun; });
	}
	// Queued behind the ten increments, so the render thread runs them all before it reaches the
	// request and leaves its loop.
	AsyncTask(ENamedThreads::ActualRenderingThread, [] { FTaskGraphInterface::Get().RequestReturn(ENamedThreads::ActualRenderingThread); });
	RenderThread.join();
	EXPECT_EQ(NumRun.load(), 10);
}
