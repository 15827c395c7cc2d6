#include "Async/Fundamental/Scheduler.h"

#include "CoreGlobals.h"
#include "HAL/PlatformMisc.h"
#include "Logging/LogMacros.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <pthread.h>

DEFINE_LOG_CATEGORY_STATIC(LogScheduler, Log, All);

namespace LowLevelTasks
{
	namespace
	{
		thread_local bool GIsSchedulerWorker = false;

		constexpr const TCHAR* PriorityNames[] = {
			TEXT("High"),
			TEXT("Normal"),
			TEXT("BackgroundHigh"),
			TEXT("BackgroundNormal"),
			TEXT("BackgroundLow"),
		};

		bool SameText(const TCHAR* A, const TCHAR* B)
		{
			for (; *A && *B; ++A, ++B)
			{
				TCHAR LowerA = (*A >= u'A' && *A <= u'Z') ? TCHAR(*A + 32) : *A;
				TCHAR LowerB = (*B >= u'A' && *B <= u'Z') ? TCHAR(*B + 32) : *B;
				if (LowerA != LowerB)
				{
					return false;
				}
			}
			return *A == *B;
		}
	}

	const TCHAR* ToString(ETaskPriority Priority)
	{
		if (Priority >= ETaskPriority::High && Priority < ETaskPriority::Count)
		{
			return PriorityNames[int32(Priority)];
		}
		return TEXT("Invalid");
	}

	bool ToTaskPriority(const TCHAR* PriorityStr, ETaskPriority& OutPriority)
	{
		if (!PriorityStr)
		{
			return false;
		}
		for (int32 Index = 0; Index < int32(ETaskPriority::Count); ++Index)
		{
			if (SameText(PriorityStr, PriorityNames[Index]))
			{
				OutPriority = ETaskPriority(Index);
				return true;
			}
		}
		return false;
	}

	bool FTask::TryCancel()
	{
		return FScheduler::Get().TryCancelTask(*this);
	}

	FScheduler& FScheduler::Get()
	{
		static FScheduler Scheduler;
		return Scheduler;
	}

	FScheduler::~FScheduler()
	{
		// Workers still running at process exit must not outlive the queues they read.
		StopWorkers();
	}

	void FScheduler::StartWorkers(uint32 InNumForegroundWorkers, uint32 InNumBackgroundWorkers, FThread::EForkable IsForkable,
		EThreadPriority WorkerPriority, EThreadPriority InBackgroundPriority, uint64 WorkerAffinity, uint64 BackgroundAffinity)
	{
		if (IsWorkerThread())
		{
			UE_LOG(LogScheduler, Error, TEXT("StartWorkers called from a worker thread; ignored"));
			return;
		}

		std::scoped_lock WorkersLock(WorkersMutex);
		if (!Workers.empty())
		{
			UE_LOG(LogScheduler, Warning, TEXT("StartWorkers: workers are already running; use RestartWorkers to change their number"));
			return;
		}

		// By default the machine's workers are shared evenly: foreground work (parallel loops,
		// frame-bound tasks) and background work each get half.
		const uint32 NumDefault = uint32(FPlatformMisc::NumberOfWorkerThreadsToSpawn());
		const uint32 DefaultForeground = std::max(1u, NumDefault / 2);
		const uint32 DefaultBackground = std::max(1u, NumDefault - DefaultForeground);
		const uint32 NumForeground = InNumForegroundWorkers ? InNumForegroundWorkers : DefaultForeground;
		const uint32 NumBackground = InNumBackgroundWorkers ? InNumBackgroundWorkers : DefaultBackground;

		ForegroundPriority = WorkerPriority;
		BackgroundPriority = InBackgroundPriority;
		{
			std::scoped_lock QueueLock(QueueMutex);
			bStopRequested = false;
		}

		Workers.reserve(NumForeground + NumBackground);
		for (uint32 Index = 0; Index < NumForeground; ++Index)
		{
			Workers.emplace_back([this, Index] { WorkerMain(false, Index); });
		}
		for (uint32 Index = 0; Index < NumBackground; ++Index)
		{
			Workers.emplace_back([this, Index] { WorkerMain(true, Index); });
		}
		NumForegroundWorkers.store(NumForeground);
		NumBackgroundWorkers.store(NumBackground);
	}

