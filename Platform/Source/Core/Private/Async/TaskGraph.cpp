/*
 * Runs functions as tasks either on the low-level scheduler's workers or on one named thread,
 * chosen by the desired thread each task carries. A task is created, given its prerequisites and
 * launched; Schedule then executes it inline, appends it to a named thread's queue or hands it to
 * the base class. Queued tasks run when code on the owning thread pumps the queue, through the
 * Process methods or while waiting for another task. The queues, the return flag and the attached
 * thread ids live in one FNamedThreadQueues owned by the FTaskGraphInterface singleton, with a
 * mutex per named thread.
 */
#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"

#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Logging/LogMacros.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogTaskGraph, Log, All);

namespace
{
	// Folds the thread priority and the task priority into the scheduler's single scale. The task
	// priority bit matters only for background and default threads: a background thread with it
	// set gives BackgroundHigh, while HighThreadPriority gives High with or without it.
	LowLevelTasks::ETaskPriority ToSchedulerPriority(ENamedThreads::Type Thread)
	{
		const bool bHighTaskPriority = ENamedThreads::GetTaskPriority(Thread) != 0;
		switch (Thread & ENamedThreads::ThreadPriorityMask)
		{
		case ENamedThreads::BackgroundThreadPriority:
			return bHighTaskPriority ? LowLevelTasks::ETaskPriority::BackgroundHigh : LowLevelTasks::ETaskPriority::BackgroundNormal;
		case ENamedThreads::HighThreadPriority:
			return LowLevelTasks::ETaskPriority::High;
		default:
			return bHighTaskPriority ? LowLevelTasks::ETaskPriority::High : LowLevelTasks::ETaskPriority::Normal;
		}
	}

	const TCHAR* GetNamedThreadName(ENamedThreads::Type Thread)
	{
		switch (ENamedThreads::GetThreadIndex(Thread))
		{
		case ENamedThreads::RHIThread:
			return TEXT("RHIThread");
		case ENamedThreads::GameThread:
			return TEXT("GameThread");
		case ENamedThreads::ActualRenderingThread:
			return TEXT("ActualRenderingThread");
		default:
			return TEXT("AnyThread");
		}
	}
}

ENamedThreads::Type ENamedThreads::GetRenderThread()
{
	// While no render thread id is registered, rendering work is directed to the game thread, so
	// the result can change between calls and should not be cached across render thread start or
	// stop.
	return GRenderThreadId.load() != 0 ? ActualRenderingThread : GameThread;
}

ENamedThreads::Type ENamedThreads::GetRenderThread_Local()
{
	return Type(GetRenderThread() | LocalQueue);
}

struct FTaskGraphInterface::FNamedThreadQueues
{
	struct FThreadQueues
	{
		// Guards Queues and bReturnRequested. It is mutable so that GetNumQueuedTasks can lock it
		// through a const reference.
		mutable std::mutex Mutex;
		std::condition_variable Condition;
		std::deque<FGraphEventRef> Queues[ENamedThreads::NumQueues];
		// One flag serves all queues of the thread, so a request is not tied to the queue being
		// processed.
		bool bReturnRequested = false;
		// Zero means that no thread is attached. It is atomic because lookups read it without
		// taking the mutex.
		std::atomic<uint32> AttachedThreadId{0};
	};

	FThreadQueues Threads[ENamedThreads::NumNamedThreads];
};

FGraphEvent::FGraphEvent(const TCHAR* InDebugName, TUniqueFunction<void()>&& InFunction, ENamedThreads::Type InDesiredThread, bool bInStandalone)
	: FTaskBase(InDebugName, ToSchedulerPriority(InDesiredThread))
	, Function(MoveTemp(InFunction))
	, DesiredThread(InDesiredThread)
	, bStandalone(bInStandalone)
{
}

