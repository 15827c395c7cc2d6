#include "Async/Fundamental/Scheduler.h"

#include "CoreGlobals.h"
#include "HAL/PlatformMisc.h"
#include "Logging/LogMacros.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <immintrin.h>
#include <pthread.h>

DEFINE_LOG_CATEGORY_STATIC(LogScheduler, Log, All);

namespace LowLevelTasks
{
	namespace
	{
		thread_local bool GIsSchedulerWorker = false;
		thread_local uint32 GNumSearchRounds = 0;

		constexpr int32 ForegroundPool = 0;
		constexpr int32 BackgroundPool = 1;
		constexpr int32 HighIndex = int32(ETaskPriority::High);
		constexpr int32 ForegroundEnd = int32(ETaskPriority::ForegroundCount);
		constexpr int32 BackgroundEnd = int32(ETaskPriority::Count);

		// How long an idle worker keeps looking for work before it sleeps, and a waiter tests its
		// condition before it sleeps. Launches in bursts (a loop's helpers, a queue drain) then
		// find workers awake, and a wait for a short task costs no system call.
		constexpr double WorkerSpinSeconds = 50e-6;
		constexpr double WaiterSpinSeconds = 20e-6;
		constexpr double WaiterYieldSeconds = 200e-6;
		constexpr int32 MaxSpinningWorkersPerPool = 2;
		// Most tasks a worker moves from another thread's queue to its own at once. Taking half
		// of a long queue at once means the launcher's lock changes hands a few times per burst
		// rather than once every few tasks. The bound caps how long a move holds the launcher's
		// lock and how many tasks a worker preempted mid-move holds where no waiter can take
		// them back (they run once it resumes).
		constexpr int32 MaxStealBatch = 256;

		double Now()
		{
			return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
		}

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

	// The queue of one launching thread: an intrusive list per priority under one spin lock, so
	// that taking and retracting a task are a few pointer writes and never allocate, and launchers
	// on different threads never share a lock. A launch does not take the lock at all: it pushes
	// onto a lock-free inbox, which whoever takes the lock next (a worker looking for work, a
	// waiter retracting a task) moves into the lists first. Workers holding the lock therefore
	// never stall the launcher, however long they hold it (a preempted worker may hold it for a
	// whole time slice). Idle workers take from every queue.
	class alignas(64) FTaskQueue
	{
	public:
		std::atomic<bool> bLocked{false};
		// Held by a live thread; a released queue keeps its tasks and is handed to the next new thread.
		std::atomic<bool> bOwned{false};
		// Read without the lock to skip empty lists; counts the inbox too. Apart from the lock,
		// which workers spin on and swap, so that counting a launch does not wait for that line.
		alignas(64) std::atomic<int32> NumQueued[int32(ETaskPriority::Count)] = {};
		alignas(64) FTask* Heads[int32(ETaskPriority::Count)] = {};
		FTask* Tails[int32(ETaskPriority::Count)] = {};
		// Launched tasks not in the lists yet, newest first, linked through QueueNext. On a line of
		// its own: the launcher writes it while workers spin on the lock.
		alignas(64) std::atomic<FTask*> Inbox{nullptr};

		void Lock()
		{
			while (bLocked.exchange(true, std::memory_order_acquire))
			{
				while (bLocked.load(std::memory_order_relaxed))
				{
					_mm_pause();
				}
			}
			TakeInbox();
		}

		bool TryLock()
		{
			if (bLocked.load(std::memory_order_relaxed) || bLocked.exchange(true, std::memory_order_acquire))
			{
				return false;
			}
			TakeInbox();
			return true;
		}

		void Unlock()
		{
			bLocked.store(false, std::memory_order_release);
		}

		// Without the lock, from any thread.
		void Publish(FTask& Task)
		{
			const int32 Priority = int32(Task.Priority);
			// Released so that a retracting thread that reads it also sees what ended the task's
			// previous run (its links were last written under another queue's lock).
			Task.Queue.store(this, std::memory_order_release);
			// Counted before it can be taken, so the count never drops below zero; ordered before
			// the launcher's look at the sleeping workers (see Park). A worker that sees the count
			// before the task is in the inbox finds nothing and looks again.
			NumQueued[Priority].fetch_add(1, std::memory_order_seq_cst);
			FTask* Head = Inbox.load(std::memory_order_relaxed);
			do
			{
				Task.QueueNext = Head;
			} while (!Inbox.compare_exchange_weak(Head, &Task, std::memory_order_release, std::memory_order_relaxed));
		}

		// Under the lock: for tasks moved between queues. The caller counts them (AddCount), once
		// for the whole batch.
		void PushBackUncounted(FTask& Task)
		{
			Link(Task);
			Task.Queue.store(this, std::memory_order_release);
		}

