#include "Tasks/Task.h"

#include "HAL/PlatformTime.h"

#include <algorithm>
#include <cpuid.h>
#include <mutex>
#include <new>
#include <thread>
#include <utility>

namespace UE::Tasks::Private
{
	namespace
	{
		constexpr size_t TaskBlockGranularity = 64;
		constexpr size_t NumTaskBlockClasses = MaxTaskBlockSize / TaskBlockGranularity;
		static_assert(NumTaskBlockClasses * TaskBlockGranularity == MaxTaskBlockSize);
		// Freed task memory moves between a thread and the shared depot in magazines of this many
		// blocks, one lock per magazine: memory freed on the workers (a task whose handle was
		// dropped is freed by the worker that ran it) comes back to the launching thread in
		// batches, not through the system allocator, whose arena lock the launcher and the
		// workers would otherwise fight over on every task.
		constexpr int32 NumBlocksPerMagazine = 64;
		// Most memory the depot keeps per size class; beyond it, freed magazines go back to the
		// allocator. Enough for bursts of some 60,000 tasks of the common size (256 bytes), so
		// that the allocator neither grows and trims its heap nor faults it in again per burst.
		constexpr size_t MaxDepotBytesPerClass = size_t(16) << 20;

		struct FTaskBlock
		{
			FTaskBlock* Next;
			// In the first block of a magazine in the depot: the next magazine, and how many
			// blocks this one holds.
			FTaskBlock* NextMagazine;
			int32 NumBlocks;
		};
		static_assert(sizeof(FTaskBlock) <= TaskBlockGranularity);

		struct FMagazine
		{
			FTaskBlock* Head = nullptr;
			int32 NumBlocks = 0;
		};

		// Whether the processor fetches a line for writing ahead of time (else it is fetched for
		// reading, and a write still has to claim it). Read once; zero until then, which only
		// means plain prefetches for blocks allocated during static initialisation.
		const bool GHasPrefetchW = []
		{
			unsigned int Eax = 0, Ebx = 0, Ecx = 0, Edx = 0;
			return __get_cpuid(0x80000001u, &Eax, &Ebx, &Ecx, &Edx) && (Ecx & (1u << 8)) != 0;
		}();

		// Brings the line at Address towards this core, to be written: a line last written by
		// another core then needs no second trip to claim it. Never faults.
		inline void PrefetchForWrite(const void* Address)
		{
			if (GHasPrefetchW)
			{
				asm volatile("prefetchw %0" : : "m"(*static_cast<const char*>(Address)));
			}
			else
			{
				__builtin_prefetch(Address, 0, 3);
			}
		}

		// A request for no bytes takes the smallest class, which keeps it a distinct pointer.
		size_t GetTaskBlockClass(size_t Size)
		{
			return Size == 0 ? 0 : (Size - 1) / TaskBlockGranularity;
		}

		size_t GetTaskBlockSize(size_t Class)
		{
			return (Class + 1) * TaskBlockGranularity;
		}

		void FreeMagazine(FMagazine& Magazine)
		{
			FTaskBlock* Block = Magazine.Head;
			for (; Magazine.NumBlocks > 0; --Magazine.NumBlocks)
			{
				FTaskBlock* const Next = Block->Next;
				::operator delete(Block);
				Block = Next;
			}
			Magazine.Head = nullptr;
		}

		// Shared by every thread; never destroyed, since threads may free tasks during exit.
		class FTaskBlockDepot
		{
		public:
			static FTaskBlockDepot& Get()
			{
				static FTaskBlockDepot* const Depot = new FTaskBlockDepot;
				return *Depot;
			}

			// Takes the magazine, or frees it when the depot is full; Magazine is left empty.
			void Give(size_t Class, FMagazine& Magazine)
			{
				FClass& Entry = Classes[Class];
				const size_t Bytes = size_t(Magazine.NumBlocks) * GetTaskBlockSize(Class);
				{
					std::scoped_lock Lock(Entry.Mutex);
					if (Entry.NumBytes + Bytes <= MaxDepotBytesPerClass)
					{
						Magazine.Head->NextMagazine = Entry.Magazines;
						Magazine.Head->NumBlocks = Magazine.NumBlocks;
						Entry.Magazines = Magazine.Head;
						Entry.NumBytes += Bytes;
						Magazine = FMagazine();
						return;
					}
				}
				FreeMagazine(Magazine);
			}

