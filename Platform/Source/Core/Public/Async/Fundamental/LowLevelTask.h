#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"
#include "Templates/Function.h"
#include "Templates/UnrealTemplate.h"

#include <atomic>
#include <cstddef>
#include <new>
#include <type_traits>

namespace LowLevelTasks
{
	// Foreground workers serve High and Normal, background workers the three background
	// priorities; within a pool higher priorities are served first. A thread that waits for a task
	// may run it whatever its priority.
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

	// Parses a priority name as ToString writes it; false (Out unchanged) for anything else.
	bool ToTaskPriority(const TCHAR* PriorityStr, ETaskPriority& OutPriority);

	enum class ETaskState : uint8
	{
		Ready,     // initialised, not launched
		Scheduled, // in a queue, no thread has taken it
		Running,
		Completed,
		Canceled,
	};

	// Whether a callable may be moved to other memory by copying its bytes, the source then
	// counting as gone rather than destroyed: so are trivially copyable callables (a lambda that
	// captures pointers, references and numbers), and a class that says so with a member type
	// FRelocatableByBytes (one whose moved-from state owns nothing and whose members are all
	// moved by their bytes).
	template <typename FunctorType>
	inline constexpr bool IsRelocatableByBytes = std::is_trivially_copyable_v<FunctorType> || requires { typename FunctorType::FRelocatableByBytes; };

	// The callable of a task, stored inside the task when it is small (what a lambda with up to
	// three pointers captures), else on the heap. Move-only; the scheduler relocates it out of the
	// task before running it, so the task may be reused or destroyed as soon as it has completed.
	// Together with its operations' pointer it takes half a cache line, so that a whole task fits
	// in one.
	class FTaskRunnable
	{
	public:
		static constexpr size_t InlineSize = 24;

		FTaskRunnable() = default;
		FTaskRunnable(const FTaskRunnable&) = delete;
		FTaskRunnable& operator=(const FTaskRunnable&) = delete;

		~FTaskRunnable()
		{
			Reset();
		}

		template <typename FunctorType>
		void Set(FunctorType&& Functor)
		{
			using FDecayed = std::decay_t<FunctorType>;
			Reset();
			if constexpr (IsStoredInline<FDecayed>())
			{
				new (Storage) FDecayed(Forward<FunctorType>(Functor));
				Ops = &TInlineOps<FDecayed>::Ops;
			}
			else
			{
				*reinterpret_cast<FDecayed**>(Storage) = new FDecayed(Forward<FunctorType>(Functor));
				Ops = &THeapOps<FDecayed>::Ops;
			}
		}

		// Takes Other's callable; Other is left empty.
		void MoveFrom(FTaskRunnable& Other)
		{
			Reset();
			if (const FOps* const OtherOps = Other.Ops)
			{
				if (OtherOps->Relocate)
				{
					OtherOps->Relocate(Storage, Other.Storage);
				}
				else
				{
					__builtin_memcpy(Storage, Other.Storage, InlineSize);
				}
				Ops = OtherOps;
				Other.Ops = nullptr;
			}
		}

		void Reset()
		{
			if (const FOps* const Current = Ops)
			{
				Ops = nullptr;
				if (Current->Destroy)
				{
					Current->Destroy(Storage);
				}
			}
		}

		explicit operator bool() const
		{
			return Ops != nullptr;
		}

		void operator()()
		{
			Ops->Invoke(Storage);
		}

	private:
		// A run takes the callable out of the task, calls it and destroys it: the steps that a
		// callable does not need are left null, so that such a run makes one indirect call.
		struct FOps
		{
			void (*Invoke)(void* Storage);
			// Null when there is nothing to destroy.
			void (*Destroy)(void* Storage);
			// Move-constructs into Destination and destroys what Source held; null when copying
			// the storage's bytes does that.
			void (*Relocate)(void* Destination, void* Source);
		};

		template <typename FunctorType>
		static constexpr bool IsStoredInline()
		{
			return sizeof(FunctorType) <= InlineSize && alignof(FunctorType) <= alignof(std::max_align_t)
				&& std::is_move_constructible_v<FunctorType>;
		}

