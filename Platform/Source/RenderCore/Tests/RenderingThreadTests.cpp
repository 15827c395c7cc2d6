/*
 * Checks how render commands are run, both with a render thread and without one. Tests on the
 * fixture enqueue commands, wait with FlushRenderingCommands or StopRenderingThread, and then look
 * at what the commands recorded. The other tests start no thread, so a command runs on its caller
 * before the enqueue returns. Most commands capture locals by reference, so each test must be sure
 * they have run before those locals go away.
 */
#include "RenderCommandGate.h"

#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "CoreGlobals.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTLS.h"
#include "Misc/CString.h"
#include "RenderingThread.h"
#include "Templates/UniquePtr.h"

#include <atomic>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <vector>

namespace
{
	// What one command saw when it ran: where, under which name, in which place of the sequence.
	struct FCommandRun
	{
		int32 Producer = 0;
		int32 Index = 0;
		uint32 ThreadId = 0;
		bool bInRenderingThread = false;
	};

	class FCommandLog
	{
	public:
		// Called from inside a command, so the thread id and the flag describe where that command
		// ran, not who enqueued it.
		void Record(int32 Producer, int32 Index)
		{
			std::scoped_lock Lock(Mutex);
			Runs.push_back({Producer, Index, FPlatformTLS::GetCurrentThreadId(), IsInRenderingThread()});
		}

		// Returns a copy made under the lock, so the caller can walk it while commands may still
		// be added.
		std::vector<FCommandRun> Get() const
		{
			std::scoped_lock Lock(Mutex);
			return Runs;
		}

	private:
		mutable std::mutex Mutex;
		std::vector<FCommandRun> Runs;
	};

	void EnqueueRecord(FCommandLog& Log, int32 Producer, int32 Index)
	{
		// The log is captured by reference and must outlive the command; producer and index are
		// captured by value because the caller's loop moves on.
		ENQUEUE_RENDER_COMMAND(FRecordCommand)([&Log, Producer, Index](FRHICommandListImmediate&) { Log.Record(Producer, Index); });
	}

	// Each producer's commands arrive complete and in its own order, however producers interleave.
	void ExpectOrderPerProducer(const std::vector<FCommandRun>& Runs, int32 NumProducers, int32 NumPerProducer)
	{
		ASSERT_EQ(int32(Runs.size()), NumProducers * NumPerProducer);
		// NextIndex holds the index expected next from each producer. The sequence (0,0), (1,0),
		// (0,1) passes, while (0,1) before (0,0) fails; a repeated or missing command breaks it as
		// well.
		std::vector<int32> NextIndex(NumProducers, 0);
		for (const FCommandRun& Run : Runs)
		{
			ASSERT_LT(Run.Producer, NumProducers);
			ASSERT_EQ(Run.Index, NextIndex[Run.Producer]) << "producer " << Run.Producer << " out of order";
			++NextIndex[Run.Producer];
		}
	}
}

TEST_F(FRenderingThreadTest, CommandsRunInEnqueueOrderOnTheRenderThread)
{
	FCommandLog Log;
	constexpr int32 NumCommands = 2000;
	for (int32 Index = 0; Index < NumCommands; ++Index)
	{
		EnqueueRecord(Log, 0, Index);
	}
	FlushRenderingCommands();

	const std::vector<FCommandRun> Runs = Log.Get();
	ExpectOrderPerProducer(Runs, 1, NumCommands);
	const uint32 RenderThreadId = GRenderThreadId.load();
	// Zero is the value the id has while no render thread runs.
	EXPECT_NE(RenderThreadId, 0u);
	EXPECT_NE(RenderThreadId, FPlatformTLS::GetCurrentThreadId());
	for (const FCommandRun& Run : Runs)
	{
		EXPECT_EQ(Run.ThreadId, RenderThreadId);
		EXPECT_TRUE(Run.bInRenderingThread);
	}
}

TEST_F(FRenderingThreadTest, CommandsFromSeveralThreadsKeepEachThreadsOrder)
{
	FCommandLog Log;
	constexpr int32 NumProducers = 4;
	constexpr int32 NumPerProducer = 500;
	std::vector<std::thread> Producers;
	for (int32 Producer = 0; Producer < NumProducers; ++Producer)
	{
		// Producer is captured by value, as the loop changes it while the threads are starting.
		Producers.emplace_back([&Log, Producer] {
			for (int32 Index = 0; Index < NumPerProducer; ++Index)
			{
				EnqueueRecord(Log, Producer, Index);
			}
		});
	}
	for (std::thread& Producer : Producers)
	{
		// Joining first means every command is enqueued before the flush, which only waits for
		// earlier ones.
		Producer.join();
	}
	FlushRenderingCommands();
	ExpectOrderPerProducer(Log.Get(), NumProducers, NumPerProducer);
}