			// Fills the empty Magazine from the depot; false when the depot has none.
			bool Take(size_t Class, FMagazine& Magazine)
			{
				FClass& Entry = Classes[Class];
				std::scoped_lock Lock(Entry.Mutex);
				FTaskBlock* const Head = Entry.Magazines;
				if (!Head)
				{
					return false;
				}
				Entry.Magazines = Head->NextMagazine;
				Entry.NumBytes -= size_t(Head->NumBlocks) * GetTaskBlockSize(Class);
				Magazine.Head = Head;
				Magazine.NumBlocks = Head->NumBlocks;
				return true;
			}

		private:
			struct FClass
			{
				std::mutex Mutex;
				FTaskBlock* Magazines = nullptr;
				size_t NumBytes = 0;
			};

			FClass Classes[NumTaskBlockClasses];
		};

		// Two magazines per class, so that a thread allocating and freeing around a magazine's
		// boundary does not go to the depot each time.
		struct FTaskBlockCache
		{
			FMagazine Current[NumTaskBlockClasses];
			FMagazine Spare[NumTaskBlockClasses];

			~FTaskBlockCache();
		};

		thread_local FTaskBlockCache GTaskBlockCache;
		// Trivially destructible, so still readable while the thread's other objects are destroyed:
		// a task freed after the cache is gone goes straight back to the allocator.
		thread_local bool GTaskBlockCacheDestroyed = false;

		FTaskBlockCache::~FTaskBlockCache()
		{
			GTaskBlockCacheDestroyed = true;
			FTaskBlockDepot& Depot = FTaskBlockDepot::Get();
			for (size_t Class = 0; Class < NumTaskBlockClasses; ++Class)
			{
				for (FMagazine* Magazine : {&Current[Class], &Spare[Class]})
				{
					if (Magazine->NumBlocks > 0)
					{
						Depot.Give(Class, *Magazine);
					}
				}
			}
		}
	}

	void* AllocateTaskBlock(size_t Size)
	{
		const size_t Class = GetTaskBlockClass(Size);
		if (Class >= NumTaskBlockClasses)
		{
			return ::operator new(Size);
		}
		if (!GTaskBlockCacheDestroyed)
		{
			FTaskBlockCache& Cache = GTaskBlockCache;
			FMagazine& Current = Cache.Current[Class];
			if (Current.NumBlocks == 0)
			{
				if (Cache.Spare[Class].NumBlocks > 0)
				{
					std::swap(Current, Cache.Spare[Class]);
				}
				else
				{
					FTaskBlockDepot::Get().Take(Class, Current);
				}
			}
			if (Current.NumBlocks > 0)
			{
				FTaskBlock* const Block = Current.Head;
				Current.Head = Block->Next;
				--Current.NumBlocks;
				// The next block is mostly cold (last written by whichever thread freed it): have its
				// lines on their way before it is popped and written.
				if (const char* const Upcoming = reinterpret_cast<const char*>(Current.Head))
				{
					for (size_t Offset = 0; Offset < GetTaskBlockSize(Class); Offset += TaskBlockGranularity)
					{
						PrefetchForWrite(Upcoming + Offset);
					}
				}
				return Block;
			}
		}
		// Whole blocks of the class, so that any thread's magazines can take the memory back.
		return ::operator new(GetTaskBlockSize(Class));
	}

