#include "Async/Fundamental/Scheduler.h"
#include "Containers/Ticker.h"
#include "Utilities/VoxelThreadUtilities.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelTaskContext.h"
#include "RenderingThread.h"
#include "Tasks/VoxelTaskContextRegistry.h"
#include "VoxelTestUtilities.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

class VoxelTaskContextTest : public FVoxelWorkersTest
{
protected:
	static bool IsSlotFree(int32 Index)
	{
		FVoxelTaskContextRegistry& Registry = FVoxelTaskContextRegistry::Get();
		FVoxelScopeReadLock Lock(Registry.Lock);
		return Registry.GetContextLocked(Index) == nullptr;
	}

	// Dispatches NumFunctions background functions that each wait, 5 s at most, until all have
	// started, and waits until they have run: how many saw all the others start, NumFunctions when
	// they ran at once.
	static int32 RunFunctionsThatWaitForEachOther(const TCHAR* Name, int32 NumFunctions)
	{
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(Name));
		std::atomic<int32> NumStarted{0};
		std::atomic<int32> NumMet{0};
		for (int32 Index = 0; Index < NumFunctions; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::Background, [&]
			{
				NumStarted.fetch_add(1);
				if (VoxelWaitUntil([&] { return NumStarted.load() == NumFunctions; }, 5.0))
				{
					NumMet.fetch_add(1);
				}
			});
		}
		// Not a flush: the game thread would run one itself.
		EXPECT_TRUE(VoxelWaitUntil([&] { return Context->GetNumPendingTasks() == 0; }, 20.0)) << "the functions did not all run";
		return NumMet.load();
	}
};
VOXEL_INSTANTIATE_WORKER_SETUPS(VoxelTaskContextTest);

// The tests that need several background workers at once, run only with the set-ups that start them.
class VoxelTaskContextManyWorkersTest : public VoxelTaskContextTest
{
};
INSTANTIATE_TEST_SUITE_P(Workers, VoxelTaskContextManyWorkersTest, testing::Values(FVoxelWorkerSetup{4, 4}),
	[](const testing::TestParamInfo<FVoxelWorkerSetup>& Info) { return PrintToString(Info.param); });

TEST_P(VoxelTaskContextTest, CapQueuesTheRestAndTheDrainStartsTheWholePage)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Cap")), 2);
	FVoxelTestGate FirstGate;
	FVoxelTestGate OthersGate;
	std::atomic<int32> NumStarted{0};
	std::atomic<int32> MaxRunning{0};
	std::atomic<int32> NumRunning{0};
	std::atomic<int32> NumFinished{0};

	for (int32 Index = 0; Index < 5; ++Index)
	{
		Context->Dispatch(EVoxelTaskThread::Background, [&, Index]
		{
			const int32 Running = NumRunning.fetch_add(1) + 1;
			int32 Max = MaxRunning.load();
			while (Running > Max && !MaxRunning.compare_exchange_weak(Max, Running))
			{
			}
			NumStarted.fetch_add(1);
			(Index == 0 ? FirstGate : OthersGate).Wait();
			NumRunning.fetch_sub(1);
			NumFinished.fetch_add(1);
		});
	}

	EXPECT_EQ(Context->GetNumPendingTasks(), 5);
	EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), 2);
	EXPECT_EQ(Context->GetNumQueuedBackgroundTasks(), 3);

	// When the first task finishes, the drain launches the whole page of 3 although the cap is 2:
	// 4 tasks count as running, whatever the number of workers that can run them.
	FirstGate.Open();
	ASSERT_TRUE(VoxelWaitUntil([&] { return Context->GetNumPendingTasks() == 4 && Context->GetNumQueuedBackgroundTasks() == 0; }));
	EXPECT_EQ(NumFinished.load(), 1);
	EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), 4);
	if (GetParam().NumBackground >= 4)
	{
		// Only with enough workers can the 3 launched tasks run beside the one still blocked.
		ASSERT_TRUE(VoxelWaitUntil([&] { return NumStarted.load() == 5; }));
		EXPECT_EQ(MaxRunning.load(), 4);
	}
	OthersGate.Open();

	ASSERT_TRUE(VoxelPumpUntil([&] { return NumFinished.load() == 5 && Context->GetNumPendingTasks() == 0; }));
	EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), 0);
}

TEST_P(VoxelTaskContextTest, CancelDropsQueuedWorkAndFixesTheCounters)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Cancel")), 1);
	std::atomic<int32> NumRun{0};
	FVoxelTestGate Gate;

	for (int32 Index = 0; Index < 3; ++Index)
	{
		Context->Dispatch(EVoxelTaskThread::GameThread, [&] { NumRun.fetch_add(1); });
	}
	std::atomic<bool> bStarted{false};
	Context->Dispatch(EVoxelTaskThread::Background, [&] { bStarted.store(true); Gate.Wait(); NumRun.fetch_add(100); });
	Context->Dispatch(EVoxelTaskThread::Background, [&] { NumRun.fetch_add(1000); });
	Context->Dispatch(EVoxelTaskThread::Background, [&] { NumRun.fetch_add(1000); });
	EXPECT_EQ(Context->GetNumPendingTasks(), 6);
	EXPECT_EQ(Context->GetNumQueuedBackgroundTasks(), 2);
	ASSERT_TRUE(VoxelWaitUntil([&] { return bStarted.load(); }));

	Context->CancelTasks();
	// 3 game-thread and 2 queued background functions dropped; the running one is not interrupted.
	EXPECT_EQ(Context->GetNumPendingTasks(), 1);
	EXPECT_FALSE(Context->GetWeakRef().Pin());

	Context->Dispatch(EVoxelTaskThread::Background, [&] { NumRun.fetch_add(10000); });
	EXPECT_EQ(Context->GetNumPendingTasks(), 1);

	Gate.Open();
	Context->FlushAllTasks();
	EXPECT_EQ(Context->GetNumPendingTasks(), 0);
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_EQ(NumRun.load(), 100);
}