		void AddCount(int32 Priority, int32 Num)
		{
			NumQueued[Priority].fetch_add(Num, std::memory_order_seq_cst);
		}

		void Unlink(FTask& Task)
		{
			UnlinkUncounted(Task);
			NumQueued[int32(Task.Priority)].fetch_sub(1, std::memory_order_relaxed);
		}

		// Under the lock. The caller takes the task off the count (AddCount) before it unlocks:
		// until then the count is high, which only sends a worker to look once more.
		void UnlinkUncounted(FTask& Task)
		{
			const int32 Priority = int32(Task.Priority);
			(Task.QueuePrev ? Task.QueuePrev->QueueNext : Heads[Priority]) = Task.QueueNext;
			(Task.QueueNext ? Task.QueueNext->QueuePrev : Tails[Priority]) = Task.QueuePrev;
			Task.QueuePrev = nullptr;
			Task.QueueNext = nullptr;
			Task.bQueueLinked = false;
			Task.Queue.store(nullptr, std::memory_order_relaxed);
		}

	private:
		void Link(FTask& Task)
		{
			const int32 Priority = int32(Task.Priority);
			Task.QueuePrev = Tails[Priority];
			Task.QueueNext = nullptr;
			(Tails[Priority] ? Tails[Priority]->QueueNext : Heads[Priority]) = &Task;
			Tails[Priority] = &Task;
			Task.bQueueLinked = true;
		}

		// Under the lock: appends the inbox to the lists, oldest first, so launch order is kept.
		void TakeInbox()
		{
			if (!Inbox.load(std::memory_order_relaxed))
			{
				return;
			}
			FTask* Newest = Inbox.exchange(nullptr, std::memory_order_acquire);
			FTask* Oldest = nullptr;
			while (Newest)
			{
				FTask* Next = Newest->QueueNext;
				Newest->QueueNext = Oldest;
				Oldest = Newest;
				Newest = Next;
			}
			while (Oldest)
			{
				FTask* Next = Oldest->QueueNext;
				Link(*Oldest);
				Oldest = Next;
			}
		}
	};

	struct FScheduler::FQueueSet
	{
		// Queues are never freed, so a task's queue pointer can always be locked and checked.
		static constexpr int32 MaxQueues = 256;
		FTaskQueue Queues[MaxQueues];
		// Queues in use so far; the last one is shared by the threads that find no free queue.
		std::atomic<int32> NumQueues{0};

		int32 GetNumUsed() const
		{
			return std::min(NumQueues.load(std::memory_order_acquire), MaxQueues);
		}

		// Tasks queued at these priorities, over all queues. (No total is kept: a counter every
		// launch writes and every idle worker reads would cost more than the launch itself.)
		int32 CountQueued(int32 FirstPriority, int32 EndPriority, std::memory_order Order) const
		{
			int32 Num = 0;
			const int32 NumUsed = GetNumUsed();
			for (int32 Index = 0; Index < NumUsed; ++Index)
			{
				for (int32 Priority = FirstPriority; Priority < EndPriority; ++Priority)
				{
					Num += Queues[Index].NumQueued[Priority].load(Order);
				}
			}
			return Num;
		}
	};

	namespace
	{
		// Gives the calling thread's queue back when the thread ends.
		struct FLocalQueueOwner
		{
			FTaskQueue* Queue = nullptr;

			~FLocalQueueOwner()
			{
				if (Queue)
				{
					Queue->bOwned.store(false, std::memory_order_release);
				}
			}
		};
		thread_local FLocalQueueOwner GLocalQueue;
	}

	struct FScheduler::FWorker
	{
		std::thread Thread;
		// Set by whoever takes the worker off its pool's sleeper list; the worker sleeps on it.
		std::atomic<uint32> WakeSignal{0};
		bool bBackground = false;
		uint32 Index = 0;
		// Running a task (foreground workers only: background workers read it to decide whether
		// to help). Each worker writes its own line around every task, where a shared count would
		// make every worker fight over one line twice per task.
		alignas(64) std::atomic<bool> bBusy{false};
	};

	struct alignas(64) FScheduler::FPool
	{
		// Workers looking for work without sleeping, and woken workers not yet looking: a launch
		// wakes nobody while there is one, so a burst of launches pays for one wake-up, not one
		// each, and the woken worker passes the wake-up on (see WakeWorkersForQueuedWork).
		std::atomic<int32> NumSpinning{0};
		std::atomic<int32> NumSleeping{0};
		std::mutex SleepMutex;
		std::vector<FWorker*> Sleepers;
	};

	std::atomic<void (*)()> FScheduler::OnTasksInTransitForTests{nullptr};

