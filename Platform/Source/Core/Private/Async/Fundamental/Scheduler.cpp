#include "Async/Fundamental/Scheduler.h"

#include "CoreGlobals.h"
#include "HAL/PlatformMisc.h"
#include "Logging/LogMacros.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <immintrin.h>
#include <linux/futex.h>
#include <linux/membarrier.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogScheduler, Log, All);

#if defined(__SANITIZE_THREAD__)
#define KAVRI_SCHEDULER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KAVRI_SCHEDULER_TSAN 1
#endif
#endif

namespace LowLevelTasks
{
	namespace
	{
		thread_local bool GIsSchedulerWorker = false;
		thread_local uint32 GNumSearchRounds = 0;
		// Set on a background worker while it helps with a burst of foreground tasks (see FindWork).
		thread_local bool GHelpsForeground = false;
		// Set on a foreground worker while it runs a background task (see ShouldYieldToForegroundWork),
		// and the time stamp counter at its last look for foreground work then, and what it found.
		thread_local bool GRunsBackgroundTask = false;
		thread_local uint64 GLastForegroundLook = 0;
		thread_local bool GForegroundWorkSeen = false;

		constexpr int32 ForegroundPool = 0;
		constexpr int32 BackgroundPool = 1;
		constexpr int32 HighIndex = int32(ETaskPriority::High);
		constexpr int32 ForegroundEnd = int32(ETaskPriority::ForegroundCount);
		constexpr int32 BackgroundEnd = int32(ETaskPriority::Count);

		// How long an idle worker keeps looking for work before it sleeps on its wake signal, and a
		// waiter tests its condition before it sleeps. A sleeping worker costs nothing, and is woken
		// by the launch that finds it asleep (see WakeForPublished) within a wake-up latency; the
		// spin only bridges the gap between launches a few microseconds apart (a loop's helpers
		// after another loop). A longer spin, or a standby of naps after it, kept loops run back
		// to back joined sooner but cost the idle cores their time: at 50 microseconds the
		// headless run spent a quarter of its CPU time spinning.
		constexpr double WorkerSpinSeconds = 3e-6;
		// A worker woken within this long of the start of its last spin spins for 1.25 times that
		// long next time, up to this long, and halves its spin towards WorkerSpinSeconds each time
		// it is woken later: the gaps between a burst's tasks and its loops are then bridged by a
		// spin, which costs less than the two system calls and the wake-up latency of a sleep.
		// Where waking a sleeping processor takes a hundred microseconds or more (a virtual
		// machine's), a cap of 15 left the helpers of loops run back to back asleep at every next
		// loop, which then waited that long for them: at 60, loops a chunk's spread apart find
		// them spinning, and the headless run took a sixth less wall time for the same CPU time.
		constexpr double MaxWorkerSpinSeconds = 60e-6;
		constexpr double WaiterSpinSeconds = 20e-6;
		constexpr double WaiterYieldSeconds = 200e-6;
		// Most tasks a worker moves from another thread's queue to its own at once. Taking half
		// of a long queue at once means the launcher's lock changes hands a few times per burst
		// rather than once every few tasks. The bound caps how long a move holds the launcher's
		// lock and how many tasks a worker preempted mid-move holds where no waiter can take
		// them back (they run once it resumes).
		constexpr int32 MaxStealBatch = 256;
		// How long a worker sleeps before it looks once more for a task whose launch missed it (see
		// Park): the longest such a task can wait, on the rare launch that misses. A worker that
		// sleeps longer pays for one process-wide barrier, which interrupts every running thread of
		// the process: at half a millisecond, loops run back to back joined later for it.
		constexpr std::chrono::microseconds UnseenLaunchWait{2000};
		// Time stamp counter ticks between two looks for foreground work of a background task on a
		// foreground worker (see ShouldYieldToForegroundWork), a few microseconds: a look reads the
		// counts of every queue, a share of a task of a microsecond, and the foreground work waits
		// that much longer at most.
		constexpr uint64 ForegroundLookTicks = 8192;

		// Orders this thread's earlier stores before its later loads: both sides of the handshake
		// below where the system has no process-wide barrier. The thread sanitizer does not model
		// fences: there a sequentially consistent read-modify-write stands in, a full barrier on
		// this machine too.
		void FullFence()
		{
#if defined(KAVRI_SCHEDULER_TSAN)
			static std::atomic<int32> FenceWord{0};
			FenceWord.fetch_add(0, std::memory_order_seq_cst);
#else
			std::atomic_thread_fence(std::memory_order_seq_cst);
#endif
		}

		// Launches and completions are many, while waiters going to sleep are few and have spun for
		// hundreds of microseconds first. So a completion orders its stores before its look at the
		// waiters with a compiler barrier alone, and a waiter going to sleep pays for both: its
		// process-wide barrier (membarrier) runs a full barrier on every thread of the process that
		// is running, and a thread that is not running has passed one in its last switch. A full
		// fence on each completion stalled on the misses of the stores it orders, which polling
		// threads keep pulling away. Launches do the same towards sleeping workers, but workers go to
		// sleep after every burst, and a barrier each time interrupted every running worker: a
		// worker takes its barrier only once it has slept a while (see Park). Without the system
		// call (an old kernel, a sandbox) or under the thread sanitizer, which models neither, both
		// sides take full fences.
		bool HasProcessBarrier()
		{
#if defined(KAVRI_SCHEDULER_TSAN)
			return false;
#else
			static const bool bRegistered = syscall(SYS_membarrier, MEMBARRIER_CMD_REGISTER_PRIVATE_EXPEDITED, 0, 0) == 0;
			return bRegistered;
#endif
		}

		// The frequent side: orders this thread's earlier stores before its later loads as far as
		// a thread that calls HeavyFence is concerned.
		void LightFence()
		{
			if (HasProcessBarrier())
			{
				std::atomic_signal_fence(std::memory_order_seq_cst);
			}
			else
			{
				FullFence();
			}
		}

		// The rare side: after it, this thread sees whatever any other thread stored before its
		// last LightFence, or that thread's loads after the fence see what this one stored before.
		void HeavyFence()
		{
			if (HasProcessBarrier())
			{
				const long Result = syscall(SYS_membarrier, MEMBARRIER_CMD_PRIVATE_EXPEDITED, 0, 0);
				checkf(Result == 0, TEXT("membarrier failed after its registration"));
			}
			else
			{
				FullFence();
			}
		}

		// Process-wide barriers begun and finished, numbered from 1 in the order they began. One
		// barrier serves every thread whose look came before it began: workers that went to sleep
		// together wake from their timed sleep together, and a barrier each, every one interrupting
		// the others still running, cost them a quarter of a millisecond of CPU time apiece.
		alignas(64) std::atomic<uint64> NumBarriersBegun{0};
		alignas(64) std::atomic<uint64> LastBarrierDone{0};