TEST_P(VoxelTaskContextTest, WeakReferenceFailsAfterDestructionEvenWhenTheSlotIsReused)
{
	FVoxelTaskContextWeakRef OldRef;
	{
		TSharedPtr<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Old")));
		OldRef = Context->GetWeakRef();
		EXPECT_TRUE(OldRef.Pin());
	}
	// Released contexts are cancelled at once and unregistered by a worker once idle.
	EXPECT_FALSE(OldRef.Pin());
	ASSERT_TRUE(VoxelPumpUntil([&] { return IsSlotFree(OldRef.Index); }));

	TArray<TSharedRef<FVoxelTaskContext>> NewContexts;
	bool bReused = false;
	for (int32 Index = 0; Index < 64 && !bReused; ++Index)
	{
		NewContexts.Add(FVoxelTaskContext::Create(FName(TEXT("New"))));
		if (NewContexts.Last()->GetWeakRef().Index == OldRef.Index)
		{
			bReused = true;
			EXPECT_NE(NewContexts.Last()->GetWeakRef().Serial, OldRef.Serial);
		}
	}
	EXPECT_TRUE(bReused);
	EXPECT_FALSE(OldRef.Pin());
}

TEST_P(VoxelTaskContextTest, ContextWithAQueuedRenderCommandIsDeletedOnlyAfterIt)
{
	StartRenderingThread();
	FVoxelTestGate Gate;
	ENQUEUE_RENDER_COMMAND(FVoxelTestBlockRenderThread)([&Gate](FRHICommandListImmediate&)
	{
		Gate.Wait();
	});

	std::atomic<bool> bCommandRan{false};
	FVoxelTaskContextWeakRef WeakRef;
	{
		TSharedPtr<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Render")));
		WeakRef = Context->GetWeakRef();
		Context->Dispatch(EVoxelTaskThread::RenderThread, [&] { bCommandRan.store(true); });
		EXPECT_EQ(Context->GetNumPendingRenderCommands(), 1);
	}

	// The render command and then the deletion wait in the render queue.
	FPlatformProcess::Sleep(0.01f);
	EXPECT_FALSE(IsSlotFree(WeakRef.Index));

	Gate.Open();
	FlushRenderingCommands();
	// The context was cancelled when released, so its command ran but skipped its function.
	EXPECT_FALSE(bCommandRan.load());
	ASSERT_TRUE(VoxelPumpUntil([&] { return IsSlotFree(WeakRef.Index); }));
	StopRenderingThread();
}

TEST_P(VoxelTaskContextTest, RenderCommandRunsWithTheContextCurrent)
{
	for (const bool bThreaded : {false, true})
	{
		if (bThreaded)
		{
			StartRenderingThread();
		}
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("RenderRun")));
		std::atomic<FVoxelTaskContext*> SeenContext{nullptr};
		std::atomic<bool> bOnRenderThread{false};
		Context->Dispatch(EVoxelTaskThread::RenderThread, [&]
		{
			SeenContext.store(FVoxelTaskContext::GetCurrent());
			bOnRenderThread.store(IsInRenderingThread());
		});
		// The flush on the game thread flushes the render commands.
		Context->FlushAllTasks();
		EXPECT_EQ(SeenContext.load(), &Context.Get());
		if (bThreaded)
		{
			EXPECT_TRUE(bOnRenderThread.load());
		}
		EXPECT_EQ(Context->GetNumPendingRenderCommands(), 0);
		if (bThreaded)
		{
			StopRenderingThread();
		}
	}
}

TEST_P(VoxelTaskContextTest, ExecuteSynchronouslyRunsBackgroundDispatchesInline)
{
	TArray<int32> Order;
	const FVoxelFuture Future = FVoxelTaskContext::ExecuteSynchronously([&]
	{
		Order.Add(1);
		Dized::AsyncTask(EVoxelTaskThread::Background, [&]
		{
			EXPECT_EQ(FVoxelTaskContext::GetCurrent(), GVoxelSynchronousTaskContext);
			Order.Add(2);
		});
		Order.Add(3);
		FVoxelPromise Promise;
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [Promise]
		{
			Promise.Set();
		});
		return Promise.GetFuture();
	});
	EXPECT_TRUE(Future.IsComplete());
	EXPECT_EQ(Order, (TArray<int32>{1, 2, 3}));
	EXPECT_EQ(FVoxelTaskContext::GetCurrent(), nullptr);
}

