#include "Tasks/Task.h"

#include "HAL/PlatformTime.h"

namespace UE::Tasks::Private
{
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
		std::vector<TRefCountPtr<FTaskBase>> Released;
		{
			std::scoped_lock Lock(Mutex);
			bCompleted.store(true, std::memory_order_release);
			Released.swap(Subsequents);
		}
		for (const TRefCountPtr<FTaskBase>& Subsequent : Released)
		{
			Subsequent->OnPrerequisiteCompleted();
		}
		LowLevelTasks::FScheduler::Get().NotifyWaiters();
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
			Scheduler.WaitUntil([this] { return IsCompleted(); }, 0.001);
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
			Scheduler.WaitUntil([this] { return IsCompleted(); }, Remaining < 0.001 ? Remaining : 0.001);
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
