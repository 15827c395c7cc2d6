#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "Stats/Stats.h"
#include "Tasks/TaskPrivate.h"
#include "Templates/Function.h"
#include "Templates/RefCounting.h"

namespace ENamedThreads
{
	// Where a graph task runs: a named thread (which runs it when it processes its queue) or any
	// worker. The low bits name the thread; the other bits choose the queue of a named thread, or
	// the worker pool and priority of a task for any thread.
	enum Type : int32
	{
		UnusedAnchor = -1,

		RHIThread = 0,
		GameThread = 1,
		ActualRenderingThread = 2,
		NumNamedThreads = 3,

		AnyThread = 0xff,

		MainQueue = 0x000,
		LocalQueue = 0x100,
		NumQueues = 2,
		ThreadIndexMask = 0xff,
		QueueIndexMask = 0x100,
		QueueIndexShift = 8,

		NormalTaskPriority = 0x000,
		HighTaskPriority = 0x200,
		TaskPriorityMask = 0x200,
		TaskPriorityShift = 9,

		NormalThreadPriority = 0x000,
		HighThreadPriority = 0x400,
		BackgroundThreadPriority = 0x800,
		ThreadPriorityMask = 0xC00,
		ThreadPriorityShift = 10,

		GameThread_Local = GameThread | LocalQueue,
		ActualRenderingThread_Local = ActualRenderingThread | LocalQueue,

		AnyHiPriThreadNormalTask = AnyThread | HighThreadPriority | NormalTaskPriority,
		AnyHiPriThreadHiPriTask = AnyThread | HighThreadPriority | HighTaskPriority,
		AnyNormalThreadNormalTask = AnyThread | NormalThreadPriority | NormalTaskPriority,
		AnyNormalThreadHiPriTask = AnyThread | NormalThreadPriority | HighTaskPriority,
		AnyBackgroundThreadNormalTask = AnyThread | BackgroundThreadPriority | NormalTaskPriority,
		AnyBackgroundHiPriTask = AnyThread | BackgroundThreadPriority | HighTaskPriority,
	};

	inline Type GetThreadIndex(Type ThreadAndIndex)
	{
		return Type(ThreadAndIndex & ThreadIndexMask);
	}

	inline int32 GetQueueIndex(Type ThreadAndIndex)
	{
		return (ThreadAndIndex & QueueIndexMask) >> QueueIndexShift;
	}

	inline int32 GetTaskPriority(Type ThreadAndIndex)
	{
		return (ThreadAndIndex & TaskPriorityMask) >> TaskPriorityShift;
	}

	inline int32 GetThreadPriorityIndex(Type ThreadAndIndex)
	{
		return (ThreadAndIndex & ThreadPriorityMask) >> ThreadPriorityShift;
	}

	inline bool IsNamedThread(Type ThreadAndIndex)
	{
		return GetThreadIndex(ThreadAndIndex) < NumNamedThreads;
	}

	// The render thread while one runs, else the game thread (which then renders).
	Type GetRenderThread();
	Type GetRenderThread_Local();
}

// The completion of a graph task; other tasks may name it as a prerequisite.
class FGraphEvent;
using FGraphEventRef = TRefCountPtr<FGraphEvent>;
using FGraphEventArray = TArray<FGraphEventRef, TInlineAllocator<4>>;

class FGraphEvent : public UE::Tasks::Private::FTaskBase
{
	friend class FTaskGraphInterface;
	friend class FFunctionGraphTask;

public:
	// An event that no body completes: it completes when DispatchSubsequents is called (and its prerequisites are done).
	static FGraphEventRef CreateGraphEvent();

	bool IsComplete() const
	{
		return IsCompleted();
	}

	// Completes an event made by CreateGraphEvent; later calls do nothing.
	void DispatchSubsequents(ENamedThreads::Type CurrentThreadIfKnown = ENamedThreads::AnyThread);

	// Blocks until complete; on a named thread, that thread's tasks run meanwhile.
	void Wait(ENamedThreads::Type CurrentThreadIfKnown = ENamedThreads::AnyThread);

	ENamedThreads::Type GetDesiredThread() const
	{
		return DesiredThread;
	}

private:
	FGraphEvent(const TCHAR* InDebugName, TUniqueFunction<void()>&& InFunction, ENamedThreads::Type InDesiredThread, bool bInStandalone);

	void ExecuteBody() override;
	void Schedule() override;
	bool TryRetractAndExecute() override;

	TUniqueFunction<void()> Function;
	ENamedThreads::Type DesiredThread;
	bool bStandalone;
};

// Graph tasks that run a function.
class FFunctionGraphTask
{
public:
	// Runs the function on the given thread once every prerequisite has completed.
	static FGraphEventRef CreateAndDispatchWhenReady(TUniqueFunction<void()> InFunction, TStatId StatId = TStatId(),
		const FGraphEventArray* InPrerequisites = nullptr, ENamedThreads::Type InDesiredThread = ENamedThreads::AnyThread);

	static FGraphEventRef CreateAndDispatchWhenReady(TUniqueFunction<void()> InFunction, TStatId StatId,
		const FGraphEventRef& InPrerequisite, ENamedThreads::Type InDesiredThread = ENamedThreads::AnyThread);
};

// The task graph: the queues of the named threads (game, render, RHI), which those threads drain
// themselves, and the dispatch of tasks for any thread onto the scheduler.
class FTaskGraphInterface
{
public:
	static FTaskGraphInterface& Get();

	// The graph is always available: it needs no start-up beyond the scheduler's.
	static bool IsRunning()
	{
		return true;
	}

	int32 GetNumWorkerThreads() const;
	int32 GetNumForegroundThreads() const;
	int32 GetNumBackgroundThreads() const;

	// The named thread the caller is (main queue, or local queue when asked), or AnyThread.
	ENamedThreads::Type GetCurrentThreadIfKnown(bool bLocalQueue = false) const;
	bool IsCurrentThreadKnown() const;

	// Makes the calling thread the given named thread (the render thread does so when it starts).
	void AttachToThread(ENamedThreads::Type CurrentThread);

	// Forgets the thread attached as that named thread.
	void DetachFromThread(ENamedThreads::Type NamedThread);

	// Runs the named thread's queued tasks, also those queued meanwhile, until its queue is empty.
	void ProcessThreadUntilIdle(ENamedThreads::Type CurrentThread);

	// Runs the named thread's tasks as they come, sleeping when there are none, until RequestReturn.
	void ProcessThreadUntilRequestReturn(ENamedThreads::Type CurrentThread);
	void RequestReturn(ENamedThreads::Type CurrentThread);

	// Tasks waiting in the named thread's queue.
	int32 GetNumQueuedTasks(ENamedThreads::Type NamedThread) const;

	// Blocks until the task has completed. A named thread keeps running its own tasks meanwhile,
	// and a task no thread has started runs here, so waiting never depends on a free worker.
	void WaitUntilTaskCompletes(const FGraphEventRef& Task, ENamedThreads::Type CurrentThreadIfKnown = ENamedThreads::AnyThread);
	void WaitUntilTasksComplete(const FGraphEventArray& Tasks, ENamedThreads::Type CurrentThreadIfKnown = ENamedThreads::AnyThread);

	// Internal: queues a ready task on its named thread.
	void QueueNamedThreadTask(FGraphEvent& Task);

	// Internal: runs one task of the named thread's queue on the calling thread; false when there was none.
	bool ProcessOneTask(ENamedThreads::Type NamedThread);

private:
	FTaskGraphInterface();
	~FTaskGraphInterface();

	struct FNamedThreadQueues;
	FNamedThreadQueues* Queues;
};
