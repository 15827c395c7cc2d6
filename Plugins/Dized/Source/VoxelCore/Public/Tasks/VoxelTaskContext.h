#pragma once

// Task contexts: every piece of asynchronous voxel work is a function dispatched on a context,
// which counts it, caps how much of it runs on workers at once, and can cancel it as a whole.
//
//     TSharedRef<FVoxelTaskContext> Context = FVoxelTaskContext::Create(TEXT("MyWorld"), 256);
//     Context->Dispatch(EVoxelTaskThread::Background, [=] { ComputeChunk(); });   // on a worker
//     Dized::AsyncTask(EVoxelTaskThread::GameThread, [=] { ApplyChunk(); });    // current context
//     Context->FlushAllTasks();      // game thread: also runs game-thread work while it waits
//     Context.Reset();               // cancels; deleted once no task, pin or render command is left
//
// Guarantees:
// - Any thread may dispatch. A dispatched function runs at most once, with its context current
//   (FVoxelTaskContext::Get), and never after the context was cancelled; a cancelled function is
//   destroyed unrun and no longer counted, so flushes end.
// - Background: about the cap runs at once (dispatches start no more than the cap, even racing,
//   but a drain starts whole pages of 128 queued functions); the rest waits in the context's
//   queue and starts in dispatch order. Started work is run by a few engine tasks of the context, one per
//   worker at most, each taking functions until none is left (or, on a foreground worker, until
//   foreground work waits); a flush of the context
//   on the game thread runs them too, so background functions must not block on game-thread
//   work (as under "voxel.NoAsync"). Game thread: runs when the
//   game thread drains the queues (the singleton tick, FlushGameThreadTasks, any flush on the
//   game thread), in dispatch order. Render thread: one render command each, in command order.
//   Inline, and Background on the synchronous context: before Dispatch returns.
// - Under "voxel.NoAsync" background work runs on the game thread; a flush there runs it.
// - A flush waits for this context only; off the game thread it sleeps between tests, so it
//   must not be used to wait for game-thread work from another thread.
// - Releasing the last reference never blocks: the deletion runs as a task once the context is
//   idle. A weak reference fails to pin after cancellation or deletion, also if the slot is reused.

#include "CoreTypes.h"
#include "Async/TaskGraphInterfaces.h"
#include "Containers/Array.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"
#include "Containers/VoxelChunkedArray.h"
#include "Containers/VoxelChunkedSparseArray.h"
#include "Containers/VoxelHashMap.h"
#include "Tasks/VoxelSpinLock.h"
#include "Tasks/VoxelUniqueFunction.h"

#include <atomic>

class FVoxelFuture;
class FVoxelPromiseState;
class FVoxelTaskContext;
class FVoxelDebugDrawQueue;
class FVoxelBackgroundTaskQueue;
class FVoxelRunnableTaskQueue;
class FVoxelRunnableTaskRing;

// Where a dispatched function runs.
enum class EVoxelTaskThread : uint8
{
	// At once on the calling thread, with the context made current.
	Inline,
	// In the context's game-thread queue, until the game thread next drains the queues.
	GameThread,
	// In a render command.
	RenderThread,
	// On an engine worker, within the context's cap of running background tasks.
	Background,
};

using FVoxelTaskFunction = TVoxelUniqueFunction<void()>;

// Proof that a context is alive: while it exists the context is not destroyed. Move-only; an
// invalid pin is the answer to a failed FVoxelTaskContextWeakRef::Pin.
class FVoxelTaskContextPin
{
public:
	FVoxelTaskContextPin() = default;
	FVoxelTaskContextPin(FVoxelTaskContextPin&& Other);
	FVoxelTaskContextPin& operator=(FVoxelTaskContextPin&& Other);
	FVoxelTaskContextPin(const FVoxelTaskContextPin&) = delete;
	FVoxelTaskContextPin& operator=(const FVoxelTaskContextPin&) = delete;
	~FVoxelTaskContextPin();

	bool IsValid() const
	{
		return Context != nullptr;
	}
	explicit operator bool() const
	{
		return IsValid();
	}
	FVoxelTaskContext* Get() const
	{
		return Context;
	}
	FVoxelTaskContext* operator->() const
	{
		return Context;
	}
	FVoxelTaskContext& operator*() const
	{
		return *Context;
	}

	void Reset();

private:
	friend class FVoxelTaskContextWeakRef;

	FVoxelTaskContext* Context = nullptr;
	int64 TrackId = -1;
};

// A context's registry slot and serial: fails to pin once the context is destroyed or cancelled.
class FVoxelTaskContextWeakRef
{
public:
	int32 Index = -1;
	int32 Serial = 0;