	void FreeTaskBlock(void* Block, size_t Size)
	{
		const size_t Class = GetTaskBlockClass(Size);
		if (Class >= NumTaskBlockClasses || GTaskBlockCacheDestroyed)
		{
			::operator delete(Block);
			return;
		}
		FTaskBlockCache& Cache = GTaskBlockCache;
		if (Cache.Current[Class].NumBlocks == NumBlocksPerMagazine)
		{
			FMagazine& Spare = Cache.Spare[Class];
			if (Spare.NumBlocks == NumBlocksPerMagazine)
			{
				FTaskBlockDepot::Get().Give(Class, Spare);
			}
			std::swap(Cache.Current[Class], Spare);
		}
		FMagazine& Current = Cache.Current[Class];
		FTaskBlock* const Freed = static_cast<FTaskBlock*>(Block);
		Freed->Next = Current.Head;
		Current.Head = Freed;
		++Current.NumBlocks;
	}

	namespace
	{
		// The scheduler as FScheduler::Get first gave it here: launches, retractions and waits
		// then skip a call into another file and its guard per task.
		std::atomic<LowLevelTasks::FScheduler*> GScheduler{nullptr};

		LowLevelTasks::FScheduler& GetScheduler()
		{
			LowLevelTasks::FScheduler* Scheduler = GScheduler.load(std::memory_order_acquire);
			if (!Scheduler) [[unlikely]]
			{
				Scheduler = &LowLevelTasks::FScheduler::Get();
				GScheduler.store(Scheduler, std::memory_order_release);
			}
			return *Scheduler;
		}
	}

	void* FTaskBase::operator new(size_t Size)
	{
		return AllocateTaskBlock(Size);
	}

	void FTaskBase::operator delete(void* Pointer, size_t Size)
	{
		FreeTaskBlock(Pointer, Size);
	}

	void* FTaskBase::operator new(size_t Size, std::align_val_t Alignment)
	{
		if (size_t(Alignment) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && Size <= MaxTaskBlockSize)
		{
			return AllocateTaskBlock(Size);
		}
		return ::operator new(Size, Alignment);
	}

	void FTaskBase::operator delete(void* Pointer, size_t Size, std::align_val_t Alignment)
	{
		if (size_t(Alignment) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__ && Size <= MaxTaskBlockSize)
		{
			FreeTaskBlock(Pointer, Size);
			return;
		}
		::operator delete(Pointer, Alignment);
	}

	class FTaskBase::FSchedulerReference
	{
	public:
		// A moved-from reference holds no task, and the members are a pointer and two flags.
		using FRelocatableByBytes = void;

		explicit FSchedulerReference(FTaskBase* InTask)
			: Task(InTask)
		{
		}

		FSchedulerReference(FSchedulerReference&& Other)
			: Task(Exchange(Other.Task, nullptr))
			, bRan(Other.bRan)
			, bLastReference(Other.bLastReference)
		{
		}

		FSchedulerReference(const FSchedulerReference&) = delete;
		FSchedulerReference& operator=(const FSchedulerReference&) = delete;
		FSchedulerReference& operator=(FSchedulerReference&&) = delete;

		// Destroyed by the scheduler only after it has let go of the low-level task, so the task
		// may go here, never inside the run.
		~FSchedulerReference()
		{
			if (!Task)
			{
				return;
			}
			if (!bRan)
			{
				// Discarded without running: the reference is still held.
				Task->Release();
			}
			else if (bLastReference)
			{
				delete Task;
			}
		}

		void operator()()
		{
			bRan = true;
			bLastReference = Task->ExecuteAndRelease();
		}

	private:
		FTaskBase* Task;
		bool bRan = false;
		bool bLastReference = false;
	};

	FTaskBase::~FTaskBase()
	{
		// The last reference can go (on a thread that saw the task completed) while the worker
		// that ran it is still between the runnable's return and its low-level task's completed
		// state: a few instructions, unless the system preempts that worker.
		while (!LowLevelTask.IsCompleted() && !LowLevelTask.IsReady())
		{
			std::this_thread::yield();
		}
		delete Links;
	}

	FTaskBase::FLinks& FTaskBase::GetLinks()
	{
		if (!Links)
		{
			Links = new FLinks;
		}
		return *Links;
	}

