#include "Tasks/VoxelTaskContext.h"

#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Tasks/Task.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Utilities/VoxelHashUtilities.h"
#include "Utilities/VoxelThreadUtilities.h"
#include "Tasks/VoxelFuture.h"
#include "RenderingThread.h"
#include "Tasks/VoxelTaskContextRegistry.h"
#include "Tasks/VoxelTaskQueue.h"

#include <utility>

FVoxelTaskContext* GVoxelGlobalTaskContext = nullptr;
FVoxelTaskContext* GVoxelSynchronousTaskContext = nullptr;

namespace
{
	thread_local FVoxelTaskContext* GVoxelCurrentTaskContext = nullptr;
	// Contexts handed to DeferredDelete and not deleted yet: the deletion retries itself from
	// tasks, which must not be left queued when the module unloads (the context would leak).
	std::atomic<int32> GNumDeferredDeletions{0};
	// Functions handed to the engine's task graph that have not returned yet.
	std::atomic<int32> GNumEngineAsyncTasks{0};

	static_assert(FVoxelGameThreadTaskQueue::NumPerChunk == 1024 && FVoxelBackgroundTaskQueue::PageSize == 128,
		"A task function is two pointers");

	// Room for the cap and a drained page beyond it, which is about what runs at once; more (many
	// dispatchers at once past the cap) waits in the overflow queue. Bounded: 4096 slots are 128 KiB.
	int32 GetRunnableRingCapacity(int32 MaxBackgroundTasks)
	{
		const int32 Wanted = FMath::Clamp(MaxBackgroundTasks, 1, 4096) + FVoxelBackgroundTaskQueue::PageSize;
		int32 Capacity = 256;
		while (Capacity < Wanted && Capacity < 4096)
		{
			Capacity *= 2;
		}
		return Capacity;
	}

	// A runner runs one function after another as one engine task. On a foreground worker, which
	// takes runners while it has nothing of its own pool to run, it leaves between two functions
	// once foreground work waits, so that the work waits for one function at most, not the whole
	// runnable backlog.
	bool ShouldRunnerYield()
	{
		return LowLevelTasks::FScheduler::Get().ShouldYieldToForegroundWork();
	}
}

///////////////////////////////////////////////////////////////////////////////
// Pins and weak references

FVoxelTaskContextPin::FVoxelTaskContextPin(FVoxelTaskContextPin&& Other)
	: Context(Other.Context)
	, TrackId(Other.TrackId)
{
	Other.Context = nullptr;
	Other.TrackId = -1;
}

FVoxelTaskContextPin& FVoxelTaskContextPin::operator=(FVoxelTaskContextPin&& Other)
{
	if (this != &Other)
	{
		Reset();
		Context = Other.Context;
		TrackId = Other.TrackId;
		Other.Context = nullptr;
		Other.TrackId = -1;
	}
	return *this;
}

FVoxelTaskContextPin::~FVoxelTaskContextPin()
{
	Reset();
}

void FVoxelTaskContextPin::Reset()
{
	if (!Context)
	{
		return;
	}
	if (TrackId != -1)
	{
		Context->UntrackCallstack(TrackId);
	}
	// Last access: once the count drops the context may be destroyed.
	Context->NumPins.fetch_sub(1);
	Context = nullptr;
	TrackId = -1;
}

FVoxelTaskContextPin FVoxelTaskContextWeakRef::Pin() const
{
	FVoxelTaskContextPin Result;
	if (Index == -1)
	{
		return Result;
	}

	FVoxelTaskContextRegistry& Registry = FVoxelTaskContextRegistry::Get();
	FVoxelScopeReadLock ReadLock(Registry.Lock);

	FVoxelTaskContext* Context = Registry.GetContextLocked(Index);
	if (!Context || Context->SelfRef.Serial != Serial || Context->IsCancelled())
	{
		return Result;
	}

	Context->NumPins.fetch_add(1);
	Result.Context = Context;
	if (IsVoxelTrackTasks())
	{
		Result.TrackId = Context->TrackCallstack();
	}
	return Result;
}

///////////////////////////////////////////////////////////////////////////////
// Construction and destruction

FVoxelTaskContext::FVoxelTaskContext(FName InName, int32 InMaxBackgroundTasks, bool bInSynchronous)
	: Name(InName)
	, bSynchronous(bInSynchronous)
	, bTrackPromises(IsVoxelTrackAllPromisesCallstacks())
	, MaxBackgroundTasks(FMath::Clamp(InMaxBackgroundTasks, 1, MaxBackgroundTasksLimit))
	, BackgroundQueue(new FVoxelBackgroundTaskQueue())
	, RunnableRing(new FVoxelRunnableTaskRing(GetRunnableRingCapacity(MaxBackgroundTasks)))
	, RunnableOverflow(new FVoxelRunnableTaskQueue())
{
	ensureMsgf(InMaxBackgroundTasks >= 1, TEXT("Task context %s: a cap of %d background tasks was raised to 1"), *InName.ToString(), InMaxBackgroundTasks);
	ensureMsgf(InMaxBackgroundTasks <= MaxBackgroundTasksLimit, TEXT("Task context %s: a cap of %d background tasks was lowered to %d"), *InName.ToString(), InMaxBackgroundTasks, MaxBackgroundTasksLimit);
	FVoxelTaskContextRegistry::Get().Register(*this);
}

TSharedRef<FVoxelTaskContext> FVoxelTaskContext::Create(FName Name, int32 MaxBackgroundTasks)
{
	return TSharedRef<FVoxelTaskContext>(new FVoxelTaskContext(Name, MaxBackgroundTasks, false), [](FVoxelTaskContext* Context)
	{
		DeferredDelete(Context);
	});
}

