#pragma once

// The task system's front end: tasks with results, prerequisites and waits, on the scheduler.
//
//     UE::Tasks::TTask<int32> Count = UE::Tasks::Launch(TEXT("Count"), [&] { return CountItems(); });
//     UE::Tasks::FTask Report = UE::Tasks::Launch(TEXT("Report"), [&] { Print(Count.GetResult()); },
//         UE::Tasks::Prerequisites(Count), UE::Tasks::ETaskPriority::BackgroundNormal);
//     Report.Wait();
//
// Guarantees: a task runs once, after all its prerequisites have completed, on a worker of the
// pool its priority names (or on a waiting thread). Any thread may launch and wait. A wait runs
// the task (and its prerequisites) on the waiting thread when no worker has started it, so a
// wait never depends on a free worker and nested waits do not deadlock; otherwise it spins
// briefly, then sleeps until the task completes. The body's captures are released before the
// task counts as completed. Handles are counted references, copied and dropped on any thread: a
// task whose handles are all dropped still runs, and is freed once it has completed. An empty
// handle counts as completed.

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Tasks/TaskPrivate.h"
#include "Templates/RefCounting.h"
#include "Templates/UnrealTemplate.h"

#include <array>
#include <iterator>
#include <type_traits>

namespace UE::Tasks
{
	namespace Private
	{
		struct FAdoptReference
		{
		};

		// A reference to a task of any result type. An empty handle counts as completed.
		class FTaskHandle
		{
		public:
			FTaskHandle() = default;

			explicit FTaskHandle(FTaskBase* InTask)
				: Pimpl(InTask)
			{
			}

			// Takes over a reference the caller already holds.
			FTaskHandle(FTaskBase* InTask, FAdoptReference)
				: Pimpl(InTask, /*bAddRef*/ false)
			{
			}

			bool IsValid() const
			{
				return Pimpl.IsValid();
			}

			bool IsCompleted() const
			{
				return !Pimpl.IsValid() || Pimpl->IsCompleted();
			}

			// Blocks until completed; runs the task on this thread when no worker has started it.
			bool Wait() const
			{
				if (Pimpl.IsValid() && !Pimpl->IsCompleted())
				{
					Pimpl->Wait();
				}
				return true;
			}

			// Waits at most TimeoutSeconds; true when the task completed.
			bool Wait(double TimeoutSeconds) const
			{
				return !Pimpl.IsValid() || Pimpl->Wait(TimeoutSeconds);
			}

			void Reset()
			{
				Pimpl = nullptr;
			}

			FTaskBase* GetTaskBase() const
			{
				return Pimpl.GetReference();
			}

			friend bool operator==(const FTaskHandle& A, const FTaskHandle& B)
			{
				return A.Pimpl.GetReference() == B.Pimpl.GetReference();
			}

		protected:
			TRefCountPtr<FTaskBase> Pimpl;
		};

		template <typename CollectionType>
		void AddPrerequisites(FTaskBase& Task, const CollectionType& Prerequisites)
		{
			for (const FTaskHandle& Prerequisite : Prerequisites)
			{
				if (FTaskBase* PrerequisiteBase = Prerequisite.GetTaskBase())
				{
					Task.AddPrerequisite(*PrerequisiteBase);
				}
			}
		}
	}

	// A task of the task system; GetResult waits and gives the body's return value.
	template <typename ResultType>
	class TTask : public Private::FTaskHandle
	{
	public:
		TTask() = default;

		explicit TTask(Private::TTaskWithResult<ResultType>* InTask)
			: FTaskHandle(InTask)
		{
		}

		TTask(Private::TTaskWithResult<ResultType>* InTask, Private::FAdoptReference)
			: FTaskHandle(InTask, Private::FAdoptReference())
		{
		}

		ResultType& GetResult() const
		{
			checkf(IsValid(), TEXT("GetResult of an empty task"));
			Wait();
			return static_cast<Private::TTaskWithResult<ResultType>*>(Pimpl.GetReference())->GetResult();
		}
	};

	template <>
	class TTask<void> : public Private::FTaskHandle
	{
	public:
		TTask() = default;

		explicit TTask(Private::FTaskBase* InTask)
			: FTaskHandle(InTask)
		{
		}

		TTask(Private::FTaskBase* InTask, Private::FAdoptReference)
			: FTaskHandle(InTask, Private::FAdoptReference())
		{
		}
	};

	using FTask = TTask<void>;