	FVoxelTaskContextWeakRef() = default;
	FVoxelTaskContextWeakRef(int32 InIndex, int32 InSerial)
		: Index(InIndex)
		, Serial(InSerial)
	{
	}

	FVoxelTaskContextPin Pin() const;

	bool operator==(const FVoxelTaskContextWeakRef& Other) const = default;
};

// A group of asynchronous tasks: counts them, caps how many run on background workers at once and
// queues the rest, queues game-thread work until the game thread drains it, sends render work as
// render commands, can be cancelled as a whole, and is destroyed only once no task, pin or render
// command refers to it.
class FVoxelTaskContext
{
public:
	using FTaskWrapper = FVoxelTaskFunction (*)(void* Argument, FVoxelTaskFunction&& Function);

	const FName Name;
	// Background dispatches run inline: set on the synchronous context only.
	const bool bSynchronous;
	bool bComputeTotalTime = false;
	bool bTrackPromises = false;

	// When set, every dispatched function is replaced by what the wrapper makes of it.
	FTaskWrapper TaskWrapper = nullptr;
	void* TaskWrapperArgument = nullptr;

	std::atomic<double> TotalTime{0.0};

	// Used by the debug drawer instead of the world's queue when set.
	TSharedPtr<FVoxelDebugDrawQueue> DebugDrawQueue;

	// The bulk-pointer serial counter when the work of this context began (a world state sets it
	// when it is created): a bulk value that became present later counts as absent to it, so all of
	// its queries see one set of loaded values. Contexts that do not set it see every value.
	std::atomic<int64> BulkSerialSnapshot{MAX_int64};

	// Constructs and registers a context, owned by the returned reference; its release destroys it when idle.
	static TSharedRef<FVoxelTaskContext> Create(FName Name, int32 MaxBackgroundTasks = 256);

	virtual ~FVoxelTaskContext();

	// The thread's current context, or the global one.
	static FVoxelTaskContext& Get();
	// The thread's current context without falling back on the global one; null when none is set.
	static FVoxelTaskContext* GetCurrent();

	void Dispatch(EVoxelTaskThread Thread, FVoxelTaskFunction Function);

	// Drops every queued function, and with them everything dispatched later; running ones are not interrupted.
	void CancelTasks();

	static bool ShouldCancel();
	static const std::atomic<bool>* GetCurrentCancelFlag();

	bool IsCancelled() const
	{
		return bCancelled.load(std::memory_order_relaxed);
	}

	// Waits until IsDone holds. On the game thread it runs game-thread work meanwhile, and this
	// context's started background work that no worker has taken yet.
	void FlushTasksUntil(TFunctionRef<bool()> IsDone);
	// Waits until no task is pending and no promise is (once cancelled: until nothing pins it).
	void FlushAllTasks();

	// Runs the function with the synchronous context current and waits for the future it returns.
	static FVoxelFuture ExecuteSynchronously(TFunctionRef<FVoxelFuture()> Function);

	// Drains every context's game-thread queue until no listener has work left.
	static void FlushGameThreadTasks();

	// Runs this context's queued game-thread functions; game thread only.
	void ProcessGameThreadTasks(bool& bAnyProcessed);

	// One drain pass over every registered context.
	static void ProcessAllGameThreadTasks(bool& bAnyProcessed);

	void LogPromiseCallstacks();

	int64 TrackCallstack();
	void UntrackCallstack(int64 Id);
	void TrackPromise(const FVoxelPromiseState* State);
	void UntrackPromise(const FVoxelPromiseState* State);

	FVoxelTaskContextWeakRef GetWeakRef() const
	{
		return SelfRef;
	}

	int32 GetMaxBackgroundTasks() const
	{
		return MaxBackgroundTasks;
	}

	int32 GetNumPins() const
	{
		return NumPins.load();
	}
	int32 GetNumPendingPromises() const
	{
		return NumPendingPromises.load();
	}
	int32 GetNumPendingTasks() const
	{
		// Queued background functions are counted in the queue's count until a drain counts them
		// here, which it does first: read in this order, none is missed.
		const int32 NumQueued = NumQueuedBackgroundTasks.load();
		return NumQueued + GetPendingCount(TaskCounts.load());
	}
	int32 GetNumRunningBackgroundTasks() const
	{
		return GetRunningCount(TaskCounts.load());
	}
	int32 GetNumPendingRenderCommands() const
	{
		return NumPendingRenderCommands.load();
	}
	int32 GetNumQueuedBackgroundTasks() const;
	int32 GetNumQueuedGameThreadTasks() const;