void FVoxelTaskContext::CreateGlobalContexts()
{
	check(IsInGameThread());
	check(!GVoxelGlobalTaskContext && !GVoxelSynchronousTaskContext);
	GVoxelGlobalTaskContext = new FVoxelTaskContext(FName(TEXT("GlobalTaskContext")), 256, false);
	GVoxelSynchronousTaskContext = new FVoxelTaskContext(FName(TEXT("ExecuteSynchronously")), 256, true);
}

void FVoxelTaskContext::DestroyGlobalContexts()
{
	check(IsInGameThread());
	// Deferred deletions still retrying finish first, while workers run them (at most a second:
	// a context kept pinned by a leaked owner is left as it is).
	const double DeletionsStartTime = FPlatformTime::Seconds();
	while (GNumDeferredDeletions.load() != 0 &&
		LowLevelTasks::FScheduler::Get().GetNumBackgroundWorkers() > 0 &&
		FPlatformTime::Seconds() - DeletionsStartTime < 1.0)
	{
		Dized::WaitBetweenTries();
	}
	// Not through the deferred deleter: it would dispatch the deletion on the global context itself.
	for (FVoxelTaskContext** Context : {&GVoxelSynchronousTaskContext, &GVoxelGlobalTaskContext})
	{
		(*Context)->CancelTasks();
		(*Context)->WaitUntilIdleAndUnregister();
		// Runners launched for work done meanwhile find nothing and leave: waited for while
		// workers run them, so that the context is freed here and not by a runner that never
		// runs once the process ends. Without workers (or stuck ones) the last runner frees it.
		const double StartTime = FPlatformTime::Seconds();
		while (((*Context)->NumLiveRunners.load() & ~RunnersOwnDeletionFlag) != 0 &&
			LowLevelTasks::FScheduler::Get().GetNumBackgroundWorkers() > 0 &&
			FPlatformTime::Seconds() - StartTime < 1.0)
		{
			Dized::WaitBetweenTries();
		}
		DeleteOnceNoRunnerIsLeft(*Context);
		*Context = nullptr;
	}
}

void FVoxelTaskContext::DeleteOnceNoRunnerIsLeft(FVoxelTaskContext* Context)
{
	check(Context->SelfRef.Index == -1);
	if (Context->NumLiveRunners.fetch_or(RunnersOwnDeletionFlag) == 0)
	{
		delete Context;
	}
}

void FVoxelTaskContext::DeferredDelete(FVoxelTaskContext* Context)
{
	check(!Context->bDeletionDeferred);
	Context->bDeletionDeferred = true;
	GNumDeferredDeletions.fetch_add(1);
	Context->CancelTasks();

	// No global context to run the deletion on (before start-up or while the module unloads):
	// a plain engine task still lets the context go once it is idle.
	static constexpr auto LaunchEngineDeletion = [](FVoxelTaskContext* ContextToDelete)
	{
		UE::Tasks::Launch(TEXT("FVoxelTaskContext_Destroy"), [ContextToDelete]
		{
			TryDeleteFromWorker(ContextToDelete);
		}, LowLevelTasks::ETaskPriority::BackgroundLow);
	};
	// The global context drops its queued work when it is cancelled (first thing at unload): a
	// deletion dropped unrun goes to an engine task instead, or the context would never be deleted.
	struct FDeletionOwner
	{
		FVoxelTaskContext* Context;

		explicit FDeletionOwner(FVoxelTaskContext* InContext)
			: Context(InContext)
		{
		}
		FDeletionOwner(FDeletionOwner&& Other)
			: Context(std::exchange(Other.Context, nullptr))
		{
		}
		FDeletionOwner& operator=(FDeletionOwner&&) = delete;
		~FDeletionOwner()
		{
			if (Context)
			{
				LaunchEngineDeletion(Context);
			}
		}
	};

	auto DispatchDeletion = [Context]
	{
		FVoxelTaskContext* Global = GVoxelGlobalTaskContext;
		if (Global && Global != Context && !Global->IsCancelled())
		{
			Global->Dispatch(EVoxelTaskThread::Background, [Owner = FDeletionOwner(Context)]() mutable
			{
				TryDeleteFromWorker(std::exchange(Owner.Context, nullptr));
			});
			return;
		}
		LaunchEngineDeletion(Context);
	};

	if (Context->NumPendingRenderCommands.load() == 0)
	{
		DispatchDeletion();
		return;
	}
	// Render commands run in order: the deletion starts after the context's render work.
	ENQUEUE_RENDER_COMMAND(FVoxelTaskContext_Destroy)([DispatchDeletion](FRHICommandListImmediate&)
	{
		DispatchDeletion();
	});
}

void FVoxelTaskContext::TryDeleteFromWorker(FVoxelTaskContext* Context)
{
	Context->CancelTasks();
	if (Context->TryUnregisterIfIdle())
	{
		DeleteOnceNoRunnerIsLeft(Context);
		return;
	}

	// Try again from a new task rather than by blocking this worker: with a single background
	// worker the tasks we wait for could otherwise never run.
	Dized::WaitBetweenTries();
	UE::Tasks::Launch(TEXT("FVoxelTaskContext_Destroy"), [Context]
	{
		TryDeleteFromWorker(Context);
	}, LowLevelTasks::ETaskPriority::BackgroundLow);
}

bool FVoxelTaskContext::IsIdle() const
{
	return NumPins.load() == 0 && GetNumPendingTasks() == 0;
}

bool FVoxelTaskContext::TryUnregisterIfIdle()
{
	// Checked again under the write lock: no pin can be taken while it is held.
	FVoxelTaskContextRegistry& Registry = FVoxelTaskContextRegistry::Get();
	if (!IsIdle() || !Registry.Lock.TryWriteLock())
	{
		return false;
	}
	const bool bIdle = IsIdle();
	if (bIdle)
	{
		Registry.UnregisterLocked(*this);
	}
	Registry.Lock.WriteUnlock();
	return bIdle;
}