	// References to tasks that allow it, dropped on a thread and released here later, in batches.
	// A handle dropped just after its launch would otherwise take a locked step on the task's
	// count, which first waits for the launch's own stores to drain (the ends of the queue, which
	// polling workers keep pulling away) and then fights the worker running the task for the line.
	// Later, most of these tasks have completed and left the scheduler's reference: this thread
	// frees them after a plain load. The rest are released together, so that only the first of a
	// batch waits for the store buffer. So is the last reference to a task a worker ran: freeing
	// it misses on both its lines, and a batch takes those misses together.
	struct FDeferredReleases
	{
		static constexpr int32 NumSlots = 256;
		static constexpr int32 NumPerBatch = 32;
		static_assert(NumSlots % NumPerBatch == 0 && (NumSlots & (NumSlots - 1)) == 0);

		const FTaskBase* Slots[NumSlots] = {};
		int32 Next = 0;

		~FDeferredReleases();

		// Takes Task's reference; false when this thread's ring is gone (the caller releases it).
		static bool Defer(const FTaskBase& Task);

		static void ReleaseNow(const FTaskBase& Task)
		{
			if ((Task.StateWord.load(std::memory_order_acquire) & FTaskBase::RefCountMask) == 1)
			{
				delete &Task;
			}
			else
			{
				Task.ReleaseShared();
			}
		}
	};

	namespace
	{
		thread_local FDeferredReleases GDeferredReleases;
		// Trivially destructible, as GTaskBlockCacheDestroyed: readable while the ring is destroyed.
		thread_local bool GDeferredReleasesDestroyed = false;
	}

	FDeferredReleases::~FDeferredReleases()
	{
		// Releasing a task can release its prerequisites, which then go straight to ReleaseNow.
		GDeferredReleasesDestroyed = true;
		for (const FTaskBase*& Slot : Slots)
		{
			if (const FTaskBase* const Task = Exchange(Slot, nullptr))
			{
				ReleaseNow(*Task);
			}
		}
	}

	bool FDeferredReleases::Defer(const FTaskBase& Task)
	{
		if (GDeferredReleasesDestroyed)
		{
			return false;
		}
		FDeferredReleases& Ring = GDeferredReleases;
		// Slots are filled in order and emptied a batch at a time, oldest first: Next starts a
		// batch that is either empty or whole.
		const FTaskBase* Oldest[NumPerBatch];
		const bool bFull = Ring.Slots[Ring.Next] != nullptr;
		if (bFull)
		{
			std::copy_n(&Ring.Slots[Ring.Next], NumPerBatch, Oldest);
			std::fill_n(&Ring.Slots[Ring.Next], NumPerBatch, nullptr);
		}
		Ring.Slots[Ring.Next] = &Task;
		Ring.Next = (Ring.Next + 1) & (NumSlots - 1);
		// The ring is consistent before releasing: freeing a task may drop more references here.
		if (bFull)
		{
			// Their lines were taken by the workers that ran them: fetched together, not one
			// miss after the other. Freeing reads the whole of the base (the low-level task's
			// state at the end of its second line) and writes its first line.
			for (const FTaskBase* const Released : Oldest)
			{
				for (size_t Offset = 0; Offset < sizeof(FTaskBase); Offset += TaskBlockGranularity)
				{
					PrefetchForWrite(reinterpret_cast<const char*>(Released) + Offset);
				}
			}
			for (const FTaskBase* const Released : Oldest)
			{
				if (Released)
				{
					ReleaseNow(*Released);
				}
			}
		}
		return true;
	}

	uint32 FTaskBase::Release() const
	{
		const uint64 Current = StateWord.load(std::memory_order_acquire);
		checkf((Current & RefCountMask) != 0, TEXT("Task \"%s\": released without a reference"), GetDebugName());
		// Also the last reference to a task a worker ran: a thread dropping the handles of many
		// such tasks would otherwise take the misses on each task's lines (its count and flags,
		// and the low-level task's state that its destruction waits for) one task after the
		// other, each behind a whole destruction. Deferred, it reads one line per task, and a
		// batch's lines are fetched together before any of them is destroyed. A task this thread
		// ran (or one completed otherwise) has its lines here: it goes at once, without the ring.
		if ((Current & ReleaseDeferrableFlag) && ((Current & RefCountMask) != 1 || (Current & RanOnWorkerFlag))
			&& FDeferredReleases::Defer(*this))
		{
			return uint32((Current & RefCountMask) - 1);
		}
		if ((Current & RefCountMask) == 1)
		{
			// The only reference left is the caller's: nobody else can take or drop one, so the
			// task goes without a locked step.
			delete this;
			return 0;
		}
		return ReleaseShared();
	}