TEST_P(VoxelTaskContextTest, GameThreadQueueRunsInOrderWithTheContextCurrent)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("GameThread")));
	TArray<int32> Order;
	std::mutex OrderMutex;

	// Dispatched from a worker, drained on the game thread.
	std::thread Producer([&]
	{
		for (int32 Index = 0; Index < 2000; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::GameThread, [&, Index]
			{
				EXPECT_TRUE(IsInGameThread());
				EXPECT_EQ(FVoxelTaskContext::GetCurrent(), &Context.Get());
				std::lock_guard Lock(OrderMutex);
				Order.Add(Index);
			});
		}
	});
	Producer.join();
	EXPECT_EQ(Context->GetNumPendingTasks(), 2000);

	// Work queued while a pass runs waits for the next pass.
	Context->Dispatch(EVoxelTaskThread::GameThread, [&]
	{
		Context->Dispatch(EVoxelTaskThread::GameThread, [&] { Order.Add(-1); });
	});
	bool bAnyProcessed = false;
	Context->ProcessGameThreadTasks(bAnyProcessed);
	EXPECT_TRUE(bAnyProcessed);
	ASSERT_EQ(Order.Num(), 2000);
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		ASSERT_EQ(Order[Index], Index);
	}
	EXPECT_EQ(Context->GetNumPendingTasks(), 1);
	Context->FlushAllTasks();
	EXPECT_EQ(Order.Last(), -1);
	EXPECT_EQ(Context->GetNumPendingTasks(), 0);
}

TEST_P(VoxelTaskContextTest, NoAsyncRunsBackgroundWorkOnTheGameThread)
{
	GVoxelNoAsync.store(true);
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("NoAsync")), 2);
	std::atomic<int32> NumOnGameThread{0};
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Context->Dispatch(EVoxelTaskThread::Background, [&]
		{
			if (IsInGameThread())
			{
				NumOnGameThread.fetch_add(1);
			}
		});
	}
	// Still counted against the cap.
	EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), 2);
	ASSERT_TRUE(VoxelPumpUntil([&] { return Context->GetNumPendingTasks() == 0; }));
	EXPECT_EQ(NumOnGameThread.load(), 5);
	GVoxelNoAsync.store(false);
}

namespace
{
	// A flush that never returns would hang the whole test binary; this ends it with a message instead.
	class FHangWatchdog
	{
	public:
		explicit FHangWatchdog(const char* InWhat, double TimeoutSeconds = 20.0)
			: What(InWhat)
			, Thread([this, TimeoutSeconds]
			{
				std::unique_lock Lock(Mutex);
				if (!Condition.wait_for(Lock, std::chrono::duration<double>(TimeoutSeconds), [this] { return bDone; }))
				{
					std::fprintf(stderr, "%s did not return: it hangs\n", What);
					std::abort();
				}
			})
		{
		}

		~FHangWatchdog()
		{
			{
				std::scoped_lock Lock(Mutex);
				bDone = true;
			}
			Condition.notify_all();
			Thread.join();
		}

	private:
		const char* What;
		std::mutex Mutex;
		std::condition_variable Condition;
		bool bDone = false;
		std::thread Thread;
	};
}

// Under "voxel.NoAsync" background work waits in the engine's game-thread queue: a flush on the
// game thread must run that queue too, or it waits for work only it could run.
TEST_P(VoxelTaskContextTest, NoAsyncFlushOnTheGameThreadRunsTheBackgroundWork)
{
	GVoxelNoAsync.store(true);
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("NoAsyncFlush")), 2);
	int32 NumOnGameThread = 0;
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Context->Dispatch(EVoxelTaskThread::Background, [&NumOnGameThread]
		{
			NumOnGameThread += IsInGameThread() ? 1 : 0;
		});
	}
	{
		FHangWatchdog Watchdog("FlushAllTasks after a background dispatch under voxel.NoAsync");
		Context->FlushAllTasks();
	}
	EXPECT_EQ(NumOnGameThread, 5);
	EXPECT_EQ(Context->GetNumPendingTasks(), 0);
	EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), 0);
}

// The drain that every game-thread wait for voxel work runs (a world's begin-play wait, a settle
// loop) runs the background work that "voxel.NoAsync" queued for the game thread too: left for the
// end of the frame, it kept such a wait waiting until its timeout.
TEST_P(VoxelTaskContextTest, NoAsyncDrainOfTheGameThreadQueuesRunsTheBackgroundWork)
{
	GVoxelNoAsync.store(true);
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("NoAsyncDrain")), 2);
	int32 NumRun = 0;
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Context->Dispatch(EVoxelTaskThread::Background, [&NumRun]
		{
			NumRun++;
		});
	}
	bool bAnyProcessed = false;
	FVoxelTaskContext::ProcessAllGameThreadTasks(bAnyProcessed);
	GVoxelNoAsync.store(false);
	EXPECT_TRUE(bAnyProcessed);
	EXPECT_EQ(NumRun, 5);
	EXPECT_EQ(Context->GetNumPendingTasks(), 0);
}