void FVoxelTaskContext::WaitUntilIdleAndUnregister()
{
	while (true)
	{
		FlushTasksUntil([this]
		{
			return IsIdle();
		});
		if (TryUnregisterIfIdle())
		{
			return;
		}
		Dized::WaitBetweenTries();
	}
}

FVoxelTaskContext::~FVoxelTaskContext()
{
	CancelTasks();
	if (SelfRef.Index != -1)
	{
		WaitUntilIdleAndUnregister();
	}

	TArray<FVoxelPromiseState*> StatesToRelease;
	{
		FVoxelScopeLock Lock(PromiseLock);
		for (FVoxelPromiseState* State : PromiseStates)
		{
			State->IndexInContext = -1;
			StatesToRelease.Add(State);
		}
		PromiseStates.Empty();
		PromiseCallstacks.Empty();
	}
	for (FVoxelPromiseState* State : StatesToRelease)
	{
		State->Release();
	}

	GameThreadQueue.Reset();
	delete BackgroundQueue;
	delete RunnableRing;
	delete RunnableOverflow;
	DebugDrawQueue.Reset();
	TaskWrapper = nullptr;
	TaskWrapperArgument = nullptr;
	if (bDeletionDeferred)
	{
		GNumDeferredDeletions.fetch_sub(1);
	}
}

///////////////////////////////////////////////////////////////////////////////
// Current context

FVoxelTaskContextScope::FVoxelTaskContextScope(FVoxelTaskContext& Context)
	: PreviousContext(GVoxelCurrentTaskContext)
{
	GVoxelCurrentTaskContext = &Context;
}

FVoxelTaskContextScope::~FVoxelTaskContextScope()
{
	GVoxelCurrentTaskContext = PreviousContext;
}

FVoxelTaskContext& FVoxelTaskContext::Get()
{
	if (FVoxelTaskContext* Current = GVoxelCurrentTaskContext)
	{
		return *Current;
	}
	checkf(GVoxelGlobalTaskContext, TEXT("No voxel task context: the voxel singletons are not initialised"));
	return *GVoxelGlobalTaskContext;
}

FVoxelTaskContext* FVoxelTaskContext::GetCurrent()
{
	return GVoxelCurrentTaskContext;
}

bool FVoxelTaskContext::ShouldCancel()
{
	return Get().IsCancelled();
}

const std::atomic<bool>* FVoxelTaskContext::GetCurrentCancelFlag()
{
	return &Get().bCancelled;
}

///////////////////////////////////////////////////////////////////////////////
// Dispatch

void FVoxelTaskContext::Dispatch(EVoxelTaskThread Thread, FVoxelTaskFunction Function)
{
	if (!Function)
	{
		return;
	}

	if (IsVoxelTrackTasks())
	{
		const int64 TrackId = TrackCallstack();
		Function = [this, TrackId, Inner = MoveTemp(Function)]
		{
			UntrackCallstack(TrackId);
			Inner();
		};
	}

	if (IsCancelled())
	{
		return;
	}

	if (TaskWrapper)
	{
		Function = TaskWrapper(TaskWrapperArgument, MoveTemp(Function));
	}

	if (bComputeTotalTime)
	{
		Function = [this, Inner = MoveTemp(Function)]
		{
			const double StartTime = FPlatformTime::Seconds();
			Inner();
			TotalTime.fetch_add(FPlatformTime::Seconds() - StartTime);
		};
	}

	DispatchImpl(Thread, MoveTemp(Function));
}

void FVoxelTaskContext::RunWithContext(FVoxelTaskFunction& Function)
{
	FVoxelTaskContextScope Scope(*this);
	Function();
}

void FVoxelTaskContext::DispatchImpl(EVoxelTaskThread Thread, FVoxelTaskFunction&& Function)
{
	switch (Thread)
	{
	case EVoxelTaskThread::Inline:
	{
		RunWithContext(Function);
		return;
	}
	case EVoxelTaskThread::GameThread:
	{
		TaskCounts.fetch_add(OnePendingTask);
		FVoxelScopeLock Lock(GameThreadQueueLock);
		GameThreadQueue.Add(MoveTemp(Function));
		return;
	}
	case EVoxelTaskThread::RenderThread:
	{
		TaskCounts.fetch_add(OnePendingTask);
		NumPendingRenderCommands.fetch_add(1);
		ENQUEUE_RENDER_COMMAND(FVoxelTaskContext)([this, Function = MoveTemp(Function)](FRHICommandListImmediate&) mutable
		{
			if (!IsCancelled())
			{
				RunWithContext(Function);
			}
			Function.Reset();
			NumPendingRenderCommands.fetch_sub(1);
			// Last access: the context may be destroyed once nothing is pending.
			TaskCounts.fetch_sub(OnePendingTask);
		});
		return;
	}
	case EVoxelTaskThread::Background:
	{
		if (bSynchronous)
		{
			RunWithContext(Function);
			return;
		}

		// Behind queued work a function queues at once, without a look at the counts the runners
		// write around every function they run: it would start after that work anyway.
		if (NumQueuedBackgroundTasks.load(std::memory_order_relaxed) == 0)
		{
			// Counted as pending and running if the cap allows, in one step: another dispatch
			// cannot come between the test and the count.
			uint64 Counts = TaskCounts.load(std::memory_order_relaxed);
			bool bStart = GetRunningCount(Counts) < MaxBackgroundTasks;
			while (bStart && !TaskCounts.compare_exchange_weak(Counts, Counts + OnePendingTask + OneRunningTask, std::memory_order_seq_cst, std::memory_order_relaxed))
			{
				bStart = GetRunningCount(Counts) < MaxBackgroundTasks;
			}
			if (bStart)
			{
				LaunchCountedBackgroundTask(MoveTemp(Function));
				return;
			}
		}

		// A queued function counts as pending through the queue's count (see GetNumPendingTasks).
		bool bQueueWasEmpty = false;
		{
			FVoxelScopeLock Lock(BackgroundQueueLock);
			bQueueWasEmpty = BackgroundQueue->Num() == 0;
			BackgroundQueue->Add(MoveTemp(Function));
			if (bQueueWasEmpty)
			{
				NumQueuedBackgroundTasks.fetch_add(1, std::memory_order_seq_cst);
			}
			else
			{
				// Only written under the lock.
				NumQueuedBackgroundTasks.store(NumQueuedBackgroundTasks.load(std::memory_order_relaxed) + 1, std::memory_order_release);
			}
		}
		// A task may have finished between the test and the append without seeing our entry. Not
		// when the queue held work already: whoever drains that work drains on to this entry in
		// the same pass while the cap allows, and when it does not, every running task is a
		// finishing task to come that sees the queue's count after its own (see DrainBackgroundQueue).
		if (bQueueWasEmpty && GetNumRunningBackgroundTasks() < MaxBackgroundTasks)
		{
			DrainBackgroundQueue();
		}
		return;
	}
	}
	checkf(false, TEXT("Invalid EVoxelTaskThread %d"), int32(Thread));
}