FGraphEventRef FGraphEvent::CreateGraphEvent()
{
	// The event has no body and is standalone, so running it does nothing except complete it;
	// DispatchSubsequents is what sets that off.
	return FGraphEventRef(new FGraphEvent(TEXT("FGraphEvent"), TUniqueFunction<void()>(), ENamedThreads::AnyThread, true));
}

void FGraphEvent::DispatchSubsequents(ENamedThreads::Type CurrentThreadIfKnown)
{
	checkf(bStandalone, TEXT("DispatchSubsequents completes events made by CreateGraphEvent; a task completes by running"));
	TryLaunch();
}

void FGraphEvent::Wait(ENamedThreads::Type CurrentThreadIfKnown)
{
	// The temporary reference keeps this event alive until the wait returns.
	FTaskGraphInterface::Get().WaitUntilTaskCompletes(FGraphEventRef(this), CurrentThreadIfKnown);
}

void FGraphEvent::ExecuteBody()
{
	// Moving the function to a local destroys its captures when this method returns, even if
	// references to the finished event live on.
	TUniqueFunction<void()> Body = MoveTemp(Function);
	if (Body)
	{
		Body();
	}
}

void FGraphEvent::Schedule()
{
	if (bStandalone)
	{
		// There is no work worth queueing, so the event completes on whichever thread gets here.
		Execute();
	}
	else if (ENamedThreads::IsNamedThread(DesiredThread))
	{
		FTaskGraphInterface::Get().QueueNamedThreadTask(*this);
	}
	else
	{
		FTaskBase::Schedule();
	}
}

bool FGraphEvent::TryRetractAndExecute()
{
	if (bStandalone)
	{
		// A waiter must not complete a standalone event itself, since it stands for a signal that
		// its owner has yet to give.
		return false;
	}
	if (!ENamedThreads::IsNamedThread(DesiredThread))
	{
		return FTaskBase::TryRetractAndExecute();
	}
	// A named thread's tasks run in queue order, so waiting for one on that thread means running
	// its queue up to it; on any other thread the task can only be waited for.
	FTaskGraphInterface& TaskGraph = FTaskGraphInterface::Get();
	if (ENamedThreads::GetThreadIndex(TaskGraph.GetCurrentThreadIfKnown()) != ENamedThreads::GetThreadIndex(DesiredThread))
	{
		return false;
	}
	// Drops the priority bits and keeps the thread and queue index, which are all that select a
	// queue.
	const ENamedThreads::Type Queue = ENamedThreads::Type(DesiredThread & (ENamedThreads::ThreadIndexMask | ENamedThreads::QueueIndexMask));
	// With A, B, this task and C queued, the loop runs A, B and this task, then leaves C. If the
	// task is not queued yet, the loop ends on an empty queue and the result is false.
	while (!IsCompleted() && TaskGraph.ProcessOneTask(Queue))
	{
	}
	return IsCompleted();
}

FGraphEventRef FFunctionGraphTask::CreateAndDispatchWhenReady(TUniqueFunction<void()> InFunction, TStatId StatId,
	const FGraphEventArray* InPrerequisites, ENamedThreads::Type InDesiredThread)
{
	FGraphEventRef Task(new FGraphEvent(TEXT("FFunctionGraphTask"), MoveTemp(InFunction), InDesiredThread, false));
	if (InPrerequisites)
	{
		for (const FGraphEventRef& Prerequisite : *InPrerequisites)
		{
			if (Prerequisite.IsValid())
			{
				// Prerequisites have to be added before TryLaunch, otherwise the task could start
				// without waiting for them.
				Task->AddPrerequisite(*Prerequisite);
			}
		}
	}
	Task->TryLaunch();
	return Task;
}