// The shut-down case: a context released while its work is still queued is deleted by a task of
// the global context, which under "voxel.NoAsync" also waits in the engine's game-thread queue;
// the flush of the global context (as at module pre-unload) runs it and the context goes away.
TEST_P(VoxelTaskContextTest, NoAsyncFlushOfTheGlobalContextDeletesAReleasedContext)
{
	GVoxelNoAsync.store(true);
	int32 Index = -1;
	{
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("ReleasedInTheLastFrame")));
		Index = Context->GetWeakRef().Index;
		Context->Dispatch(EVoxelTaskThread::Background, [] {});
	}
	EXPECT_FALSE(IsSlotFree(Index)) << "deleted before its queued work was accounted for";
	{
		FHangWatchdog Watchdog("The global context's flush under voxel.NoAsync");
		GVoxelGlobalTaskContext->FlushAllTasks();
	}
	EXPECT_TRUE(IsSlotFree(Index));
}

// Off the game thread the hand-over to the ticker is a game-thread task that the dispatching
// context also counts as a pending promise, so a flush waits for the hand-over but not for the delay.
TEST_P(VoxelTaskContextTest, DelayedGameThreadCallCountsItsHandOverAsAPendingPromise)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Delayed")));
	const std::shared_ptr<std::atomic<int32>> NumCalls = std::make_shared<std::atomic<int32>>(0);
	std::thread([&]
	{
		FVoxelTaskContextScope Scope(*Context);
		FVoxelUtilities::RunOnGameThreadAfterDelay([NumCalls] { NumCalls->fetch_add(1); }, 0.5f);
	}).join();

	EXPECT_EQ(Context->GetNumPendingPromises(), 1);
	EXPECT_EQ(Context->GetNumQueuedGameThreadTasks(), 1);
	Context->FlushAllTasks();
	EXPECT_EQ(Context->GetNumPendingPromises(), 0);
	EXPECT_EQ(Context->GetNumPendingTasks(), 0);
	EXPECT_EQ(NumCalls->load(), 0) << "the flush waited for the delay too";

	FTSTicker::GetCoreTicker().Tick(1.0f);
	EXPECT_EQ(NumCalls->load(), 1);
}

// With no task context at all (before the voxel module starts), the hand-over goes through the
// engine's game-thread queue instead.
TEST_P(VoxelTaskContextTest, DelayedGameThreadCallWithoutAnyContextGoesThroughTheEngineQueue)
{
	const std::shared_ptr<std::atomic<int32>> NumCalls = std::make_shared<std::atomic<int32>>(0);
	FVoxelTaskContext* const GlobalContext = GVoxelGlobalTaskContext;
	GVoxelGlobalTaskContext = nullptr;
	std::thread([&] { FVoxelUtilities::RunOnGameThreadAfterDelay([NumCalls] { NumCalls->fetch_add(1); }, 0.5f); }).join();
	GVoxelGlobalTaskContext = GlobalContext;

	FTestGameThread::Pump();
	EXPECT_EQ(NumCalls->load(), 0) << "ran before the delay";
	FTSTicker::GetCoreTicker().Tick(1.0f);
	EXPECT_EQ(NumCalls->load(), 1);
}

TEST_P(VoxelTaskContextTest, InlineDispatchRestoresThePreviousContext)
{
	const TSharedRef<FVoxelTaskContext> Outer = FVoxelTaskContext::Create(FName(TEXT("Outer")));
	const TSharedRef<FVoxelTaskContext> Inner = FVoxelTaskContext::Create(FName(TEXT("Inner")));
	Outer->Dispatch(EVoxelTaskThread::Inline, [&]
	{
		EXPECT_EQ(&FVoxelTaskContext::Get(), &Outer.Get());
		Inner->Dispatch(EVoxelTaskThread::Inline, [&]
		{
			EXPECT_EQ(&FVoxelTaskContext::Get(), &Inner.Get());
			EXPECT_FALSE(FVoxelTaskContext::ShouldCancel());
			Inner->CancelTasks();
			EXPECT_TRUE(FVoxelTaskContext::ShouldCancel());
			EXPECT_TRUE(FVoxelTaskContext::GetCurrentCancelFlag()->load());
		});
		EXPECT_EQ(&FVoxelTaskContext::Get(), &Outer.Get());
	});
	EXPECT_EQ(&FVoxelTaskContext::Get(), GVoxelGlobalTaskContext);
	EXPECT_EQ(Outer->GetNumPendingTasks(), 0);
}