void FVoxelTaskContext::LaunchCountedBackgroundTask(FVoxelTaskFunction&& Function)
{
	if (IsVoxelNoAsync())
	{
		FFunctionGraphTask::CreateAndDispatchWhenReady([this, Function = MoveTemp(Function)]() mutable
		{
			RunCountedBackgroundTask(Function, ECountedTaskRunner::NoAsync);
			// Last access: the context may be destroyed once nothing is pending.
			TaskCounts.fetch_sub(OnePendingTask);
		}, TStatId(), nullptr, ENamedThreads::GameThread);
		return;
	}

	AddRunnable(MoveTemp(Function));
	LaunchRunnerIfNeeded();
}

bool FVoxelTaskContext::RunCountedBackgroundTask(FVoxelTaskFunction& Function, ECountedTaskRunner Runner)
{
	if (!IsCancelled())
	{
		RunWithContext(Function);
	}
	// Destroyed before it is counted out: a flush that sees nothing pending may free what it captured.
	Function.Reset();

	// A runner goes straight on to the next function when one is ready: it stays counted inside,
	// and this function's count-out is its only change of the counts, instead of one change to
	// count itself outside and another to count itself in again. The next function was counted
	// as running when it was started, so the running count is what it would be either way.
	const bool bNext = Runner == ECountedTaskRunner::Runner && !ShouldRunnerYield() && TryTakeRunnable(Function);

	// A runner without a next function is back, and bound for the runnable work: no runner needs
	// to be launched for it now. The pending count may reach zero here while the drain below still
	// reads the context: a runner is kept alive by NumLiveRunners, a helper by the flush it runs
	// in. The game-thread task has neither, and counts its task out of the pending ones once done
	// with the context.
	uint64 Change = OneRunningTask;
	if (Runner != ECountedTaskRunner::NoAsync)
	{
		Change += OnePendingTask;
	}
	if (Runner == ECountedTaskRunner::Runner && !bNext)
	{
		Change -= OneOutsideRunner;
	}
	const uint64 CountsBefore = TaskCounts.fetch_sub(Change);
	if (GetRunningCount(CountsBefore) <= MaxBackgroundTasks)
	{
		DrainBackgroundQueue();
	}
	return bNext;
}

bool FVoxelTaskContext::TryCountFirstOutsideRunner()
{
	uint64 Counts = TaskCounts.load();
	while (GetOutsideCount(Counts) == 0)
	{
		if (TaskCounts.compare_exchange_weak(Counts, Counts + OneOutsideRunner))
		{
			return true;
		}
	}
	return false;
}

void FVoxelTaskContext::AddRunnable(FVoxelTaskFunction&& Function)
{
	// Takers empty the ring before the overflow queue: while the overflow holds work, new work
	// goes behind it there, so that work is still taken in the order it was added.
	if (NumRunnableOverflow.load() == 0 && RunnableRing->TryAdd(Function))
	{
		return;
	}
	FVoxelScopeLock Lock(RunnableOverflowLock);
	RunnableOverflow->Add(MoveTemp(Function));
	NumRunnableOverflow.fetch_add(1);
}

bool FVoxelTaskContext::TryTakeRunnable(FVoxelTaskFunction& OutFunction)
{
	if (RunnableRing->TryTake(OutFunction))
	{
		return true;
	}
	if (NumRunnableOverflow.load() == 0)
	{
		return false;
	}
	FVoxelScopeLock Lock(RunnableOverflowLock);
	// What the last holder moved back comes first.
	if (RunnableRing->TryTake(OutFunction))
	{
		return true;
	}
	if (RunnableOverflow->Num() == 0)
	{
		return false;
	}
	OutFunction = RunnableOverflow->PopFirst();
	// While the overflow holds work every adder queues behind it there, under this lock, and every
	// taker comes here: moved back to the empty ring, in order, the rest is taken without the lock
	// again, and new work goes to the ring once the overflow is empty. A ring once found full (or
	// with one slot still held by a taker that was preempted in it) would otherwise send every add
	// and take through this lock for as long as dispatchers keep ahead of the takers. A page at a
	// time, so that an adder waiting for the lock is not kept long.
	int32 NumMoved = 0;
	while (NumMoved < FVoxelBackgroundTaskQueue::PageSize &&
		RunnableOverflow->Num() > 0 &&
		RunnableRing->TryAdd(RunnableOverflow->Oldest()))
	{
		RunnableOverflow->PopFirst();
		++NumMoved;
	}
	// After the adds to the ring: HasRunnable reads this count before the ring, so it sees moved
	// work in one place or the other.
	NumRunnableOverflow.fetch_sub(1 + NumMoved);
	return true;
}