FGraphEventRef FFunctionGraphTask::CreateAndDispatchWhenReady(TUniqueFunction<void()> InFunction, TStatId StatId,
	const FGraphEventRef& InPrerequisite, ENamedThreads::Type InDesiredThread)
{
	FGraphEventArray Prerequisites;
	if (InPrerequisite.IsValid())
	{
		Prerequisites.Add(InPrerequisite);
	}
	// An invalid prerequisite leaves the array empty, so the task launches without waiting for
	// anything.
	return CreateAndDispatchWhenReady(MoveTemp(InFunction), StatId, &Prerequisites, InDesiredThread);
}

void AsyncTask(ENamedThreads::Type Thread, TUniqueFunction<void()> Function)
{
	// The returned reference is dropped, so callers have no handle with which to wait for this
	// work.
	FFunctionGraphTask::CreateAndDispatchWhenReady(MoveTemp(Function), TStatId(), nullptr, Thread);
}

FTaskGraphInterface& FTaskGraphInterface::Get()
{
	static FTaskGraphInterface TaskGraph;
	return TaskGraph;
}

FTaskGraphInterface::FTaskGraphInterface()
	: Queues(new FNamedThreadQueues())
{
}

FTaskGraphInterface::~FTaskGraphInterface()
{
	delete Queues;
}

int32 FTaskGraphInterface::GetNumWorkerThreads() const
{
	return int32(LowLevelTasks::FScheduler::Get().GetNumWorkers());
}

int32 FTaskGraphInterface::GetNumForegroundThreads() const
{
	return int32(LowLevelTasks::FScheduler::Get().GetNumForegroundWorkers());
}

int32 FTaskGraphInterface::GetNumBackgroundThreads() const
{
	return int32(LowLevelTasks::FScheduler::Get().GetNumBackgroundWorkers());
}

// Compares the calling thread's id with each named thread's and returns the first match, or
// AnyThread. The global game and render thread ids, once set, take precedence over attached ones:
// if thread 7 attached as GameThread but GGameThreadId is 5, thread 7 is not recognised as the
// game thread.
ENamedThreads::Type FTaskGraphInterface::GetCurrentThreadIfKnown(bool bLocalQueue) const
{
	const uint32 ThreadId = FPlatformTLS::GetCurrentThreadId();
	for (int32 Index = 0; Index < ENamedThreads::NumNamedThreads; ++Index)
	{
		uint32 NamedId = Queues->Threads[Index].AttachedThreadId.load();
		if (Index == ENamedThreads::GameThread && GIsGameThreadIdInitialized)
		{
			NamedId = GGameThreadId;
		}
		else if (Index == ENamedThreads::ActualRenderingThread && GRenderThreadId.load() != 0)
		{
			NamedId = GRenderThreadId.load();
		}
		if (NamedId != 0 && NamedId == ThreadId)
		{
			return ENamedThreads::Type(Index | (bLocalQueue ? ENamedThreads::LocalQueue : ENamedThreads::MainQueue));
		}
	}
	return ENamedThreads::AnyThread;
}

bool FTaskGraphInterface::IsCurrentThreadKnown() const
{
	return GetCurrentThreadIfKnown() != ENamedThreads::AnyThread;
}

void FTaskGraphInterface::AttachToThread(ENamedThreads::Type CurrentThread)
{
	const ENamedThreads::Type Index = ENamedThreads::GetThreadIndex(CurrentThread);
	if (!ENamedThreads::IsNamedThread(CurrentThread))
	{
		UE_LOG(LogTaskGraph, Error, TEXT("AttachToThread: only a named thread can be attached"));
		return;
	}
	// A later attach to the same named thread replaces the earlier id.
	Queues->Threads[Index].AttachedThreadId.store(FPlatformTLS::GetCurrentThreadId());
}

void FTaskGraphInterface::DetachFromThread(ENamedThreads::Type NamedThread)
{
	if (ENamedThreads::IsNamedThread(NamedThread))
	{
		// Clears only the attached id; a game or render thread known through the global ids is
		// still recognised.
		Queues->Threads[ENamedThreads::GetThreadIndex(NamedThread)].AttachedThreadId.store(0);
	}
}