TEST_F(FRenderingThreadTest, FlushWaitsForEveryEarlierCommand)
{
	// A slow command first, so the flush is reached while the queue is still full.
	std::atomic<int32> NumRun{0};
	ENQUEUE_RENDER_COMMAND(FSlowCommand)([&NumRun](FRHICommandListImmediate&) {
		FPlatformProcess::Sleep(0.05f);
		++NumRun;
	});
	for (int32 Index = 0; Index < 100; ++Index)
	{
		ENQUEUE_RENDER_COMMAND(FCountCommand)([&NumRun](FRHICommandListImmediate&) { ++NumRun; });
	}
	FlushRenderingCommands();
	// The slow command and the 100 behind it.
	EXPECT_EQ(NumRun.load(), 101);
}

TEST_F(FRenderingThreadTest, QueuedCommandsWaitBehindARunningOne)
{
	FRenderCommandGate Gate;
	// When this returns the render thread is already held inside a command, so the two below can
	// only queue up.
	Gate.Close();
	std::atomic<bool> bWorkRan{false};
	std::atomic<bool> bDeletedBeforeWork{false};
	// The pattern of deferred deletion: the owner's release is enqueued after its work.
	ENQUEUE_RENDER_COMMAND(FWork)([&bWorkRan](FRHICommandListImmediate&) { bWorkRan = true; });
	// Looks at the flag when it runs itself, so it would record true if it had overtaken the work.
	ENQUEUE_RENDER_COMMAND(FDestroy)([&](FRHICommandListImmediate&) { bDeletedBeforeWork = !bWorkRan.load(); });

	// Gives a render thread that wrongly moved on enough time to be noticed.
	FPlatformProcess::Sleep(0.02f);
	EXPECT_FALSE(bWorkRan.load()) << "a command ran while the one before it was still running";
	Gate.Open();
	FlushRenderingCommands();
	EXPECT_TRUE(bWorkRan.load());
	EXPECT_FALSE(bDeletedBeforeWork.load());
}

TEST_F(FRenderingThreadTest, CommandsInsideACommandRunAtOnceAndFlushThereReturns)
{
	std::vector<int32> Order;
	bool bFlushReturned = false;
	ENQUEUE_RENDER_COMMAND(FOuter)([&](FRHICommandListImmediate&) {
		Order.push_back(1);
		// Already on the render thread, so the command runs right here; were it queued, 3 would
		// come before 2.
		ENQUEUE_RENDER_COMMAND(FInner)([&](FRHICommandListImmediate&) { Order.push_back(2); });
		// If this waited, the render thread would wait for a queue that only it can empty.
		FlushRenderingCommands();
		bFlushReturned = true;
		Order.push_back(3);
	});
	FlushRenderingCommands();
	EXPECT_TRUE(bFlushReturned);
	EXPECT_EQ(Order, (std::vector<int32>{1, 2, 3}));
}

TEST_F(FRenderingThreadTest, RenderThreadIdentity)
{
	EXPECT_FALSE(IsInRenderingThread()) << "the game thread is not the render thread while one runs";
	bool bRendering = false;
	bool bActual = false;
	bool bParallel = false;
	// The flags start at the opposite of what is expected, so a command that never ran fails all
	// the checks.
	bool bGameThread = true;
	ENQUEUE_RENDER_COMMAND(FIdentity)([&](FRHICommandListImmediate&) {
		bRendering = IsInRenderingThread();
		bActual = IsInActualRenderingThread();
		bParallel = IsInParallelRenderingThread();
		bGameThread = IsInGameThread();
	});
	FlushRenderingCommands();
	EXPECT_TRUE(bRendering);
	EXPECT_TRUE(bActual);
	EXPECT_TRUE(bParallel);
	EXPECT_FALSE(bGameThread);
	EXPECT_EQ(ENamedThreads::GetRenderThread(), ENamedThreads::ActualRenderingThread);
}