bool FVoxelTaskContext::HasRunnable() const
{
	// The overflow first: work moved from it to the ring is added there before it is counted out.
	return NumRunnableOverflow.load() != 0 || !RunnableRing->IsEmpty();
}

// Work counted as running goes to the runnable ring rather than one engine task each: a runner
// task takes functions from it until it is empty, so a burst of small tasks costs a few launches
// and wake-ups instead of one per function. One more runner is launched only when work waits and
// every runner is inside a function: a runner outside one comes for the work anyway. A function
// may block, so a runner that enters one while work waits launches another; but when the functions
// are short, every runner that joins the takers only makes each take dearer (they fight over the
// ring's lines and the dispatcher's), so a runner launched while others are active starts as a
// standby: it watches how fast the others take and joins them only when they stop taking for a
// while (they are inside functions that last, or block), or when what waits would take them too
// long. Functions that block each still get a runner, up to one per worker, a few
// microseconds later.
//
// Whoever adds work, and a runner that enters a function or leaves, first publishes that, then
// looks at the other side: the adder at the runners outside, the runner at the work. Both the
// writes (the ring's claim of a position, the overflow count, the runner counts) and the reads are
// sequentially consistent, so at least one of the two sees the other, and work never waits with no
// runner bound for it. A standby counts as outside: it stays until nothing waits, or until it
// leaves with another runner outside (the leaving test is the same for every runner).
void FVoxelTaskContext::LaunchRunnerIfNeeded()
{
	// Up to one runner per worker of either pool: a foreground worker with no foreground work takes
	// runners too (see ShouldRunnerYield).
	if (GetOutsideCount(TaskCounts.load()) != 0 || !HasRunnable() ||
		NumActiveRunners.load() >= FMath::Max(1, int32(LowLevelTasks::FScheduler::Get().GetNumWorkers())))
	{
		return;
	}
	// One launcher wins; the runner it launches counts as outside from now on.
	if (!TryCountFirstOutsideRunner())
	{
		return;
	}
	const bool bStandby = NumActiveRunners.fetch_add(1) != 0;
	NumLiveRunners.fetch_add(1);
	LaunchRunner(bStandby);
}

void FVoxelTaskContext::LaunchRunner(bool bStandby)
{
	LowLevelTasks::FTask* Task = new LowLevelTasks::FTask();
	Task->Init(TEXT("Dized Task"), LowLevelTasks::ETaskPriority::BackgroundLow,
		[Deleter = LowLevelTasks::TDeleter<LowLevelTasks::FTask>(Task), this, bStandby]
		{
			RunRunnableTasks(bStandby);
		});
	verify(LowLevelTasks::TryLaunch(*Task));
}

bool FVoxelTaskContext::WaitAsStandby(FVoxelTaskFunction& OutFunction)
{
	// Nanoseconds. The takers count as stuck once they have taken nothing for StallTime while work
	// waits; what waits is too much for them once it would last them more than BacklogTime at the
	// rate they took it since this runner looked. Every look reads the lines the takers, the adders
	// and the count-outs write, and takes them from the writer's cache for a moment: a few looks
	// per stall time are enough, and each one more is a miss more for them.
	constexpr uint64 PollTime = 4000;
	constexpr uint64 StallTime = 10000;
	constexpr uint64 BacklogTime = 200000;
	// Nothing waiting for that long, or takers that kept up for that long: the worker is better
	// left to other work. A runner entering a function with work waiting brings a standby back.
	constexpr uint64 IdleTime = 10000;
	constexpr uint64 MaxWatchTime = 50000;

	const uint64 StartTime = FPlatformTime::Cycles64();
	const uint64 StartTaken = RunnableRing->GetNumTaken();
	uint64 LastTaken = StartTaken;
	uint64 LastTakenTime = StartTime;
	uint64 LastWaitingTime = StartTime;
	while (true)
	{
		FPlatformProcess::YieldCycles(PollTime);
		if (ShouldRunnerYield())
		{
			return false;
		}
		const uint64 Now = FPlatformTime::Cycles64();
		const uint64 NumWaiting = RunnableRing->GetNumWaiting() + uint64(NumRunnableOverflow.load(std::memory_order_relaxed));
		if (NumWaiting == 0)
		{
			if (Now - LastWaitingTime >= IdleTime)
			{
				return false;
			}
			continue;
		}
		LastWaitingTime = Now;

		// A runner outside a function besides this one (draining a page, or launching) comes
		// for the work: only takers all inside functions are stuck.
		const uint64 Taken = RunnableRing->GetNumTaken();
		if (Taken != LastTaken || GetOutsideCount(TaskCounts.load(std::memory_order_relaxed)) > 1)
		{
			LastTaken = Taken;
			LastTakenTime = Now;
		}
		// With no taker nobody else would take the work. The rate is only worth comparing once
		// it was watched for a while: pages of the background queue arrive whole.
		const bool bJoin =
			NumTakingRunners.load(std::memory_order_relaxed) == 0 ||
			Now - LastTakenTime >= StallTime ||
			(Now - StartTime >= StallTime && NumWaiting * (Now - StartTime) > (Taken - StartTaken) * BacklogTime);
		if (bJoin && TryTakeRunnable(OutFunction))
		{
			return true;
		}
		if (Now - StartTime >= MaxWatchTime)
		{
			return false;
		}
	}
}