	// Creates the global context ("GlobalTaskContext") and the synchronous one ("ExecuteSynchronously").
	static void CreateGlobalContexts();
	// Destroys the synchronous context, then the global one, at once (at module unload).
	static void DestroyGlobalContexts();

	FVoxelTaskContext(const FVoxelTaskContext&) = delete;
	FVoxelTaskContext& operator=(const FVoxelTaskContext&) = delete;

private:
	FVoxelTaskContextWeakRef SelfRef;

	std::atomic<int32> NumPins{0};
	std::atomic<int32> NumPendingPromises{0};
	// The pending tasks, the background tasks counted as running, and of the runner tasks (see
	// below) those outside a function (starting, looking for work, or just back from one), in one
	// word: a runner changes all three around every function it runs, and a background dispatch
	// counts its function and tests the cap in it, so each side takes one locked instruction per
	// change instead of one per count, on the one line they share. Fields, low bits first: the
	// outside runners (12 bits), the running tasks (20 bits), the pending tasks (32 bits). No
	// field ever goes below zero: every count is added before it is taken away.
	static constexpr uint64 OneOutsideRunner = 1;
	static constexpr uint64 OneRunningTask = uint64(1) << 12;
	static constexpr uint64 OnePendingTask = uint64(1) << 32;
	// Keeps the running count within its field: a cap, a drained page and a few racing dispatches.
	static constexpr int32 MaxBackgroundTasksLimit = 1 << 19;
	static int32 GetOutsideCount(uint64 Counts)
	{
		return int32(Counts & (OneRunningTask - 1));
	}
	static int32 GetRunningCount(uint64 Counts)
	{
		return int32((Counts & (OnePendingTask - 1)) >> 12);
	}
	static int32 GetPendingCount(uint64 Counts)
	{
		return int32(uint32(Counts >> 32));
	}

	// Cache lines apart: what every background task writes, what every one reads, and each queue
	// lock, so that dispatchers and workers do not fight over lines they do not share.
	alignas(64) std::atomic<uint64> TaskCounts{0};
	std::atomic<int32> NumPendingRenderCommands{0};
	// Read by every dispatch and task, written once (the flag) or never.
	alignas(64) std::atomic<bool> bCancelled{false};
	const int32 MaxBackgroundTasks;
	FVoxelBackgroundTaskQueue* BackgroundQueue;
	// Work counted as running that no thread has taken yet: in the ring, taken without a lock, and
	// what did not fit in it in the overflow queue under its lock.
	FVoxelRunnableTaskRing* RunnableRing;
	FVoxelRunnableTaskQueue* RunnableOverflow;

	// Moved out whole by each drain; pages of 1024 functions.
	alignas(64) mutable FVoxelSpinLock GameThreadQueueLock;
	TVoxelChunkedArray<FVoxelTaskFunction, 16384> GameThreadQueue;

	alignas(64) mutable FVoxelSpinLock BackgroundQueueLock;
	// The queue's count, written under its lock, read without it.
	std::atomic<int32> NumQueuedBackgroundTasks{0};
	// The thread draining the queue, and the drains asked for since it looked: every finishing
	// task may ask, so not on the line of the lock the dispatchers take.
	alignas(64) std::atomic<bool> bDraining{false};
	std::atomic<int32> NumDrainRequests{0};
	alignas(64) mutable FVoxelSpinLock RunnableOverflowLock;
	std::atomic<int32> NumRunnableOverflow{0};
	// The runner tasks that take that work: launched and not gone (TaskCounts counts those of them
	// outside a function).
	alignas(64) std::atomic<int32> NumActiveRunners{0};
	// Of the active runners, those that take work as soon as they are outside a function; the
	// others are standbys (see LaunchRunnerIfNeeded).
	std::atomic<int32> NumTakingRunners{0};
	// Runner tasks that may still touch the context, and RunnersOwnDeletionFlag once the context
	// was unregistered while some were left: the last of them deletes it. A runner launched after
	// the context's work is done only finds nothing to run, and must not delay its deletion.
	static constexpr int32 RunnersOwnDeletionFlag = 1 << 30;
	std::atomic<int32> NumLiveRunners{0};
	// Set by DeferredDelete: the context is counted among the deletions the module's unload waits for.
	bool bDeletionDeferred = false;

	std::atomic<bool> bIsProcessingGameThreadTasks{false};

	// Promise states that have continuations hold a reference here until they complete.
	FVoxelSpinLock PromiseLock;
	TVoxelHashMap<const FVoxelPromiseState*, TArray<void*>> PromiseCallstacks;
	TVoxelChunkedSparseArray<FVoxelPromiseState*> PromiseStates;

	FVoxelSpinLock TrackingLock;
	int64 TrackingIdCounter = 0;
	TVoxelHashMap<int64, TArray<void*>> TrackedCallstacks;

