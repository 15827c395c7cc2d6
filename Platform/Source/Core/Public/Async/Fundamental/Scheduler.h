#pragma once

// The process's worker threads and the queues they serve: the lowest level of the task system,
// under the task graph, UE::Tasks and the parallel loops.
//
//     LowLevelTasks::FTask Task;                     // owned by the caller, alive until completed
//     Task.Init(TEXT("Work"), LowLevelTasks::ETaskPriority::BackgroundNormal, [&] { Work(); });
//     LowLevelTasks::TryLaunch(Task);                // queued; an idle worker picks it up
//     ...
//     FScheduler& Scheduler = FScheduler::Get();
//     if (!Scheduler.TryRetractAndExecute(Task))     // not started yet: run it here instead
//     {
//         Scheduler.WaitUntil([&] { return Task.IsCompleted(); });
//     }
//
// Guarantees:
// - Two pools: foreground workers run High and Normal tasks; background workers run the three
//   background priorities and foreground tasks too, first, when these outnumber the foreground
//   workers not running a task, and then for as long as any is queued (a loop started from the
//   game thread uses every worker, also while the foreground pool sleeps). A foreground worker
//   with no foreground task to take runs background tasks, one at a time, looking for foreground
//   work before each, and is woken for them when no background worker is there to take them: a
//   burst of background work uses every worker. Within what a worker serves, higher priorities
//   go first.
// - Any thread may launch, retract, cancel and wait. Each thread launches into a queue of its
//   own from which idle workers take work; a launch takes no lock and writes what workers read
//   (the ends of its queue's rings, which its thread alone writes) with plain stores, and orders
//   them before its look for sleeping workers with a compiler barrier alone. Idle workers spin a
//   few microseconds (up to 60 while they are woken that soon after going to sleep), then sleep
//   on a wake signal of their own: an idle worker uses no CPU.
//   A launch wakes a sleeping worker only when no worker of the pool is looking for work or about
//   to, so a burst of launches pays for one wake-up; the woken worker passes it on, at once, to as
//   many sleepers of each pool that takes the work as tasks are queued beyond what the workers
//   looking or woken will take. A worker goes to sleep by counting itself asleep, then looking at
//   the queues once more: that look finds a task launched meanwhile, or the launch finds it
//   asleep, or (the launch's stores still on their way) the worker finds the task when it looks
//   again after 2 ms asleep, past a process-wide barrier (membarrier; one serves every worker
//   that looked before it began); after that look it sleeps until woken. So no task stays
//   queued while its workers sleep for good.
//   Completions are fenced the same way towards waiters, which run the barrier before their last
//   test; where the system has no such barrier, both sides take full fences. LaunchUnshared also
//   claims its task without a locked instruction.
//   Tasks of one priority launched by one thread start in launch order; between threads there is
//   no order.
// - A waiting thread never depends on a free worker: whoever waits for a task that has not
//   started can take it back and run it (TryRetractAndExecute), so nested waits do not deadlock.
//   A wait keyed on what it waits for (WaitUntil(WakeKey, ...)) is woken by that alone, so a long
//   wait of the game thread costs the completing workers no wake-up each.
// - The pools can be restarted with other sizes while tasks run (from a thread that is not a
//   worker): running tasks finish first, queued tasks stay queued and run once workers are back.
// - A task is never touched by the scheduler after its runnable has returned and its state says
//   completed; the runnable's captures are released after that.