TEST_P(VoxelTaskContextTest, ManyDispatchesFromManyThreadsAllRunOnce)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Many")), 8);
	constexpr int32 NumThreads = 4;
	constexpr int32 NumPerThread = 2000;
	std::atomic<int32> NumRun{0};
	TArray<std::thread> Threads;
	for (int32 ThreadIndex = 0; ThreadIndex < NumThreads; ++ThreadIndex)
	{
		Threads.Emplace([&]
		{
			for (int32 Index = 0; Index < NumPerThread; ++Index)
			{
				Context->Dispatch(EVoxelTaskThread::Background, [&] { NumRun.fetch_add(1); });
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	Context->FlushAllTasks();
	EXPECT_EQ(NumRun.load(), NumThreads * NumPerThread);
	EXPECT_EQ(Context->GetNumPendingTasks(), 0);
	EXPECT_EQ(Context->GetNumQueuedBackgroundTasks(), 0);
}

TEST_P(VoxelTaskContextTest, TaskWrapperAndTotalTimeWrapEveryDispatch)
{
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Wrapped")));
	static std::atomic<int32> NumWrapped;
	NumWrapped.store(0);
	Context->TaskWrapper = [](void* Argument, FVoxelTaskFunction&& Function) -> FVoxelTaskFunction
	{
		EXPECT_EQ(Argument, reinterpret_cast<void*>(42));
		return [Inner = MoveTemp(Function)]
		{
			NumWrapped.fetch_add(1);
			Inner();
		};
	};
	Context->TaskWrapperArgument = reinterpret_cast<void*>(42);
	Context->bComputeTotalTime = true;

	Context->Dispatch(EVoxelTaskThread::Background, [] { FPlatformProcess::Sleep(0.002f); });
	Context->Dispatch(EVoxelTaskThread::Inline, [] {});
	Context->FlushAllTasks();
	EXPECT_EQ(NumWrapped.load(), 2);
	EXPECT_GE(Context->TotalTime.load(), 0.0015);
}

TEST_P(VoxelTaskContextTest, TrackingTasksPinsAndPromisesLeavesNothingBehind)
{
	GVoxelTrackTasks.store(true);
	GVoxelTrackAllPromisesCallstacks.store(true);
	{
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Tracked")), 4);
		EXPECT_TRUE(Context->bTrackPromises);
		std::atomic<int32> NumRun{0};
		TArray<FVoxelPromise> Promises;
		for (int32 Index = 0; Index < 3; ++Index)
		{
			Promises.Emplace(&Context.Get());
		}
		for (int32 Index = 0; Index < 50; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::Background, [&, WeakRef = Context->GetWeakRef()]
			{
				const FVoxelTaskContextPin Pin = WeakRef.Pin();
				EXPECT_TRUE(Pin);
				NumRun.fetch_add(1);
			});
		}
		Context->FlushTasksUntil([&] { return Context->GetNumPendingTasks() == 0; });
		EXPECT_EQ(NumRun.load(), 50);
		Context->LogPromiseCallstacks();
		for (const FVoxelPromise& Promise : Promises)
		{
			Promise.Set();
		}
		Context->FlushAllTasks();
		EXPECT_EQ(Context->GetNumPins(), 0);
	}
	GVoxelTrackTasks.store(false);
	GVoxelTrackAllPromisesCallstacks.store(false);
}

// With no worker running, started work waits for one; a flush on the game thread runs it itself,
// in dispatch order and within the cap. A drain still hands out a whole page: when the first task
// ends, the running count drops below the cap and the oldest 128 queued tasks all start, so the
// count peaks at exactly the cap plus 127. A large cap with a drained page on top starts more work
// than the context keeps ready for its runners in one place: the rest waits elsewhere, and all of it
// still runs once, in dispatch order.
TEST_P(VoxelTaskContextTest, GameThreadFlushRunsTheStartedWorkInOrderWhenNoWorkerRuns)
{
	const struct
	{
		const char* Name;
		int32 Cap;
		int32 NumFunctions;
	} Cases[] = {
		{"small cap", 4, 300},
		{"large cap", 4096, 4096 + 3 * 128},
	};
	for (const auto& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Helped")), Case.Cap);
		LowLevelTasks::FScheduler::Get().StopWorkers();
		TArray<int32> Order;
		int32 MaxRunning = 0;
		bool bAllOnGameThread = true;
		for (int32 Index = 0; Index < Case.NumFunctions; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::Background, [&, Index]
			{
				bAllOnGameThread = bAllOnGameThread && IsInGameThread();
				MaxRunning = FMath::Max(MaxRunning, Context->GetNumRunningBackgroundTasks());
				Order.Add(Index);
			});
		}
		EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), Case.Cap);
		EXPECT_EQ(Context->GetNumQueuedBackgroundTasks(), Case.NumFunctions - Case.Cap);
		EXPECT_EQ(Context->GetNumPendingTasks(), Case.NumFunctions);
		{
			FHangWatchdog Watchdog("A game-thread flush with no worker running");
			Context->FlushAllTasks();
		}
		EXPECT_TRUE(bAllOnGameThread);
		ASSERT_EQ(Order.Num(), Case.NumFunctions);
		for (int32 Index = 0; Index < Case.NumFunctions; ++Index)
		{
			ASSERT_EQ(Order[Index], Index);
		}
		EXPECT_EQ(MaxRunning, Case.Cap + 127);
		EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), 0);
		EXPECT_EQ(Context->GetNumQueuedBackgroundTasks(), 0);
		EXPECT_EQ(Context->GetNumPendingTasks(), 0);
	}
}