	void FScheduler::StopWorkers()
	{
		if (IsWorkerThread())
		{
			UE_LOG(LogScheduler, Error, TEXT("StopWorkers called from a worker thread; ignored (a worker cannot wait for itself)"));
			return;
		}

		std::scoped_lock WorkersLock(WorkersMutex);
		{
			std::scoped_lock QueueLock(QueueMutex);
			bStopRequested = true;
		}
		ForegroundCondition.notify_all();
		BackgroundCondition.notify_all();

		for (std::thread& Worker : Workers)
		{
			Worker.join();
		}
		Workers.clear();
		NumForegroundWorkers.store(0);
		NumBackgroundWorkers.store(0);

		std::scoped_lock QueueLock(QueueMutex);
		bStopRequested = false;
	}

	void FScheduler::RestartWorkers(uint32 InNumForegroundWorkers, uint32 InNumBackgroundWorkers, FThread::EForkable IsForkable,
		EThreadPriority WorkerPriority, EThreadPriority InBackgroundPriority, uint64 WorkerAffinity, uint64 BackgroundAffinity)
	{
		if (IsWorkerThread())
		{
			UE_LOG(LogScheduler, Error, TEXT("RestartWorkers called from a worker thread; ignored"));
			return;
		}
		StopWorkers();
		StartWorkers(InNumForegroundWorkers, InNumBackgroundWorkers, IsForkable, WorkerPriority, InBackgroundPriority, WorkerAffinity, BackgroundAffinity);
	}

	bool FScheduler::TryLaunch(FTask& Task, EQueuePreference QueuePreference, bool bWakeUpWorker)
	{
		ETaskState Expected = ETaskState::Ready;
		if (!Task.State.compare_exchange_strong(Expected, ETaskState::Scheduled, std::memory_order_acq_rel))
		{
			UE_LOG(LogScheduler, Error, TEXT("Task \"%s\" launched while not ready (not initialised, or launched already)"), Task.GetDebugName());
			return false;
		}

		const bool bBackground = IsBackgroundPriority(Task.Priority);
		{
			std::scoped_lock QueueLock(QueueMutex);
			Queues[int32(Task.Priority)].push_back(&Task);
		}
		// A worker that sleeps re-tests the queues under the lock, so waking it after the unlock loses nothing.
		// Always woken: a worker that sleeps would not look at the queue again by itself.
		(bBackground ? BackgroundCondition : ForegroundCondition).notify_one();
		// Threads waiting for this task retry taking it back.
		NotifyWaiters();
		return true;
	}

	bool FScheduler::TakeQueuedTask(FTask& Task, ETaskState NewState)
	{
		std::scoped_lock QueueLock(QueueMutex);
		if (Task.State.load(std::memory_order_acquire) != ETaskState::Scheduled)
		{
			return false;
		}
		std::deque<FTask*>& Queue = Queues[int32(Task.Priority)];
		const auto Found = std::find(Queue.begin(), Queue.end(), &Task);
		if (Found == Queue.end())
		{
			return false;
		}
		Queue.erase(Found);
		Task.State.store(NewState, std::memory_order_release);
		return true;
	}

	bool FScheduler::TryRetractAndExecute(FTask& Task)
	{
		if (!TakeQueuedTask(Task, ETaskState::Running))
		{
			return false;
		}
		ExecuteTask(Task);
		return true;
	}

