#include "Tasks/Task.h"

#include "HAL/PlatformTime.h"

#include <new>

namespace UE::Tasks::Private
{
	namespace
	{
		constexpr size_t TaskBlockGranularity = 64;
		constexpr size_t NumTaskBlockClasses = 8;
		// Most memory a thread keeps per size class; beyond it, freed tasks go back to the allocator.
		// Enough for a burst of some 30,000 tasks of the common size (256 bytes): at 2 MB a burst of
		// 10,000 already spilled, and the allocator grew and trimmed its heap, page faults
		// included, on every burst.
		constexpr size_t MaxCachedBytesPerClass = size_t(8) << 20;

		struct FTaskBlock
		{
			FTaskBlock* Next;
		};

		struct FTaskBlockCache
		{
			FTaskBlock* Heads[NumTaskBlockClasses] = {};
			size_t NumCached[NumTaskBlockClasses] = {};

			~FTaskBlockCache();
		};

		thread_local FTaskBlockCache GTaskBlockCache;
		// Trivially destructible, so still readable while the thread's other objects are destroyed:
		// a task freed after the cache is gone goes straight back to the allocator.
		thread_local bool GTaskBlockCacheDestroyed = false;

		FTaskBlockCache::~FTaskBlockCache()
		{
			GTaskBlockCacheDestroyed = true;
			for (FTaskBlock*& Head : Heads)
			{
				while (Head)
				{
					FTaskBlock* Next = Head->Next;
					::operator delete(Head);
					Head = Next;
				}
			}
		}

		size_t GetTaskBlockClass(size_t Size)
		{
			return (Size + TaskBlockGranularity - 1) / TaskBlockGranularity - 1;
		}
	}

	void* FTaskBase::operator new(size_t Size)
	{
		const size_t Class = GetTaskBlockClass(Size);
		if (Class >= NumTaskBlockClasses)
		{
			return ::operator new(Size);
		}
		if (!GTaskBlockCacheDestroyed)
		{
			FTaskBlockCache& Cache = GTaskBlockCache;
			if (FTaskBlock* Block = Cache.Heads[Class])
			{
				Cache.Heads[Class] = Block->Next;
				--Cache.NumCached[Class];
				return Block;
			}
		}
		// Whole blocks of the class, so that any thread's list can take the memory back.
		return ::operator new((Class + 1) * TaskBlockGranularity);
	}

	void FTaskBase::operator delete(void* Pointer, size_t Size)
	{
		const size_t Class = GetTaskBlockClass(Size);
		if (Class < NumTaskBlockClasses && !GTaskBlockCacheDestroyed)
		{
			FTaskBlockCache& Cache = GTaskBlockCache;
			if ((Cache.NumCached[Class] + 1) * (Class + 1) * TaskBlockGranularity <= MaxCachedBytesPerClass)
			{
				FTaskBlock* Block = static_cast<FTaskBlock*>(Pointer);
				Block->Next = Cache.Heads[Class];
				Cache.Heads[Class] = Block;
				++Cache.NumCached[Class];
				return;
			}
		}
		::operator delete(Pointer);
	}

	FTaskBase::FTaskBase(const TCHAR* InDebugName, ETaskPriority InPriority)
		: DebugName(InDebugName)
		, Priority(InPriority < ETaskPriority::Count ? InPriority : ETaskPriority::Normal)
	{
	}

	FTaskBase::~FTaskBase() = default;

	void FTaskBase::AddPrerequisite(FTaskBase& Prerequisite)
	{
		checkf(!bLaunched.load(), TEXT("Task \"%s\": prerequisites are added before the launch"), GetDebugName());
		checkf(&Prerequisite != this, TEXT("Task \"%s\" cannot be its own prerequisite"), GetDebugName());
		NumPendingPrerequisites.fetch_add(1, std::memory_order_acq_rel);
		if (Prerequisite.AddSubsequent(*this))
		{
			std::scoped_lock Lock(Mutex);
			Prerequisites.emplace_back(&Prerequisite);
		}
		else
		{
			// Completed already: nothing to wait for.
			NumPendingPrerequisites.fetch_sub(1, std::memory_order_acq_rel);
		}
	}

	void FTaskBase::TryLaunch()
	{
		if (bLaunched.exchange(true))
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
		std::scoped_lock Lock(Mutex);
		if (bCompleted.load(std::memory_order_acquire))
		{
			return false;
		}
		Subsequents.emplace_back(&Subsequent);
		// Either Complete sees the flag (and takes the lock, so it finds the entry), or this
		// sees the task completed and takes the entry back: both sides are sequentially
		// consistent, each writing before it reads what the other writes.
		bHasSubsequents.store(true, std::memory_order_seq_cst);
		if (bCompleted.load(std::memory_order_seq_cst))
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
		// The low-level task holds a reference, released by the scheduler only after it has let go of the task.
		TRefCountPtr<FTaskBase> Self(this);
		LowLevelTask.Init(DebugName, Priority, [Self = MoveTemp(Self)] { Self->Execute(); });
		LowLevelTasks::FScheduler::Get().TryLaunch(LowLevelTask);
	}

	bool FTaskBase::TryRetractAndExecute()
	{
		return LowLevelTasks::FScheduler::Get().TryRetractAndExecute(LowLevelTask);
	}

	void FTaskBase::Execute()
	{
		// Prerequisites are added only before the launch, and others only read them from then
		// on: a task without any skips the lock.
		if (!Prerequisites.empty())
		{
			std::vector<TRefCountPtr<FTaskBase>> Done;
			std::scoped_lock Lock(Mutex);
			Done.swap(Prerequisites);
		}
		ExecuteBody();
		Complete();
	}

	void FTaskBase::Complete()
	{
		const void* const WakeKey = GetWakeKey();
		// Sequentially consistent, as the scheduler's look at its waiters after it and the look
		// at the subsequents flag (see AddSubsequent). A task nobody follows takes no lock.
		bCompleted.store(true, std::memory_order_seq_cst);
		if (bHasSubsequents.load(std::memory_order_seq_cst))
		{
			std::vector<TRefCountPtr<FTaskBase>> Released;
			{
				std::scoped_lock Lock(Mutex);
				Released.swap(Subsequents);
			}
			for (const TRefCountPtr<FTaskBase>& Subsequent : Released)
			{
				Subsequent->OnPrerequisiteCompleted();
			}
		}
		LowLevelTasks::FScheduler::Get().NotifyWaiters(WakeKey);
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
				std::scoped_lock Lock(Mutex);
				Pending = Prerequisites;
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
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
		while (!TryRetractWithPrerequisites())
		{
			Scheduler.WaitUntil(GetWakeKey(), [this] { return IsCompleted(); }, 0.001);
		}
	}

	bool FTaskBase::Wait(double TimeoutSeconds)
	{
		const double EndTime = FPlatformTime::Seconds() + TimeoutSeconds;
		LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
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