// The same backlog taken by workers instead: what did not fit beside the ready work is handed back
// to the takers while they take, and still runs once each, in dispatch order where one worker takes
// (the lone background worker, while foreground tasks hold the foreground workers, which would take
// runners too).
TEST_P(VoxelTaskContextTest, WorkersRunStartedWorkBeyondALargeCapOnceEach)
{
	constexpr int32 Cap = 4096;
	constexpr int32 NumFunctions = Cap + 3 * 128;
	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	const bool bOneTaker = GetParam().NumBackground == 1;
	for (int32 Round = 0; Round < 3; ++Round)
	{
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("WideOnWorkers")), Cap);
		Scheduler.StopWorkers();
		std::unique_ptr<std::atomic<int32>[]> NumRuns(new std::atomic<int32>[NumFunctions]);
		for (int32 Index = 0; Index < NumFunctions; ++Index)
		{
			NumRuns[Index].store(0);
		}
		FVoxelSpinLock OrderLock;
		TArray<int32> Order;
		std::thread::id FirstTaker;
		bool bSeveralTakers = false;
		for (int32 Index = 0; Index < NumFunctions; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::Background, [&, Index]
			{
				NumRuns[Index].fetch_add(1);
				FVoxelScopeLock Lock(OrderLock);
				if (Order.Num() == 0)
				{
					FirstTaker = std::this_thread::get_id();
				}
				bSeveralTakers = bSeveralTakers || std::this_thread::get_id() != FirstTaker;
				Order.Add(Index);
			});
		}
		// Queued before the workers start, at a priority they look at first: each foreground worker
		// takes one and holds it until the backlog has run. (A worker that found the queue busy the
		// moment it started may run a function first: the order is then not one taker's.)
		std::atomic<bool> bReleaseForeground{false};
		const int32 NumHolders = bOneTaker ? int32(GetParam().NumForeground) : 0;
		std::unique_ptr<LowLevelTasks::FTask[]> Holders(new LowLevelTasks::FTask[FMath::Max(NumHolders, 1)]);
		for (int32 Index = 0; Index < NumHolders; ++Index)
		{
			Holders[Index].Init(TEXT("HoldForeground"), LowLevelTasks::ETaskPriority::High, [&bReleaseForeground]
			{
				VoxelWaitUntil([&] { return bReleaseForeground.load(); }, 30.0);
			});
			LowLevelTasks::TryLaunch(Holders[Index]);
		}
		Scheduler.RestartWorkers(GetParam().NumForeground, GetParam().NumBackground);
		// Not a flush: the game thread would take the work itself.
		const bool bAllRan = VoxelWaitUntil([&] { return Context->GetNumPendingTasks() == 0; }, 20.0);
		bReleaseForeground.store(true);
		for (int32 Index = 0; Index < NumHolders; ++Index)
		{
			Scheduler.WaitUntil([&] { return Holders[Index].IsCompleted(); });
		}
		ASSERT_TRUE(bAllRan) << "round " << Round;
		int32 NumWrong = 0;
		for (int32 Index = 0; Index < NumFunctions; ++Index)
		{
			NumWrong += NumRuns[Index].load() != 1;
		}
		EXPECT_EQ(NumWrong, 0) << "round " << Round;
		EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), 0);
		FVoxelScopeLock Lock(OrderLock);
		ASSERT_EQ(Order.Num(), NumFunctions);
		if (bOneTaker && !bSeveralTakers)
		{
			for (int32 Index = 0; Index < NumFunctions; ++Index)
			{
				ASSERT_EQ(Order[Index], Index) << "round " << Round;
			}
		}
	}
}

// Background work uses every worker, of both pools: as many functions as there are workers, each
// waiting until all have started, all run at once.
TEST_P(VoxelTaskContextTest, BackgroundWorkRunsOnTheWorkersOfBothPools)
{
	const int32 NumFunctions = int32(GetParam().NumForeground + GetParam().NumBackground);
	EXPECT_EQ(RunFunctionsThatWaitForEachOther(TEXT("BothPools"), NumFunctions), NumFunctions);
}

// A foreground worker running the context's functions leaves them for foreground work launched
// meanwhile: the foreground task waits for the functions running when it came, not for the
// context's backlog, which the runners would otherwise take one after another.
TEST_P(VoxelTaskContextTest, ForegroundWorkDoesNotWaitForTheBacklogOfARunner)
{
	const int32 NumWorkers = int32(GetParam().NumForeground + GetParam().NumBackground);
	constexpr int32 NumFunctions = 1000;
	const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Backlog")), NumFunctions);
	std::atomic<int32> NumStarted{0};
	for (int32 Index = 0; Index < NumFunctions; ++Index)
	{
		Context->Dispatch(EVoxelTaskThread::Background, [&]
		{
			NumStarted.fetch_add(1);
			const double End = FPlatformTime::Seconds() + 0.5e-3;
			while (FPlatformTime::Seconds() < End)
			{
				FPlatformProcess::Yield();
			}
		});
	}
	// Every worker inside a function.
	ASSERT_TRUE(VoxelWaitUntil([&] { return NumStarted.load() >= 2 * NumWorkers; }, 10.0));
	const int32 NumStartedAtLaunch = NumStarted.load();
	std::atomic<int32> NumStartedBefore{-1};
	LowLevelTasks::FTask Foreground;
	Foreground.Init(TEXT("Foreground"), LowLevelTasks::ETaskPriority::High, [&] { NumStartedBefore.store(NumStarted.load()); });
	LowLevelTasks::TryLaunch(Foreground);
	LowLevelTasks::FScheduler::Get().WaitUntil([&] { return Foreground.IsCompleted(); });
	// Each worker may start a function as the launch comes, and a preempted one a few more.
	EXPECT_LE(NumStartedBefore.load() - NumStartedAtLaunch, 3 * NumWorkers) << "the foreground task waited behind the runners' backlog";
	ASSERT_TRUE(VoxelWaitUntil([&] { return Context->GetNumPendingTasks() == 0; }, 20.0));
}