	bool FScheduler::TryCancelTask(FTask& Task)
	{
		ETaskState Expected = ETaskState::Ready;
		if (Task.State.compare_exchange_strong(Expected, ETaskState::Canceled, std::memory_order_acq_rel))
		{
			Task.Runnable.Reset();
			return true;
		}
		if (!TakeQueuedTask(Task, ETaskState::Running))
		{
			return false;
		}
		TUniqueFunction<void()> Discarded = MoveTemp(Task.Runnable);
		Task.State.store(ETaskState::Canceled, std::memory_order_release);
		NotifyWaiters();
		return true;
	}

	FTask* FScheduler::PopTask(bool bBackground)
	{
		const int32 First = bBackground ? int32(ETaskPriority::BackgroundHigh) : int32(ETaskPriority::High);
		const int32 End = bBackground ? int32(ETaskPriority::Count) : int32(ETaskPriority::BackgroundHigh);
		for (int32 Priority = First; Priority < End; ++Priority)
		{
			std::deque<FTask*>& Queue = Queues[Priority];
			if (!Queue.empty())
			{
				FTask* Task = Queue.front();
				Queue.pop_front();
				Task->State.store(ETaskState::Running, std::memory_order_release);
				return Task;
			}
		}
		return nullptr;
	}

	void FScheduler::ExecuteTask(FTask& Task)
	{
		// Once the state says completed the owner may destroy or reuse the task, so the runnable
		// (and what it captured) is moved out first and released last.
		TUniqueFunction<void()> Runnable = MoveTemp(Task.Runnable);
		if (Runnable)
		{
			Runnable();
		}
		Task.State.store(ETaskState::Completed, std::memory_order_seq_cst);
		NotifyWaiters();
	}

	void FScheduler::WorkerMain(bool bBackground, uint32 WorkerIndex)
	{
		GIsSchedulerWorker = true;
		FTaskTagScope TagScope(ETaskTag::EWorkerThread);

		char ThreadName[16];
		std::snprintf(ThreadName, sizeof(ThreadName), "%s Worker %u", bBackground ? "BG" : "FG", WorkerIndex);
		pthread_setname_np(pthread_self(), ThreadName);

		std::condition_variable& Condition = bBackground ? BackgroundCondition : ForegroundCondition;
		while (true)
		{
			FTask* Task = nullptr;
			{
				std::unique_lock QueueLock(QueueMutex);
				Condition.wait(QueueLock, [&] {
					return bStopRequested || (Task = PopTask(bBackground)) != nullptr;
				});
				if (!Task)
				{
					break;
				}
			}
			ExecuteTask(*Task);
		}
		GIsSchedulerWorker = false;
	}

	void FScheduler::WaitUntil(TFunctionRef<bool()> Condition)
	{
		if (Condition())
		{
			return;
		}
		NumWaiters.fetch_add(1, std::memory_order_seq_cst);
		{
			std::unique_lock WaitLock(WaitMutex);
			while (!Condition())
			{
				// The timeout only bounds the cost of a completion signalled by other means than NotifyWaiters.
				WaitCondition.wait_for(WaitLock, std::chrono::milliseconds(20));
			}
		}
		NumWaiters.fetch_sub(1, std::memory_order_seq_cst);
	}

	bool FScheduler::WaitUntil(TFunctionRef<bool()> Condition, double TimeoutSeconds)
	{
		if (Condition())
		{
			return true;
		}
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(TimeoutSeconds);
		NumWaiters.fetch_add(1, std::memory_order_seq_cst);
		bool bResult;
		{
			std::unique_lock WaitLock(WaitMutex);
			while (!(bResult = Condition()) && std::chrono::steady_clock::now() < Deadline)
			{
				WaitCondition.wait_until(WaitLock, Deadline);
			}
		}
		NumWaiters.fetch_sub(1, std::memory_order_seq_cst);
		return bResult;
	}

	void FScheduler::NotifyWaiters()
	{
		if (NumWaiters.load(std::memory_order_seq_cst) > 0)
		{
			std::scoped_lock WaitLock(WaitMutex);
			WaitCondition.notify_all();
		}
	}

	bool FScheduler::IsWorkerThread() const
	{
		return GIsSchedulerWorker;
	}
}