void FVoxelTaskContext::RunRunnableTasks(bool bStandby)
{
	// Counted as active and outside by whoever launched this runner.
	// One function at a time: one held here while another blocks could wait for ever for a
	// function it waits for.
	FVoxelTaskFunction Function;
	bool bTaking = false;
	const auto SetTaking = [&](bool bNewTaking)
	{
		if (bTaking != bNewTaking)
		{
			bTaking = bNewTaking;
			NumTakingRunners.fetch_add(bTaking ? 1 : -1, std::memory_order_relaxed);
		}
	};
	SetTaking(!bStandby);
	while (true)
	{
		// Counted as active and outside here, whichever way it came.
		if (ShouldRunnerYield())
		{
			// Its worker has foreground work waiting: the runnable work is left to the others, or to
			// a runner launched for it now, which a worker takes once it is free.
			SetTaking(false);
			TaskCounts.fetch_sub(OneOutsideRunner);
			NumActiveRunners.fetch_sub(1);
			LaunchRunnerIfNeeded();
			break;
		}
		bool bTaken = false;
		if (!bTaking)
		{
			bTaken = WaitAsStandby(Function);
			SetTaking(bTaken);
		}
		else if (TryTakeRunnable(Function))
		{
			bTaken = true;
		}
		else if (NumTakingRunners.load(std::memory_order_relaxed) > 1)
		{
			// The takers empty the ring faster than it fills: the others take what comes next,
			// and this one only watches whether they keep up.
			SetTaking(false);
			continue;
		}
		else
		{
			// A dispatcher usually adds work again within microseconds: waiting for it a moment
			// costs less than the next dispatch launching and waking a new runner.
			for (int32 Spin = 0; Spin < 256 && !bTaken && !ShouldRunnerYield(); ++Spin)
			{
				FPlatformProcess::Yield();
				bTaken = TryTakeRunnable(Function);
			}
		}
		if (!bTaken)
		{
			SetTaking(false);
			TaskCounts.fetch_sub(OneOutsideRunner);
			NumActiveRunners.fetch_sub(1);
			if (!HasRunnable())
			{
				break;
			}
			// Work came meanwhile: stay for it, unless another runner is outside already.
			if (!TryCountFirstOutsideRunner())
			{
				break;
			}
			SetTaking(NumActiveRunners.fetch_add(1) == 0);
			continue;
		}

		TaskCounts.fetch_sub(OneOutsideRunner);
		LaunchRunnerIfNeeded();
		while (RunCountedBackgroundTask(Function, ECountedTaskRunner::Runner))
		{
			// Inside the next function, as if it had just been taken above.
			LaunchRunnerIfNeeded();
		}
	}

	// Last access, unless this is the last runner of a context that waits for it to be deleted.
	if (NumLiveRunners.fetch_sub(1) == (RunnersOwnDeletionFlag | 1))
	{
		delete this;
	}
}

bool FVoxelTaskContext::HelpRunTasks(TFunctionRef<bool()> IsDone)
{
	// Bounded, so that the flush goes on draining the game-thread queues meanwhile.
	constexpr int32 MaxPerCall = 256;
	DrainBackgroundQueue();

	int32 NumRun = 0;
	while (NumRun < MaxPerCall)
	{
		FVoxelTaskFunction Function;
		if (!TryTakeRunnable(Function))
		{
			break;
		}
		RunCountedBackgroundTask(Function, ECountedTaskRunner::Helper);
		++NumRun;
		if (IsDone())
		{
			break;
		}
	}
	return NumRun > 0;
}

void FVoxelTaskContext::DrainBackgroundQueue()
{
	// Every finishing task drains: an empty queue must not cost them all the lock. A dispatch
	// counts its entry before it tests the running count, and a finishing task decrements that
	// count before it looks here, so one of the two always sees the other.
	if (NumQueuedBackgroundTasks.load(std::memory_order_seq_cst) == 0)
	{
		return;
	}
	// One thread drains at a time, for all who ask meanwhile: the others leave their request and
	// go, instead of waiting in turn for the queue lock the dispatchers need. The drainer looks for
	// requests after it stopped draining, and a request is made before the test of who drains;
	// both sequentially consistent, so a request is never left with nobody to serve it. One
	// drainer also starts the pages in queue order.
	NumDrainRequests.fetch_add(1);
	while (NumDrainRequests.load() != 0 && !bDraining.exchange(true))
	{
		NumDrainRequests.exchange(0);
		DrainBackgroundQueuePages();
		bDraining.exchange(false);
	}
}

void FVoxelTaskContext::DrainBackgroundQueuePages()
{
	// The cap is tested once per page: a drain hands out whole pages, which count as running
	// before the lock is released, so a dispatch sees the cap as it would after them.
	while (true)
	{
		FVoxelBackgroundTaskQueue::FPage Page;
		{
			FVoxelScopeLock Lock(BackgroundQueueLock);
			if (BackgroundQueue->Num() == 0 || GetNumRunningBackgroundTasks() >= MaxBackgroundTasks)
			{
				return;
			}
			Page = BackgroundQueue->PopFirstPage();
			// Counted as pending in the counts before the queue's count lets them go: a reader of
			// both sees them once or twice, never not at all.
			TaskCounts.fetch_add(uint64(Page.Num()) * (OneRunningTask + OnePendingTask));
			NumQueuedBackgroundTasks.store(NumQueuedBackgroundTasks.load(std::memory_order_relaxed) - Page.Num(), std::memory_order_release);
		}
		if (!IsVoxelNoAsync())
		{
			// A cancellation meanwhile leaves the page to the runners, which skip its functions.
			for (FVoxelTaskFunction& Function : Page)
			{
				AddRunnable(MoveTemp(Function));
			}
			Page.Reset();
			LaunchRunnerIfNeeded();
			continue;
		}
		// Under "voxel.NoAsync" each function goes to the game thread on its own, outside the lock.
		for (FVoxelTaskFunction& Function : Page)
		{
			LaunchCountedBackgroundTask(MoveTemp(Function));
		}
	}
}

int32 FVoxelTaskContext::GetNumQueuedBackgroundTasks() const
{
	FVoxelScopeLock Lock(BackgroundQueueLock);
	return BackgroundQueue->Num();
}

int32 FVoxelTaskContext::GetNumQueuedGameThreadTasks() const
{
	FVoxelScopeLock Lock(GameThreadQueueLock);
	return GameThreadQueue.Num();
}