	uint32 FTaskBase::ReleaseShared() const
	{
		const uint64 Old = StateWord.fetch_sub(1, std::memory_order_acq_rel);
		checkf((Old & RefCountMask) != 0, TEXT("Task \"%s\": released without a reference"), GetDebugName());
		if ((Old & RefCountMask) == 1)
		{
			delete this;
			return 0;
		}
		return uint32((Old & RefCountMask) - 1);
	}

	void FTaskBase::AddPrerequisite(FTaskBase& Prerequisite)
	{
		checkf(!(StateWord.load() & LaunchedFlag), TEXT("Task \"%s\": prerequisites are added before the launch"), GetDebugName());
		checkf(&Prerequisite != this, TEXT("Task \"%s\" cannot be its own prerequisite"), GetDebugName());
		NumPendingPrerequisites.fetch_add(1, std::memory_order_acq_rel);
		if (Prerequisite.AddSubsequent(*this))
		{
			bHasPrerequisites = true;
			std::scoped_lock Lock(ListLock);
			GetLinks().Prerequisites.emplace_back(&Prerequisite);
		}
		else
		{
			// Completed already: nothing to wait for.
			NumPendingPrerequisites.fetch_sub(1, std::memory_order_acq_rel);
		}
	}

	void FTaskBase::TryLaunch()
	{
		if (StateWord.fetch_or(LaunchedFlag, std::memory_order_acq_rel) & LaunchedFlag)
		{
			return;
		}
		// Only the launch's own count left: no prerequisite is pending, so no other thread
		// touches the count any more and it needs no atomic decrement.
		if (NumPendingPrerequisites.load(std::memory_order_acquire) == 1)
		{
			NumPendingPrerequisites.store(0, std::memory_order_relaxed);
			Schedule();
			return;
		}
		OnPrerequisiteCompleted();
	}

	bool FTaskBase::AddSubsequent(FTaskBase& Subsequent)
	{
		if (IsCompleted())
		{
			return false;
		}
		std::scoped_lock Lock(ListLock);
		std::vector<TRefCountPtr<FTaskBase>>& Subsequents = GetLinks().Subsequents;
		Subsequents.emplace_back(&Subsequent);
		// Either the completion's step on the state word sees the flag (and takes the lock, so it
		// finds the entry), or this step sees the task completed and takes the entry back.
		if (StateWord.fetch_or(HasSubsequentsFlag, std::memory_order_acq_rel) & CompletedFlag)
		{
			Subsequents.pop_back();
			return false;
		}
		return true;
	}

	void FTaskBase::OnPrerequisiteCompleted()
	{
		if (NumPendingPrerequisites.fetch_sub(1, std::memory_order_acq_rel) == 1)
		{
			Schedule();
		}
	}

	void FTaskBase::Schedule()
	{
		AddRef();
		LaunchOnScheduler();
	}

	void FTaskBase::LaunchOnScheduler()
	{
		// Launched once, here, and never cancelled: no other thread launches or cancels it.
		LowLevelTask.InitRunnable(FSchedulerReference(this));
		GetScheduler().LaunchUnshared(LowLevelTask);
	}

	bool FTaskBase::TryRetractAndExecute()
	{
		return GetScheduler().TryRetractAndExecute(LowLevelTask);
	}

	void FTaskBase::ReleasePrerequisites()
	{
		// Prerequisites are added only before the launch, and others only read them from then
		// on: a task without any skips the lock.
		if (bHasPrerequisites)
		{
			std::vector<TRefCountPtr<FTaskBase>> Done;
			std::scoped_lock Lock(ListLock);
			Done.swap(Links->Prerequisites);
		}
	}