	FScheduler& FScheduler::Get()
	{
		static FScheduler Scheduler;
		return Scheduler;
	}

	FScheduler::FScheduler()
		: Queues(new FQueueSet())
		, Pools(new FPool[2])
	{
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
		// frame-bound tasks) and background work each get half. Background workers also take
		// foreground work when the foreground pool is busy, so a loop can still use all of them.
		const uint32 NumDefault = uint32(FPlatformMisc::NumberOfWorkerThreadsToSpawn());
		const uint32 DefaultForeground = std::max(1u, NumDefault / 2);
		const uint32 DefaultBackground = std::max(1u, NumDefault - DefaultForeground);
		const uint32 NumForeground = InNumForegroundWorkers ? InNumForegroundWorkers : DefaultForeground;
		const uint32 NumBackground = InNumBackgroundWorkers ? InNumBackgroundWorkers : DefaultBackground;

		ForegroundPriority = WorkerPriority;
		BackgroundPriority = InBackgroundPriority;
		bStopRequested.store(false);
		// Known before the first worker looks for work: background workers test it.
		NumForegroundWorkers.store(NumForeground);
		NumBackgroundWorkers.store(NumBackground);

		Workers.reserve(NumForeground + NumBackground);
		for (uint32 Index = 0; Index < NumForeground + NumBackground; ++Index)
		{
			FWorker& Worker = *Workers.emplace_back(std::make_unique<FWorker>());
			Worker.bBackground = Index >= NumForeground;
			Worker.Index = Worker.bBackground ? Index - NumForeground : Index;
		}
		for (const std::unique_ptr<FWorker>& Worker : Workers)
		{
			Worker->Thread = std::thread([this, &Worker = *Worker] { WorkerMain(Worker); });
		}
	}