	FVoxelTaskContext(FName InName, int32 InMaxBackgroundTasks, bool bInSynchronous);

	void DispatchImpl(EVoxelTaskThread Thread, FVoxelTaskFunction&& Function);
	void RunWithContext(FVoxelTaskFunction& Function);
	// Launches a task already counted as pending and running.
	void LaunchCountedBackgroundTask(FVoxelTaskFunction&& Function);
	// Who runs a counted task: a runner counts itself back among the runners outside a function
	// when it counts the task out; the game-thread task of "voxel.NoAsync" counts it out of the
	// pending tasks last, after the drain.
	enum class ECountedTaskRunner : uint8
	{
		Runner,
		Helper,
		NoAsync,
	};
	// Runs a function counted as pending and running, then counts it out and drains. A runner
	// takes its next function first, if one is ready: true with it in Function, and the runner
	// still counted inside a function.
	bool RunCountedBackgroundTask(FVoxelTaskFunction& Function, ECountedTaskRunner Runner);
	// Counts a runner outside a function when none is: false when one already was.
	bool TryCountFirstOutsideRunner();
	// Runnable work: added by any thread, taken one function at a time by runners and flushes.
	void AddRunnable(FVoxelTaskFunction&& Function);
	bool TryTakeRunnable(FVoxelTaskFunction& OutFunction);
	bool HasRunnable() const;
	// Launches a runner when runnable work waits, no runner is outside a function and fewer runners
	// than workers are active.
	void LaunchRunnerIfNeeded();
	void LaunchRunner(bool bStandby);
	// A standby runner first watches the runners inside functions and takes work only once they
	// fall behind it; the others take it at once.
	void RunRunnableTasks(bool bStandby);
	// True with a function taken once the work waiting calls for another runner; false when this
	// runner should leave (nothing waits, or the others have kept up with it for a while).
	bool WaitAsStandby(FVoxelTaskFunction& OutFunction);
	// Runs runnable work on the calling thread until none is left, IsDone holds or a batch is done.
	bool HelpRunTasks(TFunctionRef<bool()> IsDone);
	void DrainBackgroundQueue();
	// Starts queued pages while the cap allows; by the one thread draining.
	void DrainBackgroundQueuePages();
	bool IsIdle() const;
	bool TryUnregisterIfIdle();
	void WaitUntilIdleAndUnregister();

	// Promise bookkeeping, for the promise states
	void AddPendingPromise()
	{
		NumPendingPromises.fetch_add(1);
	}
	void RemovePendingPromise()
	{
		NumPendingPromises.fetch_sub(1);
	}
	void RegisterPromiseWithContinuations(FVoxelPromiseState& State);
	void UnregisterPromiseWithContinuations(FVoxelPromiseState& State);

	static void DeferredDelete(FVoxelTaskContext* Context);
	// For an unregistered context: deletes it now, or hands that to the last runner left.
	static void DeleteOnceNoRunnerIsLeft(FVoxelTaskContext* Context);
	static void TryDeleteFromWorker(FVoxelTaskContext* Context);

	friend class FVoxelTaskContextWeakRef;
	friend class FVoxelTaskContextPin;
	friend class FVoxelTaskContextRegistry;
	friend class FVoxelPromiseState;
	friend class FVoxelTaskContextScope;
};

// Makes a context current on this thread for the scope, restoring the previous one after.
class FVoxelTaskContextScope
{
public:
	explicit FVoxelTaskContextScope(FVoxelTaskContext& Context);
	~FVoxelTaskContextScope();
	FVoxelTaskContextScope(const FVoxelTaskContextScope&) = delete;
	FVoxelTaskContextScope& operator=(const FVoxelTaskContextScope&) = delete;

private:
	FVoxelTaskContext* PreviousContext;
};

// Lives from singleton initialisation to module unload.
extern FVoxelTaskContext* GVoxelGlobalTaskContext;
// Its background dispatches run inline; used by FVoxelTaskContext::ExecuteSynchronously.
extern FVoxelTaskContext* GVoxelSynchronousTaskContext;

namespace Dized
{
	// Dispatches on the current context.
	void AsyncTask(EVoxelTaskThread Thread, FVoxelTaskFunction Function);
}

namespace FVoxelUtilities
{
	// Hands the function to the engine's task graph on that thread, outside any task context.
	void LaunchEngineAsyncTask(ENamedThreads::Type Thread, TUniqueFunction<void()> Function);
	// Waits up to MaxSeconds for every function launched so; true once none is left. The module
	// unload calls it first, since those functions may still read the global context.
	bool WaitForEngineAsyncTasks(double MaxSeconds);
}