// Functions that wait for one another each need a thread: none may sit behind a blocked one.
TEST_P(VoxelTaskContextManyWorkersTest, FunctionsThatWaitForEachOtherEachGetAWorker)
{
	constexpr int32 NumFunctions = 4;
	ASSERT_GE(int32(GetParam().NumBackground), NumFunctions);
	EXPECT_EQ(RunFunctionsThatWaitForEachOther(TEXT("Barrier"), NumFunctions), NumFunctions);
}

// A runner that is inside a long function while short ones wait behind it gets help: the short
// ones all run while the long one still runs, whether the runners were busy with short functions
// (those before it) or idle when it came.
TEST_P(VoxelTaskContextManyWorkersTest, ShortFunctionsBehindALongOneDoNotWaitForIt)
{
	ASSERT_GE(GetParam().NumBackground, 2u);
	constexpr int32 NumShort = 500;
	for (const int32 NumBefore : {0, 2000})
	{
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("LongAndShort")));
		std::atomic<int32> NumShortRun{0};
		std::atomic<bool> bLongSawAllShort{false};
		for (int32 Index = 0; Index < NumBefore; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::Background, [] {});
		}
		Context->Dispatch(EVoxelTaskThread::Background, [&]
		{
			bLongSawAllShort.store(VoxelWaitUntil([&] { return NumShortRun.load() == NumShort; }, 10.0));
		});
		for (int32 Index = 0; Index < NumShort; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::Background, [&] { NumShortRun.fetch_add(1); });
		}
		// Not a flush: the game thread would run the short ones itself.
		ASSERT_TRUE(VoxelWaitUntil([&] { return Context->GetNumPendingTasks() == 0; }, 20.0)) << NumBefore;
		EXPECT_TRUE(bLongSawAllShort.load()) << NumBefore;
		EXPECT_EQ(NumShortRun.load(), NumShort);
	}
}

// A context released right after a game-thread flush ran its work, while the engine tasks that
// were to run it have not started yet, is still deleted: also when the pools shrink meanwhile to a
// single background worker, which the deletion's retries keep busy.
TEST_P(VoxelTaskContextTest, ContextReleasedAfterAHelpedFlushIsDeleted)
{
	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	for (int32 Round = 0; Round < 20; ++Round)
	{
		Scheduler.RestartWorkers(GetParam().NumForeground, GetParam().NumBackground);
		FVoxelTaskContextWeakRef WeakRef;
		{
			const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("Helped")), 8);
			WeakRef = Context->GetWeakRef();
			// From threads that end before the flush, as engine tasks launched there outlive them.
			TArray<std::thread> Threads;
			for (int32 ThreadIndex = 0; ThreadIndex < 4; ++ThreadIndex)
			{
				Threads.Emplace([&]
				{
					for (int32 Index = 0; Index < 500; ++Index)
					{
						Context->Dispatch(EVoxelTaskThread::Background, [] {});
					}
				});
			}
			for (std::thread& Thread : Threads)
			{
				Thread.join();
			}
			Context->FlushAllTasks();
			Scheduler.RestartWorkers(1, 1);
		}
		ASSERT_TRUE(VoxelPumpUntil([&] { return IsSlotFree(WeakRef.Index); })) << "round " << Round;
	}
}

// Dispatches racing from several threads while nothing finishes start exactly the cap: the test of
// the running count and its count are one step, so two dispatches cannot both take the last place.
// The rest is queued and counted as pending, and all of it runs once the started work lets go.
TEST_P(VoxelTaskContextTest, RacingDispatchesStartExactlyTheCap)
{
	struct FCase
	{
		int32 Cap;
		int32 NumThreads;
		int32 NumPerThread;
	};
	for (const FCase& Case : {FCase{1, 8, 100}, FCase{4, 8, 100}, FCase{32, 4, 300}})
	{
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("RacingCap")), Case.Cap);
		const int32 NumFunctions = Case.NumThreads * Case.NumPerThread;
		FVoxelTestGate Gate;
		std::atomic<int32> NumRun{0};
		std::atomic<bool> bGo{false};
		TArray<std::thread> Threads;
		for (int32 ThreadIndex = 0; ThreadIndex < Case.NumThreads; ++ThreadIndex)
		{
			Threads.Emplace([&]
			{
				while (!bGo.load())
				{
				}
				for (int32 Index = 0; Index < Case.NumPerThread; ++Index)
				{
					Context->Dispatch(EVoxelTaskThread::Background, [&]
					{
						Gate.Wait();
						NumRun.fetch_add(1);
					});
				}
			});
		}
		bGo.store(true);
		for (std::thread& Thread : Threads)
		{
			Thread.join();
		}
		EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), Case.Cap) << "cap " << Case.Cap;
		EXPECT_EQ(Context->GetNumQueuedBackgroundTasks(), NumFunctions - Case.Cap) << "cap " << Case.Cap;
		EXPECT_EQ(Context->GetNumPendingTasks(), NumFunctions) << "cap " << Case.Cap;

		Gate.Open();
		Context->FlushAllTasks();
		EXPECT_EQ(NumRun.load(), NumFunctions) << "cap " << Case.Cap;
		EXPECT_EQ(Context->GetNumRunningBackgroundTasks(), 0) << "cap " << Case.Cap;
		EXPECT_EQ(Context->GetNumQueuedBackgroundTasks(), 0) << "cap " << Case.Cap;
	}
}