	void FScheduler::StopWorkers()
	{
		if (IsWorkerThread())
		{
			UE_LOG(LogScheduler, Error, TEXT("StopWorkers called from a worker thread; ignored (a worker cannot wait for itself)"));
			return;
		}

		std::scoped_lock WorkersLock(WorkersMutex);
		bStopRequested.store(true, std::memory_order_seq_cst);
		for (int32 PoolIndex = 0; PoolIndex < 2; ++PoolIndex)
		{
			while (WakeOne(Pools[PoolIndex]))
			{
			}
		}

		for (const std::unique_ptr<FWorker>& Worker : Workers)
		{
			Worker->Thread.join();
		}
		// A launcher that took a worker off a sleeper list signals it under the pool's lock:
		// once both locks were free, nobody touches the workers any more.
		for (int32 PoolIndex = 0; PoolIndex < 2; ++PoolIndex)
		{
			std::scoped_lock SleepLock(Pools[PoolIndex].SleepMutex);
			Pools[PoolIndex].Sleepers.clear();
			Pools[PoolIndex].NumSleeping.store(0);
		}
		Workers.clear();
		NumForegroundWorkers.store(0);
		NumBackgroundWorkers.store(0);
		bStopRequested.store(false);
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

	FTaskQueue& FScheduler::GetLocalQueue()
	{
		if (GLocalQueue.Queue)
		{
			return *GLocalQueue.Queue;
		}
		FQueueSet& Set = *Queues;
		// A queue left by a thread that ended, else a new one, else the shared last one.
		const int32 NumUsed = Set.NumQueues.load(std::memory_order_acquire);
		for (int32 Index = 0; Index < NumUsed && Index < FQueueSet::MaxQueues - 1; ++Index)
		{
			bool bExpected = false;
			if (Set.Queues[Index].bOwned.compare_exchange_strong(bExpected, true, std::memory_order_acq_rel))
			{
				GLocalQueue.Queue = &Set.Queues[Index];
				return *GLocalQueue.Queue;
			}
		}
		const int32 NewIndex = Set.NumQueues.fetch_add(1, std::memory_order_acq_rel);
		if (NewIndex < FQueueSet::MaxQueues - 1)
		{
			Set.Queues[NewIndex].bOwned.store(true, std::memory_order_relaxed);
			GLocalQueue.Queue = &Set.Queues[NewIndex];
			return *GLocalQueue.Queue;
		}
		Set.NumQueues.store(FQueueSet::MaxQueues, std::memory_order_release);
		// Not owned: never handed out again, never released.
		return Set.Queues[FQueueSet::MaxQueues - 1];
	}

	bool FScheduler::TryLaunch(FTask& Task, EQueuePreference QueuePreference, bool bWakeUpWorker)
	{
		ETaskState Expected = ETaskState::Ready;
		if (!Task.State.compare_exchange_strong(Expected, ETaskState::Scheduled, std::memory_order_acq_rel))
		{
			UE_LOG(LogScheduler, Error, TEXT("Task \"%s\" launched while not ready (not initialised, or launched already)"), Task.GetDebugName());
			return false;
		}

		// Once queued the task may run and be freed at any moment: nothing of it is read after.
		const bool bForegroundTask = !IsBackgroundPriority(Task.Priority);
		GetLocalQueue().Publish(Task);

		if (bWakeUpWorker)
		{
			WakeWorkerFor(bForegroundTask);
		}
		// Threads waiting for this task retry taking it back (the task is only compared from here on).
		NotifyWaiters(&Task);
		return true;
	}

	bool FScheduler::TakeQueuedTask(FTask& Task, ETaskState NewState)
	{
		while (true)
		{
			FTaskQueue* Queue = Task.Queue.load(std::memory_order_acquire);
			if (!Queue)
			{
				return false;
			}
			Queue->Lock();
			if (Task.Queue.load(std::memory_order_relaxed) != Queue)
			{
				// Taken meanwhile (or, in principle, moved): look again.
				Queue->Unlock();
				continue;
			}
			if (!Task.bQueueLinked)
			{
				// Its launcher is between naming the queue and pushing it onto the inbox: a few
				// instructions, after which the next lock moves it into the lists.
				Queue->Unlock();
				_mm_pause();
				continue;
			}
			Queue->Unlink(Task);
			Task.State.store(NewState, std::memory_order_release);
			Queue->Unlock();
			return true;
		}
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
		// Claimed first and marked cancelled last: once it says cancelled the owner may free it.
		ETaskState Expected = ETaskState::Ready;
		if (Task.State.compare_exchange_strong(Expected, ETaskState::Running, std::memory_order_acq_rel))
		{
			FTaskRunnable Discarded;
			Discarded.MoveFrom(Task.Runnable);
			Task.State.store(ETaskState::Canceled, std::memory_order_seq_cst);
			return true;
		}
		if (!TakeQueuedTask(Task, ETaskState::Running))
		{
			return false;
		}
		FTaskRunnable Discarded;
		Discarded.MoveFrom(Task.Runnable);
		Task.State.store(ETaskState::Canceled, std::memory_order_seq_cst);
		NotifyWaiters(&Task);
		return true;
	}

	FTask* FScheduler::PopFirst(int32 FirstPriority, int32 EndPriority)
	{
		FQueueSet& Set = *Queues;
		FTaskQueue* const Own = GLocalQueue.Queue;
		const int32 NumUsed = Set.GetNumUsed();
		if (NumUsed == 0)
		{
			return nullptr;
		}
		// Each worker starts its round at its own queue, so workers spread over the launchers. Every
		// 16th round starts at another queue, each in turn: a worker whose own queue never empties
		// (a task that launches itself again) still gets to what other threads queued at that priority.
		int32 Start = Own ? int32(Own - Set.Queues) : 0;
		const uint32 Round = ++GNumSearchRounds;
		if (Round % 16 == 0)
		{
			Start += 1 + int32((Round / 16) % uint32(NumUsed));
		}
		for (int32 Priority = FirstPriority; Priority < EndPriority; ++Priority)
		{
			for (int32 Offset = 0; Offset < NumUsed; ++Offset)
			{
				FTaskQueue& Queue = Set.Queues[(Start + Offset) % NumUsed];
				// A busy queue is skipped rather than waited for: its owner is launching, or
				// another worker is taking from it.
				const int32 NumInQueue = Queue.NumQueued[Priority].load(std::memory_order_relaxed);
				if (NumInQueue == 0 || !Queue.TryLock())
				{
					continue;
				}
				FTask* Task = Queue.Heads[Priority];
				if (!Task)
				{
					Queue.Unlock();
					continue;
				}
				Queue.Unlink(*Task);
				Task->State.store(ETaskState::Running, std::memory_order_release);

				// From another thread's queue a worker takes up to half of what waits there into
				// its own, so that the launcher's lock is fought over once per batch, not per task.
				FTask* Batch = nullptr;
				FTask* BatchTail = nullptr;
				int32 NumBatch = 0;
				if (&Queue != Own && Own && Own != &Set.Queues[FQueueSet::MaxQueues - 1])
				{
					const int32 NumToTake = std::min(Queue.NumQueued[Priority].load(std::memory_order_relaxed) / 2, MaxStealBatch);
					// Counted off once for the batch: the count's line is the one every launch
					// into this queue writes, and a count per task would pull it back and forth
					// between the launcher and this worker once per task while the lock is held.
					while (NumBatch < NumToTake && Queue.Heads[Priority])
					{
						FTask* Taken = Queue.Heads[Priority];
						Queue.UnlinkUncounted(*Taken);
						// In transit: neither queue holds it, so it cannot be retracted meanwhile.
						Taken->QueueNext = nullptr;
						(BatchTail ? BatchTail->QueueNext : Batch) = Taken;
						BatchTail = Taken;
						++NumBatch;
					}
					if (NumBatch > 0)
					{
						Queue.AddCount(Priority, -NumBatch);
					}
				}
				Queue.Unlock();

				if (Batch)
				{
					if (void (*const Hook)() = OnTasksInTransitForTests.load(std::memory_order_relaxed))
					{
						Hook();
					}
					Own->Lock();
					for (FTask* Moved = Batch; Moved;)
					{
						FTask* Next = Moved->QueueNext;
						Own->PushBackUncounted(*Moved);
						Moved = Next;
					}
					// Before the wake-up below, which pairs with a sleeping worker's look at the
					// counts (see Park).
					Own->AddCount(Priority, NumBatch);
					Own->Unlock();
					// Queued again, as by a launch, and woken for as a launch is: workers that
					// looked for work while the batch was in transit found none and may be
					// asleep, and a background worker leaves foreground tasks to the idle
					// foreground workers, which would then never come.
					WakeWorkerFor(Priority < ForegroundEnd);
				}
				return Task;
			}
		}
		return nullptr;
	}

	int32 FScheduler::CountIdleForeground(std::memory_order Order) const
	{
		// Only workers read this, and the worker list changes only while no worker runs.
		const int32 NumForeground = std::min(int32(NumForegroundWorkers.load(std::memory_order_relaxed)), int32(Workers.size()));
		int32 NumIdle = 0;
		for (int32 Index = 0; Index < NumForeground; ++Index)
		{
			NumIdle += Workers[Index]->bBusy.load(Order) ? 0 : 1;
		}
		return NumIdle;
	}

	bool FScheduler::HasWork(bool bBackground) const
	{
		const FQueueSet& Set = *Queues;
		const int32 NumForegroundQueued = Set.CountQueued(HighIndex, ForegroundEnd, std::memory_order_seq_cst);
		if (!bBackground)
		{
			return NumForegroundQueued > 0;
		}
		if (NumForegroundQueued > 0 && NumForegroundQueued > CountIdleForeground(std::memory_order_seq_cst))
		{
			return true;
		}
		return Set.CountQueued(ForegroundEnd, BackgroundEnd, std::memory_order_seq_cst) > 0;
	}

	FTask* FScheduler::FindWork(bool bBackground)
	{
		if (!bBackground)
		{
			return PopFirst(HighIndex, ForegroundEnd);
		}
		// Foreground work that the foreground pool cannot start now: this worker helps, first.
		const int32 NumForegroundQueued = Queues->CountQueued(HighIndex, ForegroundEnd, std::memory_order_relaxed);
		if (NumForegroundQueued > 0)
		{
			if (NumForegroundQueued > CountIdleForeground(std::memory_order_relaxed))
			{
				if (FTask* Task = PopFirst(HighIndex, ForegroundEnd))
				{
					return Task;
				}
			}
		}
		return PopFirst(ForegroundEnd, BackgroundEnd);
	}

	bool FScheduler::WakeOne(FPool& Pool)
	{
		std::scoped_lock SleepLock(Pool.SleepMutex);
		if (Pool.Sleepers.empty())
		{
			return false;
		}
		FWorker* Worker = Pool.Sleepers.back();
		Pool.Sleepers.pop_back();
		Pool.NumSleeping.fetch_sub(1, std::memory_order_seq_cst);
		// Counted as looking for work until it has looked once (see WorkerMain).
		Pool.NumSpinning.fetch_add(1, std::memory_order_seq_cst);
		// Signalled under the lock, so that StopWorkers cannot free the worker meanwhile.
		Worker->WakeSignal.store(1, std::memory_order_release);
		Worker->WakeSignal.notify_one();
		return true;
	}

	void FScheduler::WakeWorkerFor(bool bForegroundTask)
	{
		FPool& Foreground = Pools[ForegroundPool];
		FPool& Background = Pools[BackgroundPool];
		if (bForegroundTask)
		{
			if (Foreground.NumSpinning.load(std::memory_order_seq_cst) > 0)
			{
				return;
			}
			if (Foreground.NumSleeping.load(std::memory_order_seq_cst) > 0 && WakeOne(Foreground))
			{
				return;
			}
			// No foreground worker to take it now: a background one may, once it sees them all busy.
		}
		if (Background.NumSpinning.load(std::memory_order_seq_cst) > 0)
		{
			return;
		}
		if (Background.NumSleeping.load(std::memory_order_seq_cst) > 0)
		{
			WakeOne(Background);
		}
	}

	void FScheduler::WakeWorkersForQueuedWork()
	{
		// A worker that found work after a wake-up passes the wake-up on while work remains, so a
		// burst of launches ramps up every worker without the launcher paying for each wake. (Any
		// queued task counts: a few long tasks left queued behind a spinning worker would
		// otherwise wait for a busy worker while others sleep.)
		// With more than one task left it wakes a second worker as well, whoever spins: each woken
		// worker does the same, so a burst reaches every worker in a few wake-up latencies rather
		// than one after the other (each wake-up takes tens of microseconds on a busy machine).
		const int32 NumForegroundQueued = Queues->CountQueued(HighIndex, ForegroundEnd, std::memory_order_relaxed);
		if (NumForegroundQueued > 0)
		{
			WakeWorkerFor(true);
			if (NumForegroundQueued > 1)
			{
				WakeSleeperFor(true);
			}
			return;
		}
		const int32 NumBackgroundQueued = Queues->CountQueued(ForegroundEnd, BackgroundEnd, std::memory_order_relaxed);
		if (NumBackgroundQueued > 0)
		{
			WakeWorkerFor(false);
			if (NumBackgroundQueued > 1)
			{
				WakeSleeperFor(false);
			}
		}
	}

	void FScheduler::WakeSleeperFor(bool bForegroundTask)
	{
		FPool& Foreground = Pools[ForegroundPool];
		FPool& Background = Pools[BackgroundPool];
		if (bForegroundTask && Foreground.NumSleeping.load(std::memory_order_seq_cst) > 0 && WakeOne(Foreground))
		{
			return;
		}
		if (Background.NumSleeping.load(std::memory_order_seq_cst) > 0)
		{
			WakeOne(Background);
		}
	}

	void FScheduler::WakeHelperForForegroundWork()
	{
		// Background workers leave queued foreground tasks to the idle foreground workers, so one
		// may have gone to sleep counting this worker as idle. Now that it is busy, the tasks it
		// leaves queued are theirs to help with: without a wake-up they would wait for this task,
		// which may itself wait for them (the chunks of one loop). Either that worker's look at the
		// busy flags (see Park) sees this one busy, or this look sees it asleep.
		FPool& Background = Pools[BackgroundPool];
		if (Background.NumSpinning.load(std::memory_order_seq_cst) > 0 || Background.NumSleeping.load(std::memory_order_seq_cst) == 0)
		{
			return;
		}
		const int32 NumForegroundQueued = Queues->CountQueued(HighIndex, ForegroundEnd, std::memory_order_seq_cst);
		if (NumForegroundQueued > 0 && NumForegroundQueued > CountIdleForeground(std::memory_order_seq_cst))
		{
			WakeOne(Background);
		}
	}

	bool FScheduler::Park(FWorker& Worker, FPool& Pool)
	{
		{
			std::scoped_lock SleepLock(Pool.SleepMutex);
			Worker.WakeSignal.store(0, std::memory_order_relaxed);
			Pool.Sleepers.push_back(&Worker);
			Pool.NumSleeping.fetch_add(1, std::memory_order_seq_cst);
		}
		// A launch either sees this worker asleep (and wakes it) or its task is seen here.
		if (HasWork(Worker.bBackground) || bStopRequested.load(std::memory_order_seq_cst))
		{
			std::unique_lock SleepLock(Pool.SleepMutex);
			const auto Found = std::find(Pool.Sleepers.begin(), Pool.Sleepers.end(), &Worker);
			if (Found != Pool.Sleepers.end())
			{
				Pool.Sleepers.erase(Found);
				Pool.NumSleeping.fetch_sub(1, std::memory_order_seq_cst);
				return false;
			}
			// Someone took this worker off the list already; its signal is on the way.
		}
		while (Worker.WakeSignal.load(std::memory_order_acquire) == 0)
		{
			Worker.WakeSignal.wait(0, std::memory_order_acquire);
		}
		return true;
	}

	void FScheduler::ExecuteTask(FTask& Task)
	{
		// Once the state says completed the owner may destroy or reuse the task, so the runnable
		// (and what it captured) is moved out first and released last.
		FTaskRunnable Runnable;
		Runnable.MoveFrom(Task.Runnable);
		if (Runnable)
		{
			Runnable();
		}
		Task.State.store(ETaskState::Completed, std::memory_order_seq_cst);
		NotifyWaiters(&Task);
	}

	void FScheduler::WorkerMain(FWorker& Worker)
	{
		GIsSchedulerWorker = true;
		FTaskTagScope TagScope(ETaskTag::EWorkerThread);

		char ThreadName[16];
		std::snprintf(ThreadName, sizeof(ThreadName), "%s Worker %u", Worker.bBackground ? "BG" : "FG", Worker.Index);
		pthread_setname_np(pthread_self(), ThreadName);

		// Tasks this worker launches go to its own queue, and its search for work starts there.
		GetLocalQueue();
		FPool& Pool = Pools[Worker.bBackground ? BackgroundPool : ForegroundPool];
		bool bJustWoken = true;
		// Set when a waker counted this worker as spinning for it; dropped once it has looked.
		bool bCountedAsSpinning = false;
		while (!bStopRequested.load(std::memory_order_acquire))
		{
			FTask* Task = FindWork(Worker.bBackground);
			if (bCountedAsSpinning)
			{
				// Before any wake-up this worker passes on, which must not count it. A task
				// launched meanwhile is seen by this worker's spin, or by the look for work that
				// comes before any sleep (see Park).
				bCountedAsSpinning = false;
				Pool.NumSpinning.fetch_sub(1, std::memory_order_seq_cst);
			}
			// A few spinning workers are enough to catch a burst: more would only crowd the
			// launchers' queues. The others sleep at once and are woken one by one as needed.
			if (!Task && Pool.NumSpinning.load(std::memory_order_relaxed) < MaxSpinningWorkersPerPool)
			{
				Pool.NumSpinning.fetch_add(1, std::memory_order_seq_cst);
				const double SpinEnd = Now() + WorkerSpinSeconds;
				// Looks less and less often, so that idle workers do not crowd the launchers' queues.
				int32 NumPauses = 4;
				while (!bStopRequested.load(std::memory_order_relaxed))
				{
					for (int32 Pause = 0; Pause < NumPauses; ++Pause)
					{
						_mm_pause();
					}
					NumPauses = std::min(NumPauses * 2, 256);
					if ((Task = FindWork(Worker.bBackground)) != nullptr)
					{
						break;
					}
					// Work this worker could take but did not get (its queue was busy) is no
					// reason to sleep: only an empty search after the spin time is.
					if (Now() > SpinEnd && !HasWork(Worker.bBackground))
					{
						break;
					}
				}
				Pool.NumSpinning.fetch_sub(1, std::memory_order_seq_cst);
				bJustWoken = true;
			}
			if (!Task && HasWork(Worker.bBackground))
			{
				// Work this worker could take but did not get (its queue was busy): no reason to
				// go through the sleeper list, whose lock the launchers' wake-ups take too.
				for (int32 Pause = 0; Pause < 64; ++Pause)
				{
					_mm_pause();
				}
				continue;
			}
			if (!Task)
			{
				if (Park(Worker, Pool))
				{
					bCountedAsSpinning = true;
				}
				else
				{
					// Work came in while this worker was going to sleep: it looks again shortly.
					for (int32 Pause = 0; Pause < 64; ++Pause)
					{
						_mm_pause();
					}
				}
				bJustWoken = true;
				continue;
			}
			if (bJustWoken)
			{
				bJustWoken = false;
				WakeWorkersForQueuedWork();
			}
			if (Worker.bBackground)
			{
				ExecuteTask(*Task);
			}
			else
			{
				Worker.bBusy.store(true, std::memory_order_seq_cst);
				WakeHelperForForegroundWork();
				ExecuteTask(*Task);
				Worker.bBusy.store(false, std::memory_order_seq_cst);
			}
		}
		if (bCountedAsSpinning)
		{
			// Woken to stop.
			Pool.NumSpinning.fetch_sub(1, std::memory_order_seq_cst);
		}
		GIsSchedulerWorker = false;
	}

	bool FScheduler::SpinUntil(TFunctionRef<bool()> Condition, double MaxSeconds)
	{
		// First with pauses, for what another core finishes within microseconds; then giving the
		// core away between tests, for a task whose thread the system has preempted (the machine
		// may run more threads than it has cores), which a sleep would only wait for longer.
		const double Start = Now();
		const double PauseEnd = Start + std::min(MaxSeconds, WaiterSpinSeconds);
		const double YieldEnd = Start + std::min(MaxSeconds, WaiterYieldSeconds);
		while (true)
		{
			if (Condition())
			{
				return true;
			}
			const double Current = Now();
			if (Current >= YieldEnd)
			{
				return false;
			}
			if (Current < PauseEnd)
			{
				for (int32 Pause = 0; Pause < 4; ++Pause)
				{
					_mm_pause();
				}
			}
			else
			{
				std::this_thread::yield();
			}
		}
	}

	// A thread asleep in WaitUntil, on its own stack. Each has its own condition variable, so a
	// completion wakes only the waiters it may concern.
	struct FScheduler::FWaiter
	{
		const void* WakeKey = nullptr;
		std::condition_variable Condition;
		bool bNotified = false;
		FWaiter* Prev = nullptr;
		FWaiter* Next = nullptr;
	};

	namespace
	{
		template <int32 NumSlots>
		int32 GetWakeKeySlot(const void* WakeKey)
		{
			// Keys are objects' addresses: the low bits say little.
			const uintptr_t Bits = reinterpret_cast<uintptr_t>(WakeKey);
			return int32(((Bits >> 6) ^ (Bits >> 14)) % NumSlots);
		}
	}

	bool FScheduler::Sleep(const void* WakeKey, TFunctionRef<bool()> Condition, const std::chrono::steady_clock::time_point* Deadline)
	{
		std::atomic<int32>& Count = WakeKey ? NumKeyedWaiters[GetWakeKeySlot<NumWakeKeySlots>(WakeKey)] : NumKeylessWaiters;
		// Counted before the condition is tested: whoever makes it true afterwards sees the count
		// (both sides are sequentially consistent) and wakes this thread.
		Count.fetch_add(1, std::memory_order_seq_cst);
		NumWaiters.fetch_add(1, std::memory_order_seq_cst);
		FWaiter Waiter;
		Waiter.WakeKey = WakeKey;
		bool bResult;
		{
			std::unique_lock WaitLock(WaitMutex);
			Waiter.Next = Waiters;
			if (Waiters)
			{
				Waiters->Prev = &Waiter;
			}
			Waiters = &Waiter;
			while (!(bResult = Condition()))
			{
				if (Deadline)
				{
					if (std::chrono::steady_clock::now() >= *Deadline)
					{
						break;
					}
					Waiter.Condition.wait_until(WaitLock, *Deadline, [&Waiter] { return Waiter.bNotified; });
				}
				else
				{
					// The timeout only bounds the cost of a completion signalled by other means than NotifyWaiters.
					Waiter.Condition.wait_for(WaitLock, std::chrono::milliseconds(20), [&Waiter] { return Waiter.bNotified; });
				}
				Waiter.bNotified = false;
			}
			(Waiter.Prev ? Waiter.Prev->Next : Waiters) = Waiter.Next;
			if (Waiter.Next)
			{
				Waiter.Next->Prev = Waiter.Prev;
			}
		}
		NumWaiters.fetch_sub(1, std::memory_order_seq_cst);
		Count.fetch_sub(1, std::memory_order_seq_cst);
		return bResult;
	}

	bool FScheduler::WaitFor(const void* WakeKey, TFunctionRef<bool()> Condition, double TimeoutSeconds)
	{
		if (Condition())
		{
			return true;
		}
		const double Start = Now();
		if (SpinUntil(Condition, TimeoutSeconds))
		{
			return true;
		}
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(TimeoutSeconds - (Now() - Start)));
		return Sleep(WakeKey, Condition, &Deadline);
	}