// The desired thread must be a named one, because its index goes into the array unchecked.
// Schedule tests this before calling.
void FTaskGraphInterface::QueueNamedThreadTask(FGraphEvent& Task)
{
	const ENamedThreads::Type Thread = Task.GetDesiredThread();
	FNamedThreadQueues::FThreadQueues& ThreadQueues = Queues->Threads[ENamedThreads::GetThreadIndex(Thread)];
	{
		std::scoped_lock Lock(ThreadQueues.Mutex);
		// The queue entry is a counted reference, so the task survives even if its creator drops
		// its own.
		ThreadQueues.Queues[ENamedThreads::GetQueueIndex(Thread)].emplace_back(&Task);
	}
	ThreadQueues.Condition.notify_all();
	// A named thread blocked in a wait also drains its queue.
	LowLevelTasks::FScheduler::Get().NotifyWaiters();
}

bool FTaskGraphInterface::ProcessOneTask(ENamedThreads::Type NamedThread)
{
	if (!ENamedThreads::IsNamedThread(NamedThread))
	{
		return false;
	}
	FNamedThreadQueues::FThreadQueues& ThreadQueues = Queues->Threads[ENamedThreads::GetThreadIndex(NamedThread)];
	FGraphEventRef Task;
	{
		std::scoped_lock Lock(ThreadQueues.Mutex);
		std::deque<FGraphEventRef>& Queue = ThreadQueues.Queues[ENamedThreads::GetQueueIndex(NamedThread)];
		if (Queue.empty())
		{
			return false;
		}
		// The task is taken out under the lock but executed after it is released. Its body may
		// queue more work for this same thread, which would deadlock on the non-recursive mutex if
		// it were still held.
		Task = MoveTemp(Queue.front());
		Queue.pop_front();
	}
	Task->Execute();
	return true;
}

int32 FTaskGraphInterface::GetNumQueuedTasks(ENamedThreads::Type NamedThread) const
{
	if (!ENamedThreads::IsNamedThread(NamedThread))
	{
		return 0;
	}
	const FNamedThreadQueues::FThreadQueues& ThreadQueues = Queues->Threads[ENamedThreads::GetThreadIndex(NamedThread)];
	std::scoped_lock Lock(ThreadQueues.Mutex);
	// The count is a snapshot for one queue and may be out of date once the lock is released.
	return int32(ThreadQueues.Queues[ENamedThreads::GetQueueIndex(NamedThread)].size());
}

namespace
{
	// Queues may be pumped only by their own thread. Only thread indices are compared, so the
	// caller may name any queue or priority of its thread.
	bool CheckNamedThreadCaller(const FTaskGraphInterface& TaskGraph, ENamedThreads::Type CurrentThread, const TCHAR* What)
	{
		if (!ENamedThreads::IsNamedThread(CurrentThread))
		{
			UE_LOG(LogTaskGraph, Error, TEXT("%s: only a named thread has a queue to process"), What);
			return false;
		}
		if (ENamedThreads::GetThreadIndex(TaskGraph.GetCurrentThreadIfKnown()) != ENamedThreads::GetThreadIndex(CurrentThread))
		{
			UE_LOG(LogTaskGraph, Error, TEXT("%s: the calling thread is not the %s; its tasks were not run"), What, GetNamedThreadName(CurrentThread));
			return false;
		}
		return true;
	}
}

void FTaskGraphInterface::ProcessThreadUntilIdle(ENamedThreads::Type CurrentThread)
{
	if (!CheckNamedThreadCaller(*this, CurrentThread, TEXT("ProcessThreadUntilIdle")))
	{
		return;
	}
	// Tasks added to this queue while others run are picked up too, so a task that keeps
	// requeueing itself keeps this loop going.
	while (ProcessOneTask(CurrentThread))
	{
	}
}