void Dized::AsyncTask(EVoxelTaskThread Thread, FVoxelTaskFunction Function)
{
	FVoxelTaskContext::Get().Dispatch(Thread, MoveTemp(Function));
}

void FVoxelUtilities::LaunchEngineAsyncTask(ENamedThreads::Type Thread, TUniqueFunction<void()> Function)
{
	GNumEngineAsyncTasks.fetch_add(1);
	FFunctionGraphTask::CreateAndDispatchWhenReady([Function = MoveTemp(Function)]() mutable
	{
		Function();
		// What the function captured goes before it counts as done.
		Function = {};
		GNumEngineAsyncTasks.fetch_sub(1);
	}, TStatId(), nullptr, Thread);
}

bool FVoxelUtilities::WaitForEngineAsyncTasks(const double MaxSeconds)
{
	const double StartTime = FPlatformTime::Seconds();
	while (GNumEngineAsyncTasks.load() != 0)
	{
		if (FPlatformTime::Seconds() - StartTime >= MaxSeconds)
		{
			return false;
		}
		Dized::WaitBetweenTries();
	}
	return true;
}

///////////////////////////////////////////////////////////////////////////////
// Game-thread queues

void FVoxelTaskContext::ProcessGameThreadTasks(bool& bAnyProcessed)
{
	check(IsInGameThread());
	bIsProcessingGameThreadTasks.store(true);

	FVoxelGameThreadTaskQueue Functions;
	{
		FVoxelScopeLock Lock(GameThreadQueueLock);
		Functions = MoveTemp(GameThreadQueue);
	}

	if (Functions.Num() > 0)
	{
		bAnyProcessed = true;
		{
			FVoxelTaskContextScope Scope(*this);
			for (FVoxelTaskFunction& Function : Functions)
			{
				if (!IsCancelled())
				{
					Function();
				}
				TaskCounts.fetch_sub(OnePendingTask);
			}
		}
		Functions.Reset();
	}

	bIsProcessingGameThreadTasks.store(false);
}

void FVoxelTaskContext::ProcessAllGameThreadTasks(bool& bAnyProcessed)
{
	const TArray<FVoxelTaskContextWeakRef> WeakRefs = FVoxelTaskContextRegistry::Get().GetAllWeakRefs();
	for (const FVoxelTaskContextWeakRef& WeakRef : WeakRefs)
	{
		if (FVoxelTaskContextPin Pin = WeakRef.Pin())
		{
			Pin->ProcessGameThreadTasks(bAnyProcessed);
		}
	}
	// Under "voxel.NoAsync" background work waits in the engine's game-thread queue. Every
	// game-thread wait for voxel work (a begin-play wait, a settle loop) drains here: left in that
	// queue, the work would only run once the frame ends, after the wait for it had timed out.
	if (IsVoxelNoAsync() && IsInGameThread())
	{
		FTaskGraphInterface& TaskGraph = FTaskGraphInterface::Get();
		if (TaskGraph.GetNumQueuedTasks(ENamedThreads::GameThread) > 0)
		{
			bAnyProcessed = true;
			TaskGraph.ProcessThreadUntilIdle(ENamedThreads::GameThread);
		}
	}
}

void FVoxelTaskContext::FlushGameThreadTasks()
{
	check(IsInGameThread());
	while (true)
	{
		bool bAnyProcessed = false;
		GVoxelOnProcessGameThreadTasks.Broadcast(bAnyProcessed);
		if (!bAnyProcessed)
		{
			return;
		}
	}
}

///////////////////////////////////////////////////////////////////////////////
// Cancel and flush

void FVoxelTaskContext::CancelTasks()
{
	bCancelled.store(true);

	// The functions are destroyed outside the locks: their captures may release contexts.
	FVoxelGameThreadTaskQueue DroppedGameThread;
	TArray<FVoxelBackgroundTaskQueue::FPage> DroppedBackground;
	TArray<FVoxelTaskFunction> DroppedRunnable;
	FVoxelTaskFunction Function;
	{
		FVoxelScopeLock Lock(GameThreadQueueLock);
		TaskCounts.fetch_sub(uint64(GameThreadQueue.Num()) * OnePendingTask);
		DroppedGameThread = MoveTemp(GameThreadQueue);
	}
	{
		FVoxelScopeLock Lock(BackgroundQueueLock);
		NumQueuedBackgroundTasks.store(0, std::memory_order_release);
		DroppedBackground = BackgroundQueue->PopAllPages();
	}
	{
		// Counted as running, but no thread has taken them: dropped as a started task would skip them.
		while (TryTakeRunnable(Function))
		{
			DroppedRunnable.Add(MoveTemp(Function));
		}
		TaskCounts.fetch_sub(uint64(DroppedRunnable.Num()) * (OneRunningTask + OnePendingTask));
	}
}

void FVoxelTaskContext::FlushTasksUntil(TFunctionRef<bool()> IsDone)
{
	if (IsDone())
	{
		return;
	}

	const double StartTime = FPlatformTime::Seconds();
	bool bReportedStuck = false;
	while (true)
	{
		const bool bIsGameThread = IsInGameThread();
		if (bIsGameThread)
		{
			// Under "voxel.NoAsync" background work waits in the engine's game-thread queue, which
			// only this thread runs: a flush here that skipped it would wait for ever.
			FlushGameThreadTasks();
			FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
		}

		if (IsVoxelTrackTasks() && !bReportedStuck && FPlatformTime::Seconds() - StartTime > 0.5)
		{
			bReportedStuck = true;
			TArray<TArray<void*>> Callstacks;
			{
				FVoxelScopeLock Lock(TrackingLock);
				for (const auto& Element : TrackedCallstacks)
				{
					Callstacks.Add(Element.Value);
				}
			}
			UE_LOG(LogVoxel, Warning, TEXT("Flush of task context %s is taking long: %d tracked task(s) or pin(s)"), *Name.ToString(), Callstacks.Num());
			for (const TArray<void*>& Callstack : Callstacks)
			{
				for (const FString& Line : FVoxelUtilities::GetStackTraceText(Callstack))
				{
					UE_LOG(LogVoxel, Warning, TEXT("    %s"), *Line);
				}
				UE_LOG(LogVoxel, Warning, TEXT("    ----"));
			}
		}

		if (IsDone())
		{
			return;
		}

		if (bIsGameThread && NumPendingRenderCommands.load() > 0)
		{
			FlushRenderingCommands();
		}

		if (IsDone())
		{
			return;
		}

		// The game thread runs the context's work that waits for a thread, in queue order and
		// within the cap as a runner would, instead of only waiting for the workers.
		if (!bIsGameThread || !HelpRunTasks(IsDone))
		{
			Dized::WaitBetweenTries();
		}
		if (IsDone())
		{
			return;
		}
	}
}

