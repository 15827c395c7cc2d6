#pragma once

#include "CoreTypes.h"
#include "Async/Fundamental/LowLevelTask.h"
#include "HAL/Thread.h"
#include "HAL/ThreadPriority.h"
#include "Templates/Function.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

namespace LowLevelTasks
{
	enum class EQueuePreference
	{
		DefaultPreference,
		LocalQueuePreference,
		GlobalQueuePreference,
	};

	/**
	 * The process's worker threads: a foreground pool and a background pool, each serving its own
	 * queues in priority order.
	 *
	 * The pools can be stopped and started again with other sizes at any time (from a thread that
	 * is not a worker): tasks that are queued stay queued and run once workers are back, running
	 * tasks finish first. While no worker runs, launched tasks wait in the queues; a thread that
	 * waits for one of them runs it itself.
	 */
	class FScheduler
	{
	public:
		static FScheduler& Get();

		FScheduler() = default;
		~FScheduler();
		FScheduler(const FScheduler&) = delete;
		FScheduler& operator=(const FScheduler&) = delete;

		/**
		 * Starts the pools; a count of 0 takes that pool's default for this machine. Fork mode,
		 * priorities and affinities are recorded, not applied. Does nothing while workers run.
		 */
		void StartWorkers(uint32 NumForegroundWorkers = 0, uint32 NumBackgroundWorkers = 0,
			FThread::EForkable IsForkable = FThread::NonForkable, EThreadPriority WorkerPriority = TPri_Normal,
			EThreadPriority BackgroundPriority = TPri_BelowNormal, uint64 WorkerAffinity = 0, uint64 BackgroundAffinity = 0);

		/** Lets the running tasks finish and ends every worker; queued tasks stay queued. */
		void StopWorkers();

		void RestartWorkers(uint32 NumForegroundWorkers = 0, uint32 NumBackgroundWorkers = 0,
			FThread::EForkable IsForkable = FThread::NonForkable, EThreadPriority WorkerPriority = TPri_Normal,
			EThreadPriority BackgroundPriority = TPri_BelowNormal, uint64 WorkerAffinity = 0, uint64 BackgroundAffinity = 0);

		/** Queues an initialised task; false (and nothing queued) when it is not in the ready state. */
		bool TryLaunch(FTask& Task, EQueuePreference QueuePreference = EQueuePreference::DefaultPreference, bool bWakeUpWorker = true);

		/**
		 * Takes a queued task back and runs it on the calling thread. False when a thread has
		 * already started it, or it is not queued.
		 */
		bool TryRetractAndExecute(FTask& Task);

		/**
		 * Blocks the calling thread until the condition holds. The condition is tested again each
		 * time a task completes anywhere, so it must become true through task completions (or
		 * through NotifyWaiters).
		 */
		void WaitUntil(TFunctionRef<bool()> Condition);

		/** The same, giving up after TimeoutSeconds; returns the condition's last value. */
		bool WaitUntil(TFunctionRef<bool()> Condition, double TimeoutSeconds);

		/** Wakes the threads blocked in WaitUntil so they test their condition again. */
		void NotifyWaiters();

		/** True on the scheduler's own worker threads. */
		bool IsWorkerThread() const;

		uint32 GetNumWorkers() const
		{
			return NumForegroundWorkers.load() + NumBackgroundWorkers.load();
		}

		uint32 GetNumForegroundWorkers() const
		{
			return NumForegroundWorkers.load();
		}

		uint32 GetNumBackgroundWorkers() const
		{
			return NumBackgroundWorkers.load();
		}

		EThreadPriority GetForegroundPriority() const
		{
			return ForegroundPriority;
		}

		EThreadPriority GetBackgroundPriority() const
		{
			return BackgroundPriority;
		}

	private:
		friend class FTask;

		bool TryCancelTask(FTask& Task);
		// Removes a queued task from its queue and gives it the new state; false when it is not queued.
		bool TakeQueuedTask(FTask& Task, ETaskState NewState);
		void WorkerMain(bool bBackground, uint32 WorkerIndex);
		FTask* PopTask(bool bBackground);
		void ExecuteTask(FTask& Task);

		// Queues and the stop request share one lock so that a worker going to sleep never misses either.
		std::mutex QueueMutex;
		std::condition_variable ForegroundCondition;
		std::condition_variable BackgroundCondition;
		std::deque<FTask*> Queues[int32(ETaskPriority::Count)];
		bool bStopRequested = false;

		// Serialises starting and stopping.
		std::mutex WorkersMutex;
		std::vector<std::thread> Workers;
		std::atomic<uint32> NumForegroundWorkers{0};
		std::atomic<uint32> NumBackgroundWorkers{0};
		EThreadPriority ForegroundPriority = TPri_Normal;
		EThreadPriority BackgroundPriority = TPri_BelowNormal;

		std::mutex WaitMutex;
		std::condition_variable WaitCondition;
		std::atomic<int32> NumWaiters{0};
	};

	inline bool TryLaunch(FTask& Task, EQueuePreference QueuePreference = EQueuePreference::DefaultPreference, bool bWakeUpWorker = true)
	{
		return FScheduler::Get().TryLaunch(Task, QueuePreference, bWakeUpWorker);
	}
}