void FTaskGraphInterface::ProcessThreadUntilRequestReturn(ENamedThreads::Type CurrentThread)
{
	if (!CheckNamedThreadCaller(*this, CurrentThread, TEXT("ProcessThreadUntilRequestReturn")))
	{
		return;
	}
	FNamedThreadQueues::FThreadQueues& ThreadQueues = Queues->Threads[ENamedThreads::GetThreadIndex(CurrentThread)];
	const int32 QueueIndex = ENamedThreads::GetQueueIndex(CurrentThread);
	while (true)
	{
		// Queued tasks go first, so a return request takes effect only after the queue has been
		// found empty.
		if (ProcessOneTask(CurrentThread))
		{
			continue;
		}
		std::unique_lock Lock(ThreadQueues.Mutex);
		if (ThreadQueues.bReturnRequested)
		{
			// Consumes the request so that the next call blocks again. A request made before this
			// method was entered still counts, and several made before this point end just one
			// call.
			ThreadQueues.bReturnRequested = false;
			return;
		}
		// The wait releases the mutex while asleep and tests the condition again on waking, so
		// spurious wakeups and tasks for the thread's other queue do not end it.
		ThreadQueues.Condition.wait(Lock, [&] { return ThreadQueues.bReturnRequested || !ThreadQueues.Queues[QueueIndex].empty(); });
	}
}

void FTaskGraphInterface::RequestReturn(ENamedThreads::Type CurrentThread)
{
	if (!ENamedThreads::IsNamedThread(CurrentThread))
	{
		return;
	}
	FNamedThreadQueues::FThreadQueues& ThreadQueues = Queues->Threads[ENamedThreads::GetThreadIndex(CurrentThread)];
	{
		std::scoped_lock Lock(ThreadQueues.Mutex);
		// Setting the flag under the mutex keeps it from slipping in between the waiter's test and
		// its sleep, where the notification would be lost.
		ThreadQueues.bReturnRequested = true;
	}
	ThreadQueues.Condition.notify_all();
}

void FTaskGraphInterface::WaitUntilTaskCompletes(const FGraphEventRef& Task, ENamedThreads::Type CurrentThreadIfKnown)
{
	if (!Task.IsValid() || Task->IsComplete())
	{
		return;
	}
	// AnyThread as a hint means the caller does not know its thread, so it is looked up; a named
	// thread is used as given.
	const ENamedThreads::Type Current = ENamedThreads::GetThreadIndex(CurrentThreadIfKnown) == ENamedThreads::AnyThread
		? GetCurrentThreadIfKnown()
		: CurrentThreadIfKnown;
	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	if (!ENamedThreads::IsNamedThread(Current))
	{
		// The qualified call picks the base class wait. FGraphEvent::Wait would come straight back
		// to this method and recurse.
		Task->FTaskBase::Wait();
		return;
	}
	// The task may depend on work queued for this very thread, so the thread keeps draining its queue.
	while (!Task->IsComplete())
	{
		// Runs one task at a time so that completion is tested again before the next one starts.
		if (ProcessOneTask(Current))
		{
			continue;
		}
		// With its own queue empty, the thread tries to run the awaited task and its prerequisites
		// itself instead of sleeping.
		if (Task->TryRetractWithPrerequisites())
		{
			break;
		}
		// Queueing a task for this thread wakes every waiter.
		Scheduler.WaitUntil(Task->GetWakeKey(), [&] { return Task->IsComplete() || GetNumQueuedTasks(Current) > 0; }, 0.001);
	}
}

void FTaskGraphInterface::WaitUntilTasksComplete(const FGraphEventArray& Tasks, ENamedThreads::Type CurrentThreadIfKnown)
{
	for (const FGraphEventRef& Task : Tasks)
	{
		// Waiting one by one still ends only when the last task is complete; finished or invalid
		// entries return at once.
		WaitUntilTaskCompletes(Task, CurrentThreadIfKnown);
	}
}