void FVoxelTaskContext::FlushAllTasks()
{
	FlushTasksUntil([this]
	{
		if (GetNumPendingTasks() != 0)
		{
			return false;
		}
		if (IsCancelled())
		{
			return NumPins.load() == 0;
		}
		return NumPendingPromises.load() == 0;
	});
}

FVoxelFuture FVoxelTaskContext::ExecuteSynchronously(TFunctionRef<FVoxelFuture()> Function)
{
	FVoxelTaskContext& Synchronous = *GVoxelSynchronousTaskContext;
	FVoxelTaskContextScope Scope(Synchronous);

	FVoxelFuture Future = Function();
	Synchronous.FlushTasksUntil([&]
	{
		return Future.IsComplete();
	});

	// Work still winding down gets a short grace, then is left to finish on its own.
	const double StartTime = FPlatformTime::Seconds();
	while ((Synchronous.NumPendingPromises.load() > 0 || Synchronous.GetNumPendingTasks() > 0) &&
		FPlatformTime::Seconds() - StartTime < 0.001)
	{
		FPlatformProcess::Yield();
	}
	return Future;
}

///////////////////////////////////////////////////////////////////////////////
// Promises

void FVoxelTaskContext::RegisterPromiseWithContinuations(FVoxelPromiseState& State)
{
	FVoxelScopeLock Lock(PromiseLock);
	if (State.IndexInContext != -1)
	{
		return;
	}
	State.AddRef();
	State.IndexInContext = PromiseStates.Add(&State);
}

void FVoxelTaskContext::UnregisterPromiseWithContinuations(FVoxelPromiseState& State)
{
	FVoxelPromiseState* ToRelease = nullptr;
	{
		FVoxelScopeLock Lock(PromiseLock);
		if (State.IndexInContext == -1)
		{
			return;
		}
		check(PromiseStates[State.IndexInContext] == &State);
		PromiseStates.RemoveAt(State.IndexInContext);
		State.IndexInContext = -1;
		ToRelease = &State;
	}
	ToRelease->Release();
}

///////////////////////////////////////////////////////////////////////////////
// Call-stack tracking

int64 FVoxelTaskContext::TrackCallstack()
{
	// Leaves out this function and the one that asks for tracking.
	TArray<void*> Frames = FVoxelUtilities::GetStackFrames(2);
	FVoxelScopeLock Lock(TrackingLock);
	const int64 Id = TrackingIdCounter++;
	TrackedCallstacks.Add_CheckNew(Id, MoveTemp(Frames));
	return Id;
}

void FVoxelTaskContext::UntrackCallstack(int64 Id)
{
	FVoxelScopeLock Lock(TrackingLock);
	TrackedCallstacks.Remove(Id);
}

void FVoxelTaskContext::TrackPromise(const FVoxelPromiseState* State)
{
	TArray<void*> Frames = FVoxelUtilities::GetStackFrames(2);
	FVoxelScopeLock Lock(PromiseLock);
	// The first stack wins: a state is tracked once, when it is created.
	if (!PromiseCallstacks.Contains(State))
	{
		PromiseCallstacks.Add_CheckNew(State, MoveTemp(Frames));
	}
}

void FVoxelTaskContext::UntrackPromise(const FVoxelPromiseState* State)
{
	FVoxelScopeLock Lock(PromiseLock);
	PromiseCallstacks.Remove(State);
}

void FVoxelTaskContext::LogPromiseCallstacks()
{
	struct FGroup
	{
		TArray<void*> Frames;
		int32 Count = 0;
	};
	TVoxelHashMap<uint64, FGroup> Groups;
	int32 NumPromises = 0;
	{
		FVoxelScopeLock Lock(PromiseLock);
		NumPromises = PromiseCallstacks.Num();
		for (const auto& Element : PromiseCallstacks)
		{
			const TArray<void*>& Frames = Element.Value;
			const uint64 Hash = FVoxelUtilities::MurmurHashBytes(Frames.GetData(), Frames.Num() * int32(sizeof(void*)));
			FGroup& Group = Groups.FindOrAdd(Hash);
			if (Group.Count == 0)
			{
				Group.Frames = Frames;
			}
			++Group.Count;
		}
	}

	TArray<FGroup> SortedGroups;
	for (auto& Element : Groups)
	{
		SortedGroups.Add(MoveTemp(Element.Value));
	}
	SortedGroups.Sort([](const FGroup& A, const FGroup& B)
	{
		return A.Count > B.Count;
	});

	UE_LOG(LogVoxel, Log, TEXT("Task context %s: %d pending promise(s) with a tracked call stack"), *Name.ToString(), NumPromises);
	for (const FGroup& Group : SortedGroups)
	{
		UE_LOG(LogVoxel, Log, TEXT("%d promise(s) created at:"), Group.Count);
		for (const FString& Line : FVoxelUtilities::GetStackTraceText(Group.Frames))
		{
			UE_LOG(LogVoxel, Log, TEXT("    %s"), *Line);
		}
	}
}