	void FTaskBase::Execute()
	{
		ReleasePrerequisites();
		ExecuteBody();
		const void* const WakeKey = GetWakeKey();
		MarkCompletedAndReleaseSubsequents();
		// Not run by the scheduler, so nobody else wakes this task's waiters.
		GetScheduler().NotifyWaiters(WakeKey);
	}

	bool FTaskBase::ExecuteAndRelease()
	{
		ReleasePrerequisites();
		ExecuteBody();
		// Sequentially consistent, as the scheduler's look at its waiters after the runnable
		// returns: whoever went to sleep on this task before it completed is woken by that. A
		// task nobody follows completes and drops the scheduler's reference in one step.
		const uint64 Done = CompletedFlag | (GetScheduler().IsWorkerThread() ? RanOnWorkerFlag : 0);
		uint64 Old = StateWord.load(std::memory_order_relaxed);
		while (!(Old & HasSubsequentsFlag))
		{
			if (StateWord.compare_exchange_weak(Old, (Old | Done) - 1, std::memory_order_seq_cst, std::memory_order_relaxed))
			{
				return (Old & RefCountMask) == 1;
			}
		}
		MarkCompletedAndReleaseSubsequents();
		return (StateWord.fetch_sub(1, std::memory_order_acq_rel) & RefCountMask) == 1;
	}

	void FTaskBase::MarkCompletedAndReleaseSubsequents()
	{
		if (StateWord.fetch_or(CompletedFlag, std::memory_order_seq_cst) & HasSubsequentsFlag)
		{
			// The flag is set after the lists were made, under the lock taken here.
			std::vector<TRefCountPtr<FTaskBase>> Released;
			{
				std::scoped_lock Lock(ListLock);
				Released.swap(Links->Subsequents);
			}
			for (const TRefCountPtr<FTaskBase>& Subsequent : Released)
			{
				Subsequent->OnPrerequisiteCompleted();
			}
		}
	}

	bool FTaskBase::TryRetractWithPrerequisites()
	{
		if (IsCompleted())
		{
			return true;
		}
		if (NumPendingPrerequisites.load(std::memory_order_acquire) > 0)
		{
			std::vector<TRefCountPtr<FTaskBase>> Pending;
			{
				std::scoped_lock Lock(ListLock);
				if (Links)
				{
					Pending = Links->Prerequisites;
				}
			}
			for (const TRefCountPtr<FTaskBase>& Prerequisite : Pending)
			{
				Prerequisite->TryRetractWithPrerequisites();
			}
		}
		// When the last prerequisite completed on another thread, that thread may be scheduling
		// the task right now; the caller tries again after its next wake-up.
		return TryRetractAndExecute() || IsCompleted();
	}

	void FTaskBase::Wait()
	{
		// Most waits of a collection find their task run already, by a worker or by the
		// collection's first pass.
		if (IsCompleted())
		{
			return;
		}
		LowLevelTasks::FScheduler& Scheduler = GetScheduler();
		while (!TryRetractWithPrerequisites())
		{
			Scheduler.WaitUntil(GetWakeKey(), [this] { return IsCompleted(); }, 0.001);
		}
	}

	bool FTaskBase::Wait(double TimeoutSeconds)
	{
		const double EndTime = FPlatformTime::Seconds() + TimeoutSeconds;
		LowLevelTasks::FScheduler& Scheduler = GetScheduler();
		while (!TryRetractWithPrerequisites())
		{
			const double Remaining = EndTime - FPlatformTime::Seconds();
			if (Remaining <= 0.0)
			{
				return IsCompleted();
			}
			Scheduler.WaitUntil(GetWakeKey(), [this] { return IsCompleted(); }, Remaining < 0.001 ? Remaining : 0.001);
		}
		return true;
	}

	FTaskEventBase::FTaskEventBase(const TCHAR* InDebugName)
		: FTaskBase(InDebugName, ETaskPriority::Normal)
	{
	}

	void FTaskEventBase::Trigger()
	{
		TryLaunch();
	}

	void FTaskEventBase::Schedule()
	{
		Execute();
	}
}