// Queued work moves from the queue to the started work while another thread watches the pending
// count: it never reads zero while a function has still to run, whether the work drains page by
// page behind a small cap or starts at once under a large one, and whether the game thread
// flushes (and takes work itself) or only workers run it.
TEST_P(VoxelTaskContextTest, PendingCountNeverReadsZeroWhileWorkIsLeft)
{
	struct FCase
	{
		int32 Cap;
		bool bFlush;
	};
	constexpr int32 NumFunctions = 3000;
	for (const FCase& Case : {FCase{1, true}, FCase{8, false}, FCase{8, true}, FCase{4096, true}})
	{
		const TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("PendingWatch")), Case.Cap);
		std::atomic<int32> NumRun{0};
		std::atomic<bool> bDispatched{false};
		std::atomic<bool> bStop{false};
		std::atomic<int32> NumEarlyZeros{0};
		std::thread Watcher([&]
		{
			while (!bStop.load())
			{
				// Once every function is dispatched, each counts itself here before it is counted
				// out: a true zero comes after all of them.
				if (bDispatched.load() && Context->GetNumPendingTasks() == 0 && NumRun.load() < NumFunctions)
				{
					NumEarlyZeros.fetch_add(1);
				}
			}
		});
		for (int32 Index = 0; Index < NumFunctions; ++Index)
		{
			Context->Dispatch(EVoxelTaskThread::Background, [&] { NumRun.fetch_add(1); });
		}
		bDispatched.store(true);
		if (Case.bFlush)
		{
			Context->FlushAllTasks();
		}
		else
		{
			EXPECT_TRUE(VoxelWaitUntil([&] { return Context->GetNumPendingTasks() == 0; }, 20.0)) << "cap " << Case.Cap;
		}
		bStop.store(true);
		Watcher.join();
		EXPECT_EQ(NumRun.load(), NumFunctions) << "cap " << Case.Cap << (Case.bFlush ? ", flushed" : ", on workers");
		EXPECT_EQ(NumEarlyZeros.load(), 0) << "cap " << Case.Cap << (Case.bFlush ? ", flushed" : ", on workers");
	}
}

// The module unload waits for engine tasks launched by voxel code, which reach for the global
// context: the wait ends only once each has returned and released what it captured, and gives up
// after its time while one is stuck.
TEST(VoxelEngineAsyncTasks, TheWaitEndsOnceEveryTaskReturnedAndReleasedItsCaptures)
{
	std::atomic<bool> bRelease{false};
	const TSharedRef<int32> Captured = MakeShared<int32>(0);
	FVoxelUtilities::LaunchEngineAsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [&bRelease, Captured]
	{
		while (!bRelease.load())
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	});
	EXPECT_FALSE(FVoxelUtilities::WaitForEngineAsyncTasks(0.05));
	bRelease.store(true);
	ASSERT_TRUE(FVoxelUtilities::WaitForEngineAsyncTasks(20.0));
	EXPECT_TRUE(Captured.IsUnique());
}

// Releases of game-thread state hand their work to the game thread from wherever the last
// reference went: at once on the game thread, through the global context from a worker, and
// through the engine's game-thread queue when there is no global context to take it.
TEST(VoxelGameThreadHandOver, RunsOnceOnTheGameThreadWithOrWithoutAGlobalContext)
{
	enum class ECase
	{
		GameThread,
		WorkerWithGlobalContext,
		WorkerWithoutGlobalContext,
	};
	for (const ECase Case : {ECase::GameThread, ECase::WorkerWithGlobalContext, ECase::WorkerWithoutGlobalContext})
	{
		SCOPED_TRACE(int32(Case));
		int32 NumRuns = 0;
		bool bOnGameThread = false;
		const auto Function = [&]
		{
			NumRuns++;
			bOnGameThread = IsInGameThread();
		};
		if (Case == ECase::GameThread)
		{
			FVoxelUtilities::RunOnGameThread(Function);
			EXPECT_EQ(NumRuns, 1) << "not at once";
		}
		else
		{
			FVoxelTaskContext* const GlobalContext = GVoxelGlobalTaskContext;
			const int32 NumQueued = GlobalContext->GetNumQueuedGameThreadTasks();
			if (Case == ECase::WorkerWithoutGlobalContext)
			{
				GVoxelGlobalTaskContext = nullptr;
			}
			std::thread([&] { FVoxelUtilities::RunOnGameThread(Function); }).join();
			GVoxelGlobalTaskContext = GlobalContext;
			EXPECT_EQ(NumRuns, 0) << "ran on the worker";
			EXPECT_EQ(GlobalContext->GetNumQueuedGameThreadTasks(), NumQueued + (Case == ECase::WorkerWithGlobalContext ? 1 : 0));
		}
		FVoxelTaskContext::FlushGameThreadTasks();
		FTestGameThread::Pump();
		EXPECT_EQ(NumRuns, 1);
		EXPECT_TRUE(bOnGameThread);
	}
}