TEST_F(FRenderingThreadTest, TasksSentToTheRenderThreadRunBetweenCommandsInOrder)
{
	FCommandLog Log;
	EnqueueRecord(Log, 0, 0);
	// The task shares the log's numbering with the commands around it, so it must take its place
	// in the same queue to pass the order check.
	AsyncTask(ENamedThreads::GetRenderThread(), [&Log] { Log.Record(0, 1); });
	EnqueueRecord(Log, 0, 2);
	FlushRenderingCommands();
	const std::vector<FCommandRun> Runs = Log.Get();
	ExpectOrderPerProducer(Runs, 1, 3);
	EXPECT_TRUE(Runs[1].bInRenderingThread);
}

TEST_F(FRenderingThreadTest, StopRunsEveryQueuedCommandFirst)
{
	FRenderCommandGate Gate;
	// Holding the thread here makes sure that all 200 commands are still waiting when the stop
	// begins.
	Gate.Close();
	FCommandLog Log;
	for (int32 Index = 0; Index < 200; ++Index)
	{
		EnqueueRecord(Log, 0, Index);
	}
	// Stop blocks behind the gate; another thread opens it a little later.
	std::thread Opener([&Gate] {
		FPlatformProcess::Sleep(0.02f);
		Gate.Open();
	});
	// Returns only when the queue has been emptied, which is why the log is checked without a
	// flush. The fixture's TearDown stops once more, with the thread already gone.
	StopRenderingThread();
	Opener.join();

	EXPECT_FALSE(GIsThreadedRendering.load());
	EXPECT_EQ(GRenderThreadId.load(), 0u);
	ExpectOrderPerProducer(Log.Get(), 1, 200);

	// With the thread gone, the next command runs at once on the caller.
	EnqueueRecord(Log, 0, 200);
	const std::vector<FCommandRun> Runs = Log.Get();
	ASSERT_EQ(Runs.size(), 201u);
	EXPECT_EQ(Runs.back().ThreadId, FPlatformTLS::GetCurrentThreadId());
}

TEST_F(FRenderingThreadTest, CommandsEnqueuedWhileStoppingRunOnceAndInOrder)
{
	// A producer keeps enqueueing across the stop: its commands are split between the render
	// thread and inline execution, and none may be lost, repeated or reordered.
	FCommandLog Log;
	constexpr int32 NumCommands = 20000;
	std::atomic<bool> bProducerStarted{false};
	std::thread Producer([&] {
		for (int32 Index = 0; Index < NumCommands; ++Index)
		{
			EnqueueRecord(Log, 0, Index);
			// Set after an enqueue, so the stop below begins only once the producer is at work.
			bProducerStarted = true;
		}
	});
	while (!bProducerStarted.load())
	{
		FPlatformProcess::Sleep(0.0f);
	}
	StopRenderingThread();
	Producer.join();
	// After the join every command has run, either before the stop finished or inline on the
	// producer, so no flush is needed.
	ExpectOrderPerProducer(Log.Get(), 1, NumCommands);
}

TEST_F(FRenderingThreadTest, RestartsAfterStop)
{
	// A stop must leave nothing behind that keeps a second start from working; TearDown then stops
	// the new thread.
	StopRenderingThread();
	StartRenderingThread();
	ASSERT_TRUE(GIsThreadedRendering.load());
	FCommandLog Log;
	EnqueueRecord(Log, 0, 0);
	FlushRenderingCommands();
	const std::vector<FCommandRun> Runs = Log.Get();
	ASSERT_EQ(Runs.size(), 1u);
	EXPECT_TRUE(Runs[0].bInRenderingThread);
}

TEST_F(FRenderingThreadTest, OnlyTheGameThreadStartsOrStopsTheRenderThread)
{
	// The request comes from a thread that is not the game thread and must have no effect.
	std::thread Other([] { StopRenderingThread(); });
	Other.join();
	EXPECT_TRUE(GIsThreadedRendering.load()) << "a stop from another thread was obeyed";

	// Obeying this would make the render thread wait for its own end.
	ENQUEUE_RENDER_COMMAND(FStopFromInside)([](FRHICommandListImmediate&) { StopRenderingThread(); });
	FlushRenderingCommands();
	EXPECT_TRUE(GIsThreadedRendering.load()) << "a stop from inside a render command was obeyed";
}