		template <typename FunctorType>
		struct TInlineOps
		{
			static void Invoke(void* Storage)
			{
				(*std::launder(reinterpret_cast<FunctorType*>(Storage)))();
			}
			static void Destroy(void* Storage)
			{
				std::launder(reinterpret_cast<FunctorType*>(Storage))->~FunctorType();
			}
			static void Relocate(void* Destination, void* Source)
			{
				FunctorType* SourceFunctor = std::launder(reinterpret_cast<FunctorType*>(Source));
				new (Destination) FunctorType(MoveTemp(*SourceFunctor));
				SourceFunctor->~FunctorType();
			}
			static constexpr FOps Ops{&Invoke, std::is_trivially_destructible_v<FunctorType> ? nullptr : &Destroy,
				IsRelocatableByBytes<FunctorType> ? nullptr : &Relocate};
		};

		template <typename FunctorType>
		struct THeapOps
		{
			static void Invoke(void* Storage)
			{
				(**reinterpret_cast<FunctorType**>(Storage))();
			}
			static void Destroy(void* Storage)
			{
				delete *reinterpret_cast<FunctorType**>(Storage);
			}
			// The pointer moves by its bytes.
			static constexpr FOps Ops{&Invoke, &Destroy, nullptr};
		};

		alignas(std::max_align_t) unsigned char Storage[InlineSize];
		const FOps* Ops = nullptr;
	};

	class FTaskQueue;

	// A unit of work for the scheduler. The caller owns the task and keeps it alive until it has
	// completed (or was cancelled): the scheduler refers to it while it is queued or running, and
	// never after its runnable returned. A completed task may be initialised and launched again.
	// Launching allocates nothing when the runnable fits the task's inline storage.
	class FTask
	{
		friend class FScheduler;
		friend class FTaskQueue;

	public:
		FTask() = default;

		// Names the task before its first Init, for an owner that reports the name before it launches.
		FTask(const TCHAR* InDebugName, ETaskPriority InPriority)
			: DebugName(InDebugName)
			, Priority(InPriority)
		{
		}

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
			Runnable.Set(Forward<RunnableType>(InRunnable));
			State.store(ETaskState::Ready, std::memory_order_release);
		}

		template <typename RunnableType>
			requires std::is_invocable_v<std::decay_t<RunnableType>&>
		void Init(const TCHAR* InDebugName, RunnableType&& InRunnable)
		{
			Init(InDebugName, ETaskPriority::Default, Forward<RunnableType>(InRunnable));
		}

		// Init that keeps the name and priority the task has, so that a thread reading them
		// meanwhile sees no write.
		template <typename RunnableType>
			requires std::is_invocable_v<std::decay_t<RunnableType>&>
		void InitRunnable(RunnableType&& InRunnable)
		{
			checkf(!IsLaunchedAndPending(), TEXT("Task \"%s\" initialised again while queued or running"), GetDebugName());
			checkf(Priority < ETaskPriority::Count, TEXT("Task \"%s\": a task needs a concrete priority"), GetDebugName());
			Runnable.Set(Forward<RunnableType>(InRunnable));
			State.store(ETaskState::Ready, std::memory_order_release);
		}

		// True once the runnable has returned, or the task was cancelled; also for a task never initialised.
		bool IsCompleted() const
		{
			const ETaskState Current = State.load(std::memory_order_acquire);
			return Current == ETaskState::Completed || Current == ETaskState::Canceled;
		}

		// Initialised and not launched yet.
		bool IsReady() const
		{
			return State.load(std::memory_order_acquire) == ETaskState::Ready;
		}

		bool WasCanceled() const
		{
			return State.load(std::memory_order_acquire) == ETaskState::Canceled;
		}

		// Cancels a task that no thread has started: its runnable is destroyed without running.
		// False when it is running or already done.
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

		FTaskRunnable Runnable;
		const TCHAR* DebugName = nullptr;
		// The queue the task was last put into, null once it was retracted or started; whether it
		// is still there is decided by whoever empties its slot in that queue's ring first (see
		// FTaskQueue). Set just before the task enters the ring, at QueuePosition (which only the
		// lock holder changes afterwards).
		std::atomic<FTaskQueue*> Queue{nullptr};
		std::atomic<uint32> QueuePosition{0};
		ETaskPriority Priority = ETaskPriority::Default;
		std::atomic<ETaskState> State{ETaskState::Completed};
	};
	// The launcher writes the whole task and the thread that runs it writes its runnable, queue
	// and state: one line between them, when the owner aligns the task to one.
	static_assert(sizeof(FTask) <= 64);

	// Owns a heap-allocated task from inside its own runnable: captured by the runnable, it deletes
	// the task when the captures are released, which the scheduler does only after it has let go of
	// the task. (Deleting the task from the runnable's body instead is an error: it is still running.)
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