#include "CoreTypes.h"
#include "Async/Fundamental/LowLevelTask.h"
#include "HAL/Thread.h"
#include "HAL/ThreadPriority.h"
#include "Templates/Function.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace LowLevelTasks
{
	enum class EQueuePreference
	{
		DefaultPreference,
		LocalQueuePreference,
		GlobalQueuePreference,
	};

	class FScheduler
	{
	public:
		static FScheduler& Get();

		FScheduler();
		~FScheduler();
		FScheduler(const FScheduler&) = delete;
		FScheduler& operator=(const FScheduler&) = delete;

		// Starts the pools; a count of 0 takes that pool's default for this machine. Fork mode,
		// priorities and affinities are recorded, not applied. Does nothing while workers run.
		void StartWorkers(uint32 NumForegroundWorkers = 0, uint32 NumBackgroundWorkers = 0,
			FThread::EForkable IsForkable = FThread::NonForkable, EThreadPriority WorkerPriority = TPri_Normal,
			EThreadPriority BackgroundPriority = TPri_BelowNormal, uint64 WorkerAffinity = 0, uint64 BackgroundAffinity = 0);

		// Lets the running tasks finish and ends every worker; queued tasks stay queued.
		void StopWorkers();

		void RestartWorkers(uint32 NumForegroundWorkers = 0, uint32 NumBackgroundWorkers = 0,
			FThread::EForkable IsForkable = FThread::NonForkable, EThreadPriority WorkerPriority = TPri_Normal,
			EThreadPriority BackgroundPriority = TPri_BelowNormal, uint64 WorkerAffinity = 0, uint64 BackgroundAffinity = 0);

		// Queues an initialised task; false (and nothing queued) when it is not in the ready state.
		// With bWakeUpWorker false no sleeping worker is woken for it: it runs when a worker next
		// looks for work, or when a waiter takes it back.
		bool TryLaunch(FTask& Task, EQueuePreference QueuePreference = EQueuePreference::DefaultPreference, bool bWakeUpWorker = true);

		// TryLaunch for a task that no other thread can reach until it is queued (the caller has
		// just initialised it and shares it with nobody): no other thread may launch or cancel it
		// meanwhile, so claiming it takes no atomic read-modify-write. A task that is not ready is
		// a fatal error here.
		void LaunchUnshared(FTask& Task);

		// Takes a queued task back and runs it on the calling thread. False when a thread has
		// already started it, or it is not queued.
		bool TryRetractAndExecute(FTask& Task);

		// Blocks the calling thread until the condition holds. The condition is tested again each
		// time a task completes anywhere, so it must become true through task completions (or
		// through NotifyWaiters). Short waits spin; long ones sleep.
		void WaitUntil(TFunctionRef<bool()> Condition);

		// The same, giving up after TimeoutSeconds; returns the condition's last value.
		bool WaitUntil(TFunctionRef<bool()> Condition, double TimeoutSeconds);

		// The same for a condition that only known events make true: the launch, cancellation or
		// completion of the task at WakeKey, a NotifyWaiters(WakeKey) or a plain NotifyWaiters.
		// Other completions leave this waiter asleep, so that the workers pay no wake-up for it
		// while it waits long. WakeKey is only compared, never read.
		void WaitUntil(const void* WakeKey, TFunctionRef<bool()> Condition);
		bool WaitUntil(const void* WakeKey, TFunctionRef<bool()> Condition, double TimeoutSeconds);

		// Wakes at once as many sleeping workers as tasks are queued beyond the workers looking for
		// work, for a caller that has just launched tasks each of which will keep a worker busy (a
		// loop's chunks): a launch wakes one worker, which wakes the others only once it has come, so
		// they would join two wake-up latencies after the launch instead of one.
		void WakeWorkersForQueuedTasks();

		// Wakes every thread blocked in WaitUntil so they test their condition again.
		void NotifyWaiters();

		// Wakes the threads waiting on WakeKey and those waiting without a key.
		void NotifyWaiters(const void* WakeKey);

		// Called (when set) by a worker while tasks it moves between queues are in neither; for tests.
		static std::atomic<void (*)()> OnTasksInTransitForTests;
		// Called (when set) by a worker that has counted itself asleep, before its last look for
		// work; for tests.
		static std::atomic<void (*)()> OnWorkerParksForTests;
		// Called (when set) by a worker about to sleep, its last look having found no work; for tests.
		static std::atomic<void (*)()> OnWorkerSleepsForTests;

		// True on the scheduler's own worker threads.
		bool IsWorkerThread() const;

		// True on a foreground worker running a background task while foreground tasks are queued:
		// a task that runs many pieces of background work in a row returns between two of them, so
		// that the foreground work waits for one piece at most. False on every other thread.
		bool ShouldYieldToForegroundWork() const;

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

		struct FQueueSet;
		struct FWorker;
		struct FPool;
		struct FWaiter;

		bool TryCancelTask(FTask& Task);
		// Queues a task claimed as scheduled and wakes for it.
		void Enqueue(FTask& Task, bool bWakeUpWorker);
		// After tasks were queued by a launch or moved into a worker's queue: wakes a worker for them
		// when one that could take them sleeps and none of its pool looks for work.
		void WakeForPublished(bool bForegroundTask);
		// Whether a worker that could take such a task sleeps; a launch looks no further when none does.
		bool IsAnyWorkerAsleepFor(bool bForegroundTask) const;
		// Removes a queued task from its queue and gives it the new state; false when it is not queued.
		bool TakeQueuedTask(FTask& Task, ETaskState NewState);
		void WorkerMain(FWorker& Worker);
		FTask* FindWork(bool bBackground);
		bool HasWork(bool bBackground) const;
		// Foreground workers not running a task; called by workers only.
		int32 CountIdleForeground(std::memory_order Order) const;
		FTask* PopFirst(int32 FirstPriority, int32 EndPriority);
		FTaskQueue& GetLocalQueue();
		void WakeWorkerFor(bool bForegroundTask);
		void WakeWorkersForQueuedWork();
		// Wakes up to MaxNum of the pool's sleeping workers, whether or not others spin; how many it woke.
		int32 WakeSleepers(FPool& Pool, int32 MaxNum);
		bool WakeOne(FPool& Pool);
		// Called by a foreground worker that just became busy: wakes a background worker for the
		// foreground tasks left queued, when it sleeps and they now outnumber the idle foreground workers.
		void WakeHelperForForegroundWork();
		// Sleeps until woken; false when it did not sleep because work or a stop came in.
		bool Park(FWorker& Worker, FPool& Pool);
		// Runs the task and marks it completed; a foreground worker's busy flag, when given, is
		// cleared first, so that whoever sees the task completed sees the worker free.
		void ExecuteTask(FTask& Task, std::atomic<bool>* BusyFlag = nullptr);
		// Tests the condition without sleeping for at most MaxSeconds; its last value.
		bool SpinUntil(TFunctionRef<bool()> Condition, double MaxSeconds);
		// Sleeps until the condition holds, or the deadline (when given) has passed; its last value.
		bool Sleep(const void* WakeKey, TFunctionRef<bool()> Condition, const std::chrono::steady_clock::time_point* Deadline);
		bool WaitFor(const void* WakeKey, TFunctionRef<bool()> Condition, double TimeoutSeconds);
		void WakeWaiters(const void* WakeKey, bool bAll);

		// Never freed, not even when the scheduler is destroyed at exit: a task's queue pointer
		// must stay valid for a thread that still launches or waits then, and tasks still queued
		// when the workers stop stay reachable instead of being lost with their rings.
		FQueueSet* const Queues;
		std::unique_ptr<FPool[]> Pools;
		std::atomic<bool> bStopRequested{false};

		// Serialises starting and stopping.
		std::mutex WorkersMutex;
		std::vector<std::unique_ptr<FWorker>> Workers;
		std::atomic<uint32> NumForegroundWorkers{0};
		std::atomic<uint32> NumBackgroundWorkers{0};
		EThreadPriority ForegroundPriority = TPri_Normal;
		EThreadPriority BackgroundPriority = TPri_BelowNormal;

		// Sleeping waiters, linked under WaitMutex. Counted by key (keyed waiters in slots by a hash
		// of their key) so that a completion nobody waits for takes no lock.
		static constexpr int32 NumWakeKeySlots = 64;
		std::mutex WaitMutex;
		FWaiter* Waiters = nullptr;
		std::atomic<int32> NumWaiters{0};
		std::atomic<int32> NumKeylessWaiters{0};
		std::atomic<int32> NumKeyedWaiters[NumWakeKeySlots] = {};
	};

	inline bool TryLaunch(FTask& Task, EQueuePreference QueuePreference = EQueuePreference::DefaultPreference, bool bWakeUpWorker = true)
	{
		return FScheduler::Get().TryLaunch(Task, QueuePreference, bWakeUpWorker);
	}
}