TEST(RenderingThreadInline, CommandsRunAtOnceOnTheCallerWithoutARenderThread)
{
	ASSERT_FALSE(GIsThreadedRendering.load());
	FCommandLog Log;
	EnqueueRecord(Log, 0, 0);
	std::vector<FCommandRun> Runs = Log.Get();
	ASSERT_EQ(Runs.size(), 1u) << "the command did not run before the enqueue returned";
	EXPECT_EQ(Runs[0].ThreadId, FPlatformTLS::GetCurrentThreadId());

	uint32 WorkerId = 0;
	// The worker runs its command on itself: without a render thread the caller takes over that
	// role, whichever thread it is.
	std::thread Worker([&] {
		WorkerId = FPlatformTLS::GetCurrentThreadId();
		EnqueueRecord(Log, 0, 1);
	});
	Worker.join();
	Runs = Log.Get();
	ASSERT_EQ(Runs.size(), 2u);
	EXPECT_EQ(Runs[1].ThreadId, WorkerId);
	EXPECT_TRUE(Runs[0].bInRenderingThread && Runs[1].bInRenderingThread) << "an inline command is render-thread code";

	// With no render thread there is nothing to wait for, and the call has to return.
	FlushRenderingCommands();
}

TEST(RenderingThreadInline, CommandsFromDifferentThreadsNeverOverlap)
{
	// NumInside counts the commands running at this moment and MaxInside keeps the highest count
	// seen. Two overlapping commands would raise it to 2.
	std::atomic<int32> NumInside{0};
	std::atomic<int32> MaxInside{0};
	std::atomic<int32> NumRun{0};
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < 4; ++Thread)
	{
		Threads.emplace_back([&] {
			for (int32 Index = 0; Index < 200; ++Index)
			{
				ENQUEUE_RENDER_COMMAND(FOverlap)([&](FRHICommandListImmediate&) {
					const int32 Inside = ++NumInside;
					int32 Max = MaxInside.load();
					// Raises the maximum without a lock: a failed exchange reloads Max, and the
					// loop ends once the stored value is at least Inside.
					while (Inside > Max && !MaxInside.compare_exchange_weak(Max, Inside))
					{
					}
					// Gives the other threads a chance to enter while this command is still
					// counted as inside.
					std::this_thread::yield();
					--NumInside;
					++NumRun;
				});
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	// Four threads with 200 commands each.
	EXPECT_EQ(NumRun.load(), 800);
	EXPECT_EQ(MaxInside.load(), 1);
}

TEST(RenderingThreadInline, NestedCommandRunsInsideItsParent)
{
	std::vector<int32> Order;
	ENQUEUE_RENDER_COMMAND(FOuter)([&](FRHICommandListImmediate&) {
		Order.push_back(1);
		ENQUEUE_RENDER_COMMAND(FInner)([&](FRHICommandListImmediate&) { Order.push_back(2); });
		// Called from inside a command that runs inline; it must return here as well instead of
		// waiting for its own parent.
		FlushRenderingCommands();
		Order.push_back(3);
	});
	EXPECT_EQ(Order, (std::vector<int32>{1, 2, 3}));
}

TEST(RenderingThreadCommand, CarriesItsNameAndTheImmediateList)
{
	const TCHAR* SeenName = nullptr;
	FRHICommandListImmediate* SeenList = nullptr;
	ENQUEUE_RENDER_COMMAND(FVoxelTaskContext)([&](FRHICommandListImmediate& RHICmdList) {
		// The name is the type given to the macro, and it can be asked for only while the command
		// runs; afterwards it is null again.
		SeenName = FRenderCommandQueue::GetExecutingCommandName();
		SeenList = &RHICmdList;
	});
	ASSERT_NE(SeenName, nullptr);
	EXPECT_EQ(FCString::Strcmp(SeenName, TEXT("FVoxelTaskContext")), 0);
	EXPECT_EQ(SeenList, &GetImmediateCommandList_ForRenderCommand());
	EXPECT_TRUE(SeenList->IsImmediate());
	EXPECT_EQ(FRenderCommandQueue::GetExecutingCommandName(), nullptr);

	// A command may also take no list, and may own what it captures.
	TUniquePtr<int32> Owned = MakeUnique<int32>(7);
	int32 Seen = 0;
	// The lambda owns a unique pointer and so can be moved but not copied, which the queue has to
	// support. It runs inline, so Seen can be read without a flush.
	ENQUEUE_RENDER_COMMAND(FMoveOnly)([Owned = MoveTemp(Owned), &Seen]() { Seen = *Owned; });
	EXPECT_EQ(Seen, 7);
}