	// Launches the body on the scheduler at the given priority.
	template <typename TaskBodyType>
	TTask<std::invoke_result_t<std::decay_t<TaskBodyType>&>> Launch(const TCHAR* DebugName, TaskBodyType&& TaskBody,
		ETaskPriority Priority = ETaskPriority::Normal)
	{
		using ResultType = std::invoke_result_t<std::decay_t<TaskBodyType>&>;
		using FExecutable = Private::TExecutableTask<ResultType, std::decay_t<TaskBodyType>>;
		FExecutable* Task = new FExecutable(DebugName, Priority, std::decay_t<TaskBodyType>(Forward<TaskBodyType>(TaskBody)));
		// Nobody else can see the task yet: its references and launch need no atomic steps.
		Task->LaunchUnshared();
		return TTask<ResultType>(Task, Private::FAdoptReference());
	}

	// Launches the body once every prerequisite has completed.
	template <typename TaskBodyType, typename PrerequisitesCollectionType>
		requires(!std::is_same_v<std::decay_t<PrerequisitesCollectionType>, ETaskPriority>)
	TTask<std::invoke_result_t<std::decay_t<TaskBodyType>&>> Launch(const TCHAR* DebugName, TaskBodyType&& TaskBody,
		PrerequisitesCollectionType&& Prerequisites, ETaskPriority Priority = ETaskPriority::Normal)
	{
		using ResultType = std::invoke_result_t<std::decay_t<TaskBodyType>&>;
		using FExecutable = Private::TExecutableTask<ResultType, std::decay_t<TaskBodyType>>;
		FExecutable* Task = new FExecutable(DebugName, Priority, std::decay_t<TaskBodyType>(Forward<TaskBodyType>(TaskBody)));
		TTask<ResultType> Handle(Task);
		Private::AddPrerequisites(*Task, Prerequisites);
		Task->TryLaunch();
		return Handle;
	}

	// Groups tasks of any result types as the prerequisites of a launch.
	template <typename... TaskTypes>
	std::array<Private::FTaskHandle, sizeof...(TaskTypes)> Prerequisites(const TaskTypes&... Tasks)
	{
		return {static_cast<const Private::FTaskHandle&>(Tasks)...};
	}

	// Waits for every task of the collection. First runs here every task of it that no worker
	// has started, then waits for the rest: a task held up on a busy or preempted worker does not
	// keep the caller from the others meanwhile.
	template <typename TaskCollectionType>
	void Wait(const TaskCollectionType& Tasks)
	{
		// Newest first: idle workers take the oldest queued tasks, so the caller works from the
		// other end and rarely reaches for a task a worker is taking at the same moment. Most
		// tasks of a collection have completed by then: those take a load each, no call.
		const auto RunHere = [](const Private::FTaskHandle& Task)
		{
			Private::FTaskBase* const TaskBase = Task.GetTaskBase();
			if (TaskBase && !TaskBase->IsCompleted())
			{
				TaskBase->TryRetractWithPrerequisites();
			}
		};
		if constexpr (requires { std::rbegin(Tasks); std::rend(Tasks); })
		{
			for (auto It = std::rbegin(Tasks); It != std::rend(Tasks); ++It)
			{
				RunHere(*It);
			}
		}
		else
		{
			for (const Private::FTaskHandle& Task : Tasks)
			{
				RunHere(Task);
			}
		}
		for (const Private::FTaskHandle& Task : Tasks)
		{
			Task.Wait();
		}
	}

	// A task without a body: it completes when triggered and its prerequisites have completed.
	// Other tasks use it as a prerequisite to wait for something that is not a task.
	class FTaskEvent : public Private::FTaskHandle
	{
	public:
		explicit FTaskEvent(const TCHAR* DebugName)
			: FTaskHandle(new Private::FTaskEventBase(DebugName))
		{
		}

		template <typename PrerequisitesCollectionType>
		void AddPrerequisites(const PrerequisitesCollectionType& Prerequisites)
		{
			Private::AddPrerequisites(*Pimpl, Prerequisites);
		}

		void AddPrerequisites(const Private::FTaskHandle& Prerequisite)
		{
			if (Prerequisite.IsValid())
			{
				Pimpl->AddPrerequisite(*Prerequisite.GetTaskBase());
			}
		}

		// Releases the event; later calls do nothing.
		void Trigger()
		{
			static_cast<Private::FTaskEventBase*>(Pimpl.GetReference())->Trigger();
		}
	};
}