		// What HeavyFenceSince needs to know: the barriers begun so far, read after the look that
		// the barrier is to follow.
		uint64 GetBarriersBegun()
		{
			return NumBarriersBegun.load(std::memory_order_seq_cst);
		}

		// HeavyFence, unless one began after the caller read Seen (from GetBarriersBegun): then
		// that one is waited for instead. Either way, this thread's loads after it see what any
		// other thread stored before its last LightFence preceding that read.
		void HeavyFenceSince(uint64 Seen)
		{
			if (NumBarriersBegun.load(std::memory_order_seq_cst) > Seen)
			{
				// Finished barriers are counted as the latest begun of them, and any begun after
				// the read serves.
				while (LastBarrierDone.load(std::memory_order_acquire) <= Seen)
				{
					std::this_thread::yield();
				}
				return;
			}
			const uint64 Ticket = NumBarriersBegun.fetch_add(1, std::memory_order_seq_cst) + 1;
			HeavyFence();
			uint64 Done = LastBarrierDone.load(std::memory_order_relaxed);
			while (Done < Ticket && !LastBarrierDone.compare_exchange_weak(Done, Ticket, std::memory_order_release, std::memory_order_relaxed))
			{
			}
		}

		// A worker's wake signal is a futex word, so that a worker can sleep on it for a while (which
		// std::atomic's wait cannot).
		void SleepOnSignal(std::atomic<uint32>& Signal, const std::chrono::microseconds* Timeout)
		{
			static_assert(sizeof(Signal) == sizeof(uint32) && std::atomic<uint32>::is_always_lock_free);
			timespec Time;
			if (Timeout)
			{
				Time.tv_sec = time_t(Timeout->count() / 1000000);
				Time.tv_nsec = long(Timeout->count() % 1000000) * 1000;
			}
			// Returns at once unless the signal is still 0; woken, timed out or interrupted alike.
			syscall(SYS_futex, reinterpret_cast<uint32*>(&Signal), FUTEX_WAIT_PRIVATE, 0u, Timeout ? &Time : nullptr, nullptr, 0);
		}

		// A few pauses and yields first, as std::atomic's wait takes them: a worker told within a
		// microsecond or two (loops run back to back) goes on without a sleep.
		void SpinOnSignal(const std::atomic<uint32>& Signal)
		{
			for (int32 Round = 0; Round < 16 && Signal.load(std::memory_order_acquire) == 0; ++Round)
			{
				if (Round < 12)
				{
					_mm_pause();
				}
				else
				{
					std::this_thread::yield();
				}
			}
		}