	void FScheduler::WaitUntil(TFunctionRef<bool()> Condition)
	{
		if (!SpinUntil(Condition, WaiterYieldSeconds))
		{
			Sleep(nullptr, Condition, nullptr);
		}
	}

	bool FScheduler::WaitUntil(TFunctionRef<bool()> Condition, double TimeoutSeconds)
	{
		return WaitFor(nullptr, Condition, TimeoutSeconds);
	}

	void FScheduler::WaitUntil(const void* WakeKey, TFunctionRef<bool()> Condition)
	{
		if (!SpinUntil(Condition, WaiterYieldSeconds))
		{
			Sleep(WakeKey, Condition, nullptr);
		}
	}

	bool FScheduler::WaitUntil(const void* WakeKey, TFunctionRef<bool()> Condition, double TimeoutSeconds)
	{
		return WaitFor(WakeKey, Condition, TimeoutSeconds);
	}

	void FScheduler::WakeWaiters(const void* WakeKey, bool bAll)
	{
		std::scoped_lock WaitLock(WaitMutex);
		for (FWaiter* Waiter = Waiters; Waiter; Waiter = Waiter->Next)
		{
			if (bAll || !Waiter->WakeKey || Waiter->WakeKey == WakeKey)
			{
				// Under the lock: the waiter unlinks itself under it before its stack goes.
				Waiter->bNotified = true;
				Waiter->Condition.notify_one();
			}
		}
	}

	void FScheduler::NotifyWaiters()
	{
		if (NumWaiters.load(std::memory_order_seq_cst) > 0)
		{
			WakeWaiters(nullptr, true);
		}
	}

	void FScheduler::NotifyWaiters(const void* WakeKey)
	{
		if (NumKeylessWaiters.load(std::memory_order_seq_cst) > 0
			|| NumKeyedWaiters[GetWakeKeySlot<NumWakeKeySlots>(WakeKey)].load(std::memory_order_seq_cst) > 0)
		{
			WakeWaiters(WakeKey, false);
		}
	}

	bool FScheduler::IsWorkerThread() const
	{
		return GIsSchedulerWorker;
	}
}
