#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Templates/Function.h"
#include "Templates/UnrealTemplate.h"

#include <atomic>
#include <type_traits>

namespace LowLevelTasks
{
	/**
	 * Foreground workers serve High and Normal, background workers the three background
	 * priorities; within a pool higher priorities are served first. A thread that waits for a task
	 * may run it whatever its priority.
	 */
	enum class ETaskPriority : int8
	{
		High,
		Normal,
		BackgroundHigh,
		BackgroundNormal,
		BackgroundLow,
		Count,
		Default = Normal,
		ForegroundCount = BackgroundHigh,
		Inherit,
	};

	inline bool IsBackgroundPriority(ETaskPriority Priority)
	{
		return Priority >= ETaskPriority::BackgroundHigh && Priority < ETaskPriority::Count;
	}

	const TCHAR* ToString(ETaskPriority Priority);

	/** Parses a priority name as ToString writes it; false (Out unchanged) for anything else. */
	bool ToTaskPriority(const TCHAR* PriorityStr, ETaskPriority& OutPriority);

	enum class ETaskState : uint8
	{
		Ready,     // initialised, not launched
		Scheduled, // in a queue, no thread has taken it
		Running,
		Completed,
		Canceled,
	};

	/**
	 * A unit of work for the scheduler. The caller owns the task and keeps it alive until it has
	 * completed (or was cancelled): the scheduler refers to it while it is queued or running, and
	 * never after its runnable returned. A completed task may be initialised and launched again.
	 */
	class FTask
	{
		friend class FScheduler;

	public:
		FTask() = default;
		FTask(const FTask&) = delete;
		FTask& operator=(const FTask&) = delete;

		~FTask()
		{
			checkf(!IsLaunchedAndPending(), TEXT("Task \"%s\" destroyed while queued or running"), GetDebugName());
		}

		template <typename RunnableType>
			requires std::is_invocable_v<std::decay_t<RunnableType>&>
		void Init(const TCHAR* InDebugName, ETaskPriority InPriority, RunnableType&& InRunnable)
		{
			checkf(!IsLaunchedAndPending(), TEXT("Task \"%s\" initialised again while queued or running"), GetDebugName());
			checkf(InPriority < ETaskPriority::Count, TEXT("Task \"%s\": a task needs a concrete priority"), InDebugName ? InDebugName : TEXT(""));
			DebugName = InDebugName;
			Priority = InPriority;
			Runnable = TUniqueFunction<void()>(Forward<RunnableType>(InRunnable));
			State.store(ETaskState::Ready, std::memory_order_release);
		}

		template <typename RunnableType>
			requires std::is_invocable_v<std::decay_t<RunnableType>&>
		void Init(const TCHAR* InDebugName, RunnableType&& InRunnable)
		{
			Init(InDebugName, ETaskPriority::Default, Forward<RunnableType>(InRunnable));
		}

		/** True once the runnable has returned, or the task was cancelled; also for a task never initialised. */
		bool IsCompleted() const
		{
			const ETaskState Current = State.load(std::memory_order_acquire);
			return Current == ETaskState::Completed || Current == ETaskState::Canceled;
		}

		/** Initialised and not launched yet. */
		bool IsReady() const
		{
			return State.load(std::memory_order_acquire) == ETaskState::Ready;
		}

		bool WasCanceled() const
		{
			return State.load(std::memory_order_acquire) == ETaskState::Canceled;
		}

		/**
		 * Cancels a task that no thread has started: its runnable is destroyed without running.
		 * False when it is running or already done.
		 */
		bool TryCancel();

		const TCHAR* GetDebugName() const
		{
			return DebugName ? DebugName : TEXT("");
		}

		ETaskPriority GetPriority() const
		{
			return Priority;
		}

	private:
		bool IsLaunchedAndPending() const
		{
			const ETaskState Current = State.load(std::memory_order_acquire);
			return Current == ETaskState::Scheduled || Current == ETaskState::Running;
		}

		TUniqueFunction<void()> Runnable;
		const TCHAR* DebugName = nullptr;
		ETaskPriority Priority = ETaskPriority::Default;
		std::atomic<ETaskState> State{ETaskState::Completed};
	};

	/**
	 * Owns a heap-allocated task from inside its own runnable: captured by the runnable, it deletes
	 * the task when the captures are released, which the scheduler does only after it has let go of
	 * the task. (Deleting the task from the runnable's body instead is an error: it is still running.)
	 */
	template <typename TaskType = FTask>
	class TDeleter
	{
	public:
		explicit TDeleter(TaskType* InTask)
			: Task(InTask)
		{
		}

		TDeleter(TDeleter&& Other)
			: Task(Other.Task)
		{
			Other.Task = nullptr;
		}

		TDeleter(const TDeleter&) = delete;
		TDeleter& operator=(const TDeleter&) = delete;
		TDeleter& operator=(TDeleter&&) = delete;

		~TDeleter()
		{
			delete Task;
		}

		TaskType* operator->() const
		{
			return Task;
		}

	private:
		TaskType* Task;
	};
}