		void WakeOnSignal(std::atomic<uint32>& Signal)
		{
			syscall(SYS_futex, reinterpret_cast<uint32*>(&Signal), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
		}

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

	// The queue of one launching thread: a ring of task pointers per priority, so that launching,
	// taking and retracting a task never allocate (but for a ring's growth) and launchers on
	// different threads share nothing. Putting a task in takes neither the lock nor any locked
	// instruction (but when its ring is full): the queue's thread alone writes the rings' ends,
	// with plain stores, so workers holding the lock never stall it. Workers take from the start of a
	// ring under the queue's spin lock, and a batch they move is a copy of pointers, which touches
	// no task: the lock is held for a few cache lines, never for the tasks' own, which the launcher
	// has just written. Idle workers take from every queue.
	//
	// A slot holds a task only while the task is queued there, and whoever takes a task out of a
	// slot (a worker to run or move it, a retraction, the owner moving it within its queue) does it
	// with one exchange or compare-exchange on that slot, so exactly one of them gets it. A
	// retraction therefore claims its task's slot without the lock (TryClaim) and never waits for a
	// worker's batch move; the lock orders the takers among themselves and against the owner's
	// moves within the queue. A claimed slot is a hole that takers skip.
	class alignas(128) FTaskQueue
	{
		static constexpr int32 NumPriorities = int32(ETaskPriority::Count);
		static constexpr uint32 InitialRingSize = 256;

		// The slots of one priority. A ring replaced by a larger one is kept (until the queue goes)
		// for the retractions that still read it: its slots were all emptied before it was replaced.
		struct FRing
		{
			FRing(uint32 Size, FRing* InReplaced)
				: Mask(Size - 1)
				, Slots(new std::atomic<FTask*>[Size])
				, Replaced(InReplaced)
			{
			}

			~FRing()
			{
				delete[] Slots;
				delete Replaced;
			}

			std::atomic<FTask*>& operator[](uint32 Position) const
			{
				return Slots[Position & Mask];
			}

			const uint32 Mask;
			std::atomic<FTask*>* const Slots;
			FRing* const Replaced;
		};

	public:
		// Alone on its lines: the workers taking from this queue write it, and nothing the owner
		// reads or writes on each launch may sit beside it.
		std::atomic<bool> bLocked{false};

		// Each priority's counts sit on lines of their own, apart from the other priorities'
		// (two lines apart, as the processor fetches lines in pairs): a worker serving several
		// priorities looks at the higher ones in every queue before it takes from its own, and
		// those looks must not pull away the line a launcher writes on each launch at another
		// priority, nor the line its takers write.
		static constexpr size_t CountLineSize = 128;

		// The end of a ring: tasks ever put onto it. Written only by the owning thread (under the
		// lock for the shared queue), always before a task can be taken, so that what a reader
		// computes from it (see GetNumQueued) never drops below zero. Beside it, the tasks the
		// owner claimed without the lock, counted with plain stores on the line it writes anyway.
		struct alignas(CountLineSize) FEndLine
		{
			std::atomic<uint32> End{0};
			std::atomic<uint32> NumClaimedByOwner{0};
		};
		FEndLine EndLines[NumPriorities];

		// Written under the lock only: the first position of a ring not taken yet, and the tasks
		// taken from it under the lock (by workers or retractions) so far.
		struct alignas(CountLineSize) FStartLine
		{
			std::atomic<uint32> Start{0};
			std::atomic<uint32> NumTaken{0};
		};
		FStartLine StartLines[NumPriorities];

		// Read by takers under the lock and by retractions without it; replaced only by the owner,
		// under the lock.
		alignas(64) std::atomic<FRing*> Rings[NumPriorities] = {};

		// The owner's line, which no taker writes. The owner's last look at the starts, so that a
		// launch reads the takers' line only when its ring seems full.
		alignas(64) uint32 KnownStarts[NumPriorities] = {};
		// The queue of the threads that found no queue of their own: several threads launch into
		// it, so its launches take the lock. Read on every launch, so not beside the lock word.
		bool bShared = false;
		// Held by a live thread; a released queue keeps its tasks and is handed to the next new thread.
		std::atomic<bool> bOwned{false};

		~FTaskQueue()
		{
			for (std::atomic<FRing*>& Ring : Rings)
			{
				delete Ring.load(std::memory_order_relaxed);
			}
		}

		void Lock()
		{
			while (bLocked.exchange(true, std::memory_order_acquire))
			{
				while (bLocked.load(std::memory_order_relaxed))
				{
					_mm_pause();
				}
			}
		}

		bool TryLock()
		{
			return !bLocked.load(std::memory_order_relaxed) && !bLocked.exchange(true, std::memory_order_acquire);
		}

		void Unlock()
		{
			bLocked.store(false, std::memory_order_release);
		}

		// Tasks queued at this priority, from any thread. The takes are read first: every take
		// follows the end that made it possible, so the difference is never negative.
		int32 GetNumQueued(int32 Priority, std::memory_order Order) const
		{
			const std::memory_order TakenOrder = Order == std::memory_order_relaxed ? std::memory_order_acquire : Order;
			const uint32 Claimed = EndLines[Priority].NumClaimedByOwner.load(TakenOrder);
			const uint32 Taken = StartLines[Priority].NumTaken.load(TakenOrder);
			const uint32 End = EndLines[Priority].End.load(Order);
			return std::max(int32(End - Taken - Claimed), 0);
		}

		// By the owning thread, without the lock (the shared queue takes it). The caller orders
		// this before its look at the sleeping workers with a full fence (see TryLaunch).
		void Publish(FTask& Task)
		{
			if (bShared)
			{
				Lock();
				Push(Task);
				Unlock();
				return;
			}
			Push(Task);
		}

		// By the owning thread of a queue that is not shared: tasks of one priority taken from
		// another queue, queued again in their order. The end moves once, after all of them, so
		// that the workers polling it pull its line away once per batch rather than once per task.
		void PublishBatch(FTask* const* Tasks, int32 Num)
		{
			check(!bShared && Num > 0);
			const int32 Priority = int32(Tasks[0]->Priority);
			const uint32 End = ReserveRoom(Priority, uint32(Num));
			const FRing& Ring = *Rings[Priority].load(std::memory_order_relaxed);
			for (int32 Index = 0; Index < Num; ++Index)
			{
				FTask& Task = *Tasks[Index];
				// As in Push: the position before the queue, the queue released.
				Task.QueuePosition.store(End + uint32(Index), std::memory_order_relaxed);
				Task.Queue.store(this, std::memory_order_release);
				Ring[End + uint32(Index)].store(&Task, std::memory_order_relaxed);
			}
			EndLines[Priority].End.store(End + uint32(Num), std::memory_order_release);
		}

		// Under the lock: takes up to MaxNum of the oldest tasks at this priority, in launch order.
		// Each slot is emptied by an exchange, which a retraction's claim of it may have beaten.
		// The tasks are not written: until the taker writes them, their queue pointer still names
		// this queue, and a retraction finds them gone from the ring.
		int32 TakeOldest(int32 Priority, FTask** OutTasks, int32 MaxNum)
		{
			const uint32 End = EndLines[Priority].End.load(std::memory_order_acquire);
			uint32 Start = StartLines[Priority].Start.load(std::memory_order_relaxed);
			if (Start == End)
			{
				return 0;
			}
			const FRing& Ring = *Rings[Priority].load(std::memory_order_relaxed);
			int32 Num = 0;
			uint32 NumMarks = 0;
			while (Num < MaxNum && Start != End)
			{
				// A slot found empty stays so: only the owner refills a slot, past the end.
				std::atomic<FTask*>& Slot = Ring[Start];
				if (FTask* const Seen = Slot.load(std::memory_order_relaxed))
				{
					FTask* const Task = Seen == GetClaimMark() ? Seen : Slot.exchange(nullptr, std::memory_order_acquire);
					if (Task == GetClaimMark())
					{
						Slot.store(nullptr, std::memory_order_relaxed);
						++NumMarks;
					}
					else if (Task)
					{
						OutTasks[Num++] = Task;
					}
				}
				++Start;
			}
			// Released: the owner reuses the positions once it sees this.
			StartLines[Priority].Start.store(Start, std::memory_order_release);
			if (Num > 0 || NumMarks > 0)
			{
				AddTaken(Priority, uint32(Num) + NumMarks);
			}
			return Num;
		}

		// Without the lock: takes this task out of the slot its position names, when it is still
		// there. False when it is not: taken, claimed by another thread, not put in yet, moved by
		// the owner within the queue or into a larger ring meanwhile (the caller tells these apart).
		// bByOwner: called by the thread that owns this queue, which is not the shared one. Another
		// thread leaves the claim mark in the slot instead of counting its claim on a line that the
		// owner writes and every polling worker reads: the queue looks a task longer until a taker
		// or a move under the lock passes the mark and counts it.
		bool TryClaim(FTask& Task, bool bByOwner)
		{
			const int32 Priority = int32(Task.Priority);
			const FRing* const Ring = Rings[Priority].load(std::memory_order_acquire);
			if (!Ring)
			{
				return false;
			}
			std::atomic<FTask*>& Slot = (*Ring)[Task.QueuePosition.load(std::memory_order_relaxed)];
			FTask* Expected = &Task;
			if (Slot.load(std::memory_order_relaxed) != &Task
				|| !Slot.compare_exchange_strong(Expected, bByOwner ? nullptr : GetClaimMark(), std::memory_order_acquire, std::memory_order_relaxed))
			{
				return false;
			}
			if (bByOwner)
			{
				std::atomic<uint32>& NumClaimed = EndLines[Priority].NumClaimedByOwner;
				NumClaimed.store(NumClaimed.load(std::memory_order_relaxed) + 1, std::memory_order_release);
			}
			return true;
		}

		// Under the lock: takes this task out if it is still queued here; false otherwise (taken,
		// claimed, or its launcher has not finished putting it in, which the caller tells apart by
		// IsPublished).
		bool TakeTask(FTask& Task)
		{
			const int32 Priority = int32(Task.Priority);
			const uint32 Position = Task.QueuePosition.load(std::memory_order_relaxed);
			const uint32 Start = StartLines[Priority].Start.load(std::memory_order_relaxed);
			const uint32 End = EndLines[Priority].End.load(std::memory_order_acquire);
			if (Position - Start >= End - Start)
			{
				return false;
			}
			const FRing& Ring = *Rings[Priority].load(std::memory_order_relaxed);
			FTask* Expected = &Task;
			if (Ring[Position].load(std::memory_order_relaxed) != &Task
				|| !Ring[Position].compare_exchange_strong(Expected, nullptr, std::memory_order_acquire, std::memory_order_relaxed))
			{
				return false;
			}
			AddTaken(Priority, 1);
			if (Position == Start)
			{
				// Retractions in launch order leave no holes behind for takers to skip.
				uint32 NewStart = Start + 1;
				uint32 NumMarks = 0;
				for (; NewStart != End; ++NewStart)
				{
					FTask* const Seen = Ring[NewStart].load(std::memory_order_relaxed);
					if (Seen && Seen != GetClaimMark())
					{
						break;
					}
					if (Seen)
					{
						// Only a lock holder changes a marked slot.
						Ring[NewStart].store(nullptr, std::memory_order_relaxed);
						++NumMarks;
					}
				}
				StartLines[Priority].Start.store(NewStart, std::memory_order_release);
				if (NumMarks > 0)
				{
					AddTaken(Priority, NumMarks);
				}
			}
			return true;
		}

		// Without the lock: true when the task has left this queue for certain (a worker took it, or
		// it was retracted), as it has once the queue's start is past it. The start is read first:
		// it only grows, a task's position in a queue only grows (when a compaction moves it), and
		// a compaction writes the positions before the start it moves the ring's start to.
		bool HasSurelyLeft(const FTask& Task) const
		{
			const uint32 Start = StartLines[int32(Task.Priority)].Start.load(std::memory_order_acquire);
			const uint32 Position = Task.QueuePosition.load(std::memory_order_relaxed);
			return Position - Start >= (1u << 31);
		}

		// Under the lock: whether the task's launcher has put it where TakeTask looks.
		bool IsPublished(const FTask& Task) const
		{
			const int32 Priority = int32(Task.Priority);
			const uint32 Position = Task.QueuePosition.load(std::memory_order_relaxed);
			const uint32 Start = StartLines[Priority].Start.load(std::memory_order_relaxed);
			return Position - Start < EndLines[Priority].End.load(std::memory_order_acquire) - Start || Position - Start >= (1u << 31);
		}

	private:
		// By the owner (or under the lock of the shared queue).
		void Push(FTask& Task)
		{
			const int32 Priority = int32(Task.Priority);
			const uint32 End = ReserveRoom(Priority, 1);
			// The position before the queue: a retracting thread that reads the queue (acquired)
			// reads the position written for it. Released so that it also sees what ended the
			// task's previous run.
			Task.QueuePosition.store(End, std::memory_order_relaxed);
			Task.Queue.store(this, std::memory_order_release);
			(*Rings[Priority].load(std::memory_order_relaxed))[End].store(&Task, std::memory_order_relaxed);
			EndLines[Priority].End.store(End + 1, std::memory_order_release);
		}

		// By the owner (or under the lock of the shared queue): makes room for NumNeeded more
		// tasks at this priority; the ring's end, where they go.
		uint32 ReserveRoom(int32 Priority, uint32 NumNeeded)
		{
			const uint32 End = EndLines[Priority].End.load(std::memory_order_relaxed);
			const FRing* const Ring = Rings[Priority].load(std::memory_order_relaxed);
			const auto HasRoom = [this, Ring, Priority, End, NumNeeded] { return Ring && End + NumNeeded - KnownStarts[Priority] <= Ring->Mask + 1; };
			if (!HasRoom())
			{
				KnownStarts[Priority] = StartLines[Priority].Start.load(std::memory_order_acquire);
				if (!HasRoom())
				{
					MakeRoom(Priority, NumNeeded);
				}
			}
			return End;
		}

		// By the owner (the shared queue's launchers hold the lock already): the ring has no room
		// for NumNeeded more tasks. Holes that takers and retractions left are given back first,
		// when that leaves the ring at most half full; else it grows. Every task moved is taken out
		// of its old slot by an exchange first, as a taker takes it, so that a retraction's claim
		// either gets it before the move or fails (and the retraction looks again under the lock).
		void MakeRoom(int32 Priority, uint32 NumNeeded)
		{
			if (!bShared)
			{
				Lock();
			}
			FRing* const Ring = Rings[Priority].load(std::memory_order_relaxed);
			const uint32 End = EndLines[Priority].End.load(std::memory_order_relaxed);
			uint32 Start = StartLines[Priority].Start.load(std::memory_order_relaxed);
			const uint32 NumLive = uint32(GetNumQueued(Priority, std::memory_order_relaxed));
			if (Ring && NumLive + NumNeeded <= (Ring->Mask + 1) / 2)
			{
				// The queued tasks packed against the end, which stays where it is, so that the
				// counts every reader computes from it do not move. Their positions change under
				// the lock, where retractions read them.
				uint32 Write = End;
				uint32 NumMarks = 0;
				for (uint32 Read = End; Read != Start;)
				{
					--Read;
					std::atomic<FTask*>& Slot = (*Ring)[Read];
					FTask* const Seen = Slot.load(std::memory_order_relaxed);
					if (!Seen)
					{
						continue;
					}
					if (Seen != GetClaimMark() && Write - 1 == Read)
					{
						// Stays: claimed meanwhile, it leaves a hole (or a mark) like any other.
						--Write;
						continue;
					}
					FTask* const Task = Seen == GetClaimMark() ? Seen : Slot.exchange(nullptr, std::memory_order_acquire);
					if (Task == GetClaimMark())
					{
						Slot.store(nullptr, std::memory_order_relaxed);
						++NumMarks;
					}
					else if (Task)
					{
						--Write;
						(*Ring)[Write].store(Task, std::memory_order_relaxed);
						Task->QueuePosition.store(Write, std::memory_order_relaxed);
					}
				}
				Start = Write;
				StartLines[Priority].Start.store(Start, std::memory_order_release);
				if (NumMarks > 0)
				{
					AddTaken(Priority, NumMarks);
				}
			}
			else
			{
				uint32 NewSize = Ring ? (Ring->Mask + 1) * 2 : InitialRingSize;
				while (NewSize < End - Start + NumNeeded)
				{
					NewSize *= 2;
				}
				FRing* const NewRing = new FRing(NewSize, Ring);
				uint32 NumMarks = 0;
				for (uint32 Position = Start; Ring && Position != End; ++Position)
				{
					FTask* const Task = (*Ring)[Position].exchange(nullptr, std::memory_order_acquire);
					NumMarks += Task == GetClaimMark() ? 1 : 0;
					(*NewRing)[Position].store(Task == GetClaimMark() ? nullptr : Task, std::memory_order_relaxed);
				}
				if (NumMarks > 0)
				{
					AddTaken(Priority, NumMarks);
				}
				// Released: a retraction that reads the new ring reads its slots as filled here.
				Rings[Priority].store(NewRing, std::memory_order_release);
			}
			KnownStarts[Priority] = Start;
			if (!bShared)
			{
				Unlock();
			}
		}

		// Left in a slot by a claim from a thread other than the owner; never read through.
		static FTask* GetClaimMark()
		{
			return reinterpret_cast<FTask*>(uintptr_t(1));
		}

		void AddTaken(int32 Priority, uint32 Num)
		{
			StartLines[Priority].NumTaken.store(StartLines[Priority].NumTaken.load(std::memory_order_relaxed) + Num, std::memory_order_release);
		}
	};
	// What a launch reads must not share a line with the lock word, which every take writes.
	static_assert(offsetof(FTaskQueue, bShared) / 64 != offsetof(FTaskQueue, bLocked) / 64, "a queue's shared flag sits on its lock word's line");
	static_assert(offsetof(FTaskQueue, Rings) / 64 != offsetof(FTaskQueue, bLocked) / 64, "a queue's rings sit on its lock word's line");

	struct FScheduler::FQueueSet
	{
		// Queues are never freed, so a task's queue pointer can always be locked and checked.
		static constexpr int32 MaxQueues = 256;
		FTaskQueue Queues[MaxQueues];
		// Queues in use so far; the last one is shared by the threads that find no free queue.
		std::atomic<int32> NumQueues{0};

		FQueueSet()
		{
			Queues[MaxQueues - 1].bShared = true;
		}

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
					Num += Queues[Index].GetNumQueued(Priority, Order);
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
		// When the signal was set, written before it (see WorkerMain's spin).
		double WokenAt = 0.0;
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
		// Apart from the spin count, which workers write each time they start or stop looking:
		// every launch reads this first, and while no worker sleeps it stays in the launcher's cache.
		alignas(64) std::atomic<int32> NumSleeping{0};
		alignas(64) std::mutex SleepMutex;
		std::vector<FWorker*> Sleepers;
		// Wakers telling workers they took off the list, after the lock (see WakeSleepers).
		std::atomic<int32> NumTelling{0};
	};

	std::atomic<void (*)()> FScheduler::OnTasksInTransitForTests{nullptr};
	std::atomic<void (*)()> FScheduler::OnWorkerParksForTests{nullptr};
	std::atomic<void (*)()> FScheduler::OnWorkerSleepsForTests{nullptr};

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
		// A launcher that took a worker off a sleeper list signals it under the pool's lock and
		// counts itself before it lets go: once both locks were free and no waker counts itself,
		// nobody touches the workers any more.
		for (int32 PoolIndex = 0; PoolIndex < 2; ++PoolIndex)
		{
			std::scoped_lock SleepLock(Pools[PoolIndex].SleepMutex);
			Pools[PoolIndex].Sleepers.clear();
			Pools[PoolIndex].NumSleeping.store(0);
		}
		// A waker may still be telling workers it signalled (they saw the signal and ended): their
		// wake words must outlive the calls.
		for (int32 PoolIndex = 0; PoolIndex < 2; ++PoolIndex)
		{
			while (Pools[PoolIndex].NumTelling.load(std::memory_order_acquire) != 0)
			{
				std::this_thread::yield();
			}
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
		// A queue left by a thread that ended, else a new one, else the shared last one. Each is
		// claimed by its owner flag alone: a queue is written by one thread only, and a new queue
		// is already in the range that another thread's search for a left one goes through.
		while (true)
		{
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
			if (NewIndex >= FQueueSet::MaxQueues - 1)
			{
				break;
			}
			bool bExpected = false;
			if (Set.Queues[NewIndex].bOwned.compare_exchange_strong(bExpected, true, std::memory_order_acq_rel))
			{
				GLocalQueue.Queue = &Set.Queues[NewIndex];
				return *GLocalQueue.Queue;
			}
			// Another thread's search took it first: look again.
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

		Enqueue(Task, bWakeUpWorker);
		return true;
	}

	void FScheduler::LaunchUnshared(FTask& Task)
	{
		// Nobody else can reach the task, so nobody can launch or cancel it meanwhile: a plain
		// store claims it. A locked instruction here would wait for the previous launch's stores,
		// which miss whenever a polling worker has read those lines since.
		checkf(Task.State.load(std::memory_order_relaxed) == ETaskState::Ready, TEXT("Task \"%s\" launched while not ready"), Task.GetDebugName());
		Task.State.store(ETaskState::Scheduled, std::memory_order_relaxed);
		Enqueue(Task, true);
	}

	void FScheduler::Enqueue(FTask& Task, bool bWakeUpWorker)
	{
		// Once queued the task may run and be freed at any moment: nothing of it is read after.
		const bool bForegroundTask = !IsBackgroundPriority(Task.Priority);
		GetLocalQueue().Publish(Task);
		if (bWakeUpWorker)
		{
			WakeForPublished(bForegroundTask);
		}
		else
		{
			// Ordered before the look at the waiters, as below.
			LightFence();
		}
		// Threads waiting for this task retry taking it back (the task is only compared from here on).
		NotifyWaiters(&Task);
	}

	void FScheduler::WakeForPublished(bool bForegroundTask)
	{
		// The tasks and their count, written with plain stores, are ordered before the looks at the
		// sleeping and spinning workers and the waiters that follow by the light side of the
		// handshake (see HeavyFence); a worker going to sleep counts itself with a sequentially
		// consistent read-modify-write, then looks at the queues, and takes the heavy side before it
		// looks again once it has slept a while (see Park). So a task is never left queued while a
		// worker that could take it sleeps for good. A full fence here waited for the misses of
		// the launch's stores to the queue's lines, which the workers looking for work keep
		// pulling away: most of a launch's time in a burst of empty tasks.
		LightFence();
		if (IsAnyWorkerAsleepFor(bForegroundTask))
		{
			WakeWorkerFor(bForegroundTask);
		}
	}

	bool FScheduler::IsAnyWorkerAsleepFor(bool bForegroundTask) const
	{
		// Each pool takes the other's tasks when it has none of its own to run, so either pool's
		// sleepers count for any task.
		return Pools[BackgroundPool].NumSleeping.load(std::memory_order_seq_cst) > 0
			|| Pools[ForegroundPool].NumSleeping.load(std::memory_order_seq_cst) > 0;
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
			// Claimed in its slot without the lock, which the workers taking from the queue hold
			// while they move their batches.
			const bool bOwnQueue = Queue == GLocalQueue.Queue && !Queue->bShared;
			if (Queue->TryClaim(Task, bOwnQueue))
			{
				Task.Queue.store(nullptr, std::memory_order_relaxed);
				Task.State.store(NewState, std::memory_order_release);
				return true;
			}
			if (Task.Queue.load(std::memory_order_acquire) != Queue)
			{
				// Moved to another queue: look there.
				continue;
			}
			if (bOwnQueue)
			{
				// In this thread's own queue, which nobody else puts tasks into or moves them
				// within, and this thread's launch of it has ended: the task is not in its slot
				// because it left (taken by a worker, in transit to another queue, or claimed by
				// another thread). Told without the lock.
				return false;
			}
			// Most tasks a wait reaches for that are not its to take have been taken by a worker
			// already; that is told without the lock, which the workers taking from this queue keep
			// busy. (The queue is read again: a position read after a move belongs to another queue.)
			const auto HasLeft = [&Task, Queue] { return Queue->HasSurelyLeft(Task) && Task.Queue.load(std::memory_order_acquire) == Queue; };
			if (HasLeft())
			{
				return false;
			}
			while (!Queue->TryLock())
			{
				_mm_pause();
				if (HasLeft())
				{
					return false;
				}
			}
			if (Task.Queue.load(std::memory_order_relaxed) != Queue)
			{
				// Taken meanwhile, or moved: look again.
				Queue->Unlock();
				continue;
			}
			if (Queue->TakeTask(Task))
			{
				Task.Queue.store(nullptr, std::memory_order_relaxed);
				Task.State.store(NewState, std::memory_order_release);
				Queue->Unlock();
				return true;
			}
			const bool bPublished = Queue->IsPublished(Task);
			Queue->Unlock();
			if (bPublished)
			{
				// A worker took it (to run it, or to move it to its own queue).
				return false;
			}
			// Its launcher is between naming the queue and ending the ring past it: a few
			// instructions.
			_mm_pause();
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
				// A busy queue is skipped rather than waited for: another worker is taking from it.
				if (Queue.GetNumQueued(Priority, std::memory_order_relaxed) == 0 || !Queue.TryLock())
				{
					continue;
				}
				// From another thread's queue a worker takes up to half of what waits there into
				// its own, so that the launcher's lock is fought over once per batch, not per task.
				// Copying the pointers touches none of the tasks, so the lock is held briefly.
				// One take for the task to run and the batch, so that the takers' line is written once.
				FTask* Taken[1 + MaxStealBatch];
				int32 MaxToTake = 1;
				if (&Queue != Own && Own && !Own->bShared)
				{
					MaxToTake += std::min((Queue.GetNumQueued(Priority, std::memory_order_relaxed) - 1) / 2, MaxStealBatch);
				}
				const int32 NumTaken = Queue.TakeOldest(Priority, Taken, MaxToTake);
				Queue.Unlock();
				if (NumTaken == 0)
				{
					continue;
				}
				const int32 NumBatch = NumTaken - 1;

				// This thread's now: their queue pointer still names the queue they came from,
				// where a retraction finds them gone.
				FTask* const Task = Taken[0];
				Task->Queue.store(nullptr, std::memory_order_relaxed);
				Task->State.store(ETaskState::Running, std::memory_order_release);
				if (NumBatch > 0)
				{
					// In transit: neither queue holds them, so they cannot be retracted meanwhile.
					if (void (*const Hook)() = OnTasksInTransitForTests.load(std::memory_order_relaxed))
					{
						Hook();
					}
					Own->PublishBatch(Taken + 1, NumBatch);
					// Queued again, as by a launch, and woken for as a launch is: workers that
					// looked for work while the batch was in transit found none and may be
					// asleep, and a background worker leaves foreground tasks to the idle
					// foreground workers, which would then never come.
					WakeForPublished(Priority < ForegroundEnd);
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
			return NumForegroundQueued > 0 || Set.CountQueued(ForegroundEnd, BackgroundEnd, std::memory_order_seq_cst) > 0;
		}
		if (NumForegroundQueued > 0 && (GHelpsForeground || NumForegroundQueued > CountIdleForeground(std::memory_order_seq_cst)))
		{
			return true;
		}
		return Set.CountQueued(ForegroundEnd, BackgroundEnd, std::memory_order_seq_cst) > 0;
	}

	FTask* FScheduler::FindWork(bool bBackground)
	{
		if (!bBackground)
		{
			// Background work when none of its own pool's waits: left alone, it waited for the
			// background pool while this worker slept, and a burst of background tasks got half the
			// machine. A background task is taken one at a time and this worker looks at its own
			// priorities first each time, so foreground work launched meanwhile waits for one
			// background task at most (and a background task that runs many pieces of work in a row
			// asks between them, see ShouldYieldToForegroundWork); the background workers help with
			// it meanwhile, as this worker counts as busy.
			if (FTask* Task = PopFirst(HighIndex, ForegroundEnd))
			{
				return Task;
			}
			return PopFirst(ForegroundEnd, BackgroundEnd);
		}
		// Foreground work that the foreground pool cannot start now: this worker helps, first. Once
		// it helps it goes on while any foreground task waits, as they are tasks of a burst larger
		// than the foreground pool (a game-thread loop's chunks, one per worker of either pool):
		// the idle foreground workers it would leave the rest to may be asleep, and every one of
		// them then joins a wake-up latency late while this worker stands by.
		const int32 NumForegroundQueued = Queues->CountQueued(HighIndex, ForegroundEnd, std::memory_order_relaxed);
		if (NumForegroundQueued > 0 && (GHelpsForeground || NumForegroundQueued > CountIdleForeground(std::memory_order_relaxed)))
		{
			if (FTask* Task = PopFirst(HighIndex, ForegroundEnd))
			{
				GHelpsForeground = true;
				return Task;
			}
		}
		GHelpsForeground = false;
		return PopFirst(ForegroundEnd, BackgroundEnd);
	}

	int32 FScheduler::WakeSleepers(FPool& Pool, int32 MaxNum)
	{
		int32 NumWoken = 0;
		// Read as a launch reads it: a worker counts itself before its last look for work (see Park).
		while (NumWoken < MaxNum && Pool.NumSleeping.load(std::memory_order_seq_cst) > 0)
		{
			// Taken off the list and signalled under the lock, and told (a system call each) after
			// it: a waker preempted between the calls, by a worker it woke among others, must not
			// hold up the other wakers and every worker going to sleep for its time slice. A worker
			// that sees its signal before it is told goes on at once; one told late, after it went
			// to sleep again, finds its signal cleared and sleeps on.
			constexpr int32 MaxPerLock = 16;
			FWorker* Woken[MaxPerLock];
			int32 NumTaken = 0;
			{
				std::scoped_lock SleepLock(Pool.SleepMutex);
				for (; NumTaken < MaxPerLock && NumWoken + NumTaken < MaxNum && !Pool.Sleepers.empty(); ++NumTaken)
				{
					FWorker* const Worker = Pool.Sleepers.back();
					Pool.Sleepers.pop_back();
					Pool.NumSleeping.fetch_sub(1, std::memory_order_seq_cst);
					// Counted as looking for work until it has looked once (see WorkerMain).
					Pool.NumSpinning.fetch_add(1, std::memory_order_seq_cst);
					Worker->WokenAt = Now();
					Worker->WakeSignal.store(1, std::memory_order_release);
					Woken[NumTaken] = Worker;
				}
				if (NumTaken == 0)
				{
					break;
				}
				// Under the lock, so that StopWorkers, which takes it after the workers ended, waits
				// for these calls before it frees the workers.
				Pool.NumTelling.fetch_add(1, std::memory_order_relaxed);
			}
			for (int32 Index = 0; Index < NumTaken; ++Index)
			{
				WakeOnSignal(Woken[Index]->WakeSignal);
			}
			Pool.NumTelling.fetch_sub(1, std::memory_order_release);
			NumWoken += NumTaken;
		}
		return NumWoken;
	}

	bool FScheduler::WakeOne(FPool& Pool)
	{
		return WakeSleepers(Pool, 1) > 0;
	}

	void FScheduler::WakeWorkerFor(bool bForegroundTask)
	{
		FPool& Foreground = Pools[ForegroundPool];
		FPool& Background = Pools[BackgroundPool];
		// Nobody to wake is the common case under load; the sleeper counts are read first, as they
		// do not change while tasks keep every worker busy, and the spin counts, which change around
		// every task, only when one sleeps.
		if (bForegroundTask)
		{
			const bool bForegroundSleeps = Foreground.NumSleeping.load(std::memory_order_seq_cst) > 0;
			if (!bForegroundSleeps && Background.NumSleeping.load(std::memory_order_seq_cst) == 0)
			{
				return;
			}
			if (Foreground.NumSpinning.load(std::memory_order_seq_cst) > 0)
			{
				return;
			}
			if (bForegroundSleeps && WakeOne(Foreground))
			{
				return;
			}
			// No foreground worker to take it now: a background one may, once it sees them all busy.
			if (Background.NumSleeping.load(std::memory_order_seq_cst) == 0 || Background.NumSpinning.load(std::memory_order_seq_cst) > 0)
			{
				return;
			}
			WakeOne(Background);
			return;
		}
		// A worker of either pool looking for work takes a background task. A background worker is
		// woken first, so that the foreground pool stays free for foreground work while it can.
		if (Background.NumSpinning.load(std::memory_order_seq_cst) > 0 || Foreground.NumSpinning.load(std::memory_order_seq_cst) > 0)
		{
			return;
		}
		if (!WakeOne(Background))
		{
			WakeOne(Foreground);
		}
	}

	void FScheduler::WakeWorkersForQueuedWork()
	{
		// A worker that found work after a wake-up or a spin passes the wake-up on while work
		// remains that the workers still looking will not take, so a burst of launches ramps up
		// every worker without the launcher paying for each wake.
		// It wakes at once as many sleepers of each pool that takes the work as tasks wait beyond
		// one per worker of that pool looking for work (or woken and not looking yet): a sleeper
		// takes a wake-up latency to come (a hundred microseconds and more where the system has to
		// bring an idle processor back), far more than a wake costs the waker (a few microseconds),
		// so a burst reaches every worker it needs one latency after its first finder, where passing
		// it on two at a time took one latency per step of the tree and a loop's late chunks ran
		// as a second round on its caller. A short burst, or a loop's tasks that the workers it
		// kept awake are there to take, still wakes no more workers than it can use. (At most four
		// woken at each step, the launcher's first launches included, joined loops begun while
		// every worker slept sooner on a loaded machine, but the headless run took 10% more CPU
		// time at all workers, for no less wall time.) A worker counted as looking takes a task it
		// sees or does not sleep: its last look before sleeping comes after it counted itself
		// asleep (see Park).
		// Background workers are woken for the foreground tasks left beyond every foreground
		// worker looking for work or woken for them: those outnumber the idle foreground workers
		// once these have taken theirs, which they do within the latency the woken background
		// workers take to come (see FindWork). Left to a foreground worker going busy (see
		// WakeHelperForForegroundWork), they would wait one latency more.
		FPool& Foreground = Pools[ForegroundPool];
		FPool& Background = Pools[BackgroundPool];
		// Background tasks are woken for once the foreground ones are covered: every worker looking
		// (or woken) beyond the foreground tasks takes one, of either pool, and the sleepers of the
		// background pool are woken for the rest first, then those of the foreground pool.
		const int32 NumForegroundQueued = Queues->CountQueued(HighIndex, ForegroundEnd, std::memory_order_relaxed);
		if (NumForegroundQueued > 0)
		{
			const int32 NumUncovered = NumForegroundQueued - Foreground.NumSpinning.load(std::memory_order_seq_cst);
			const int32 NumWoken = WakeSleepers(Foreground, NumUncovered);
			if (NumUncovered > NumWoken)
			{
				WakeSleepers(Background, NumUncovered - NumWoken - Background.NumSpinning.load(std::memory_order_seq_cst));
			}
		}
		const int32 NumBackgroundQueued = Queues->CountQueued(ForegroundEnd, BackgroundEnd, std::memory_order_relaxed);
		if (NumBackgroundQueued > 0)
		{
			const int32 NumLooking = Foreground.NumSpinning.load(std::memory_order_seq_cst) + Background.NumSpinning.load(std::memory_order_seq_cst);
			const int32 NumUncovered = NumBackgroundQueued - std::max(NumLooking - NumForegroundQueued, 0);
			const int32 NumWoken = WakeSleepers(Background, NumUncovered);
			if (NumUncovered > NumWoken)
			{
				WakeSleepers(Foreground, NumUncovered - NumWoken);
			}
		}
	}

	void FScheduler::WakeWorkersForQueuedTasks()
	{
		// Nobody asleep is the common case while loops run back to back.
		if (!IsAnyWorkerAsleepFor(true))
		{
			return;
		}
		WakeWorkersForQueuedWork();
	}

	void FScheduler::WakeHelperForForegroundWork()
	{
		// Background workers leave queued foreground tasks to the idle foreground workers, so some
		// may have gone to sleep counting this worker as idle. Now that it is busy, the tasks it
		// leaves queued beyond the idle foreground workers are theirs to help with: without a
		// wake-up they would wait for this task, which may itself wait for them (the chunks of one
		// loop). As many are woken as such tasks wait beyond the background workers looking for
		// work, each of which takes one or looks again before it sleeps; one looking worker does
		// not stand for all of them, or a loop's chunks beyond it wait for a task to end. Either a
		// sleeping worker's look at the busy flags (see Park) sees this one busy, or this look
		// sees it asleep.
		FPool& Background = Pools[BackgroundPool];
		if (Background.NumSleeping.load(std::memory_order_seq_cst) == 0)
		{
			return;
		}
		const int32 NumForegroundQueued = Queues->CountQueued(HighIndex, ForegroundEnd, std::memory_order_seq_cst);
		if (NumForegroundQueued > 0)
		{
			const int32 NumUnserved = NumForegroundQueued - CountIdleForeground(std::memory_order_seq_cst);
			WakeSleepers(Background, NumUnserved - Background.NumSpinning.load(std::memory_order_seq_cst));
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
		if (void (*const Hook)() = OnWorkerParksForTests.load(std::memory_order_relaxed))
		{
			Hook();
		}
		// Looks for work, and leaves the list when there is some (unless a waker took this worker off
		// it already: its signal is on the way).
		enum class ELook
		{
			NoWork,
			Left,
			Woken,
		};
		const auto Look = [this, &Worker, &Pool]
		{
			if (!HasWork(Worker.bBackground) && !bStopRequested.load(std::memory_order_seq_cst))
			{
				return ELook::NoWork;
			}
			std::unique_lock SleepLock(Pool.SleepMutex);
			const auto Found = std::find(Pool.Sleepers.begin(), Pool.Sleepers.end(), &Worker);
			if (Found == Pool.Sleepers.end())
			{
				return ELook::Woken;
			}
			Pool.Sleepers.erase(Found);
			Pool.NumSleeping.fetch_sub(1, std::memory_order_seq_cst);
			return ELook::Left;
		};
		// A launch either sees this worker asleep (and wakes it) or its task is seen here.
		const ELook First = Look();
		if (First == ELook::Left)
		{
			return false;
		}
		if (First == ELook::NoWork)
		{
			if (void (*const Hook)() = OnWorkerSleepsForTests.load(std::memory_order_relaxed))
			{
				Hook();
			}
			// A launch orders its task before its look at the sleepers with a compiler barrier only
			// (see WakeForPublished): a task whose stores were still on their way when this worker
			// looked, launched by a thread that read the sleepers before this worker counted itself,
			// would find nobody awake. After a while asleep this worker takes the heavy side of the
			// handshake and looks once more, so such a task waits UnseenLaunchWait at most. (Where
			// launches take full fences there is no such task, and the second look finds nothing
			// the first did not.) A barrier another worker began after this look serves as well.
			const uint64 BarriersSeen = GetBarriersBegun();
			SpinOnSignal(Worker.WakeSignal);
			SleepOnSignal(Worker.WakeSignal, &UnseenLaunchWait);
			if (Worker.WakeSignal.load(std::memory_order_acquire) == 0)
			{
				HeavyFenceSince(BarriersSeen);
				if (Look() == ELook::Left)
				{
					return false;
				}
			}
		}
		while (Worker.WakeSignal.load(std::memory_order_acquire) == 0)
		{
			SpinOnSignal(Worker.WakeSignal);
			SleepOnSignal(Worker.WakeSignal, nullptr);
		}
		return true;
	}

	void FScheduler::ExecuteTask(FTask& Task, std::atomic<bool>* BusyFlag)
	{
		// Once the state says completed the owner may destroy or reuse the task, so the runnable
		// (and what it captured) is moved out first and released last.
		FTaskRunnable Runnable;
		Runnable.MoveFrom(Task.Runnable);
		if (Runnable)
		{
			Runnable();
		}
		if (BusyFlag)
		{
			// Free before the task reads completed: a thread that waited for it and launches more
			// foreground work at once must not find this worker still counted busy, or a
			// background worker takes that work (see FindWork), leaving its own pool's tasks to
			// wait behind it while this pool idles.
			BusyFlag->store(false, std::memory_order_seq_cst);
		}
		// Ordered before the look at the waiters as a launch is (a waiter counts itself, then tests).
		Task.State.store(ETaskState::Completed, std::memory_order_release);
		LightFence();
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
		double SpinSeconds = WorkerSpinSeconds;
		double SpinStart = 0.0;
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
			// Every idle worker spins a little before it sleeps, so that launches a few
			// microseconds apart find it awake. Spinners only read the queues' counts until they
			// see work, which costs the launchers little, and looks less and less often, so that
			// idle workers do not crowd the launchers' queues.
			if (!Task)
			{
				Pool.NumSpinning.fetch_add(1, std::memory_order_seq_cst);
				SpinStart = Now();
				const double SpinEnd = SpinStart + SpinSeconds;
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
					const double Gap = Worker.WokenAt - SpinStart;
					SpinSeconds = Gap < MaxWorkerSpinSeconds ? std::clamp(Gap * 1.25, WorkerSpinSeconds, MaxWorkerSpinSeconds) : std::max(SpinSeconds * 0.5, WorkerSpinSeconds);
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
				// Read before the task runs: once it has, it may be gone. Each task looks afresh.
				GRunsBackgroundTask = IsBackgroundPriority(Task->Priority);
				GLastForegroundLook = 0;
				GForegroundWorkSeen = false;
				ExecuteTask(*Task, &Worker.bBusy);
				GRunsBackgroundTask = false;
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
		// and wakes this thread. The barrier is the other half of a completion's light fence (a
		// launch takes a full one); other notifiers order their stores before their look at the
		// count themselves.
		Count.fetch_add(1, std::memory_order_seq_cst);
		NumWaiters.fetch_add(1, std::memory_order_seq_cst);
		HeavyFence();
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

	bool FScheduler::ShouldYieldToForegroundWork() const
	{
		if (!GRunsBackgroundTask)
		{
			return false;
		}
		// The last answer stands until the next look: a task asks again right after it was told to
		// return (between two pieces of work, then before taking the next), and must hear the same.
		const uint64 Ticks = __rdtsc();
		if (Ticks - GLastForegroundLook < ForegroundLookTicks)
		{
			return GForegroundWorkSeen;
		}
		GLastForegroundLook = Ticks;
		// A hint, read without ordering: a foreground task launched just after this look is seen at
		// the next one, or by another worker.
		GForegroundWorkSeen = Queues->CountQueued(HighIndex, ForegroundEnd, std::memory_order_relaxed) > 0;
		return GForegroundWorkSeen;
	}
}
