#pragma once

#include "CoreTypes.h"
#include "Async/Fundamental/Scheduler.h"
#include "Async/Fundamental/LowLevelTask.h"
#include "Templates/RefCounting.h"

#include <atomic>
#include <new>
#include <optional>
#include <thread>
#include <type_traits>
#include <vector>

namespace UE::Tasks
{
	using LowLevelTasks::ETaskPriority;

	namespace Private
	{
		// The memory of tasks and of other short-lived blocks made on one thread and freed on
		// another: blocks in size classes of 64 bytes up to MaxTaskBlockSize, kept per thread in
		// magazines of 64 that threads trade through a shared depot, so that neither the thread
		// that makes them nor the one that frees them goes to the system allocator per block.
		//
		//     void* Block = AllocateTaskBlock(sizeof(FJob));
		//     FJob* Job = ::new (Block) FJob(...);          // any thread may then destroy it:
		//     Job->~FJob();
		//     FreeTaskBlock(Job, sizeof(FJob));
		//
		// Any thread may allocate and free, also while threads exit and during static destruction;
		// what the depot cannot hold (16 MiB per class) goes back to the system allocator.
		inline constexpr size_t MaxTaskBlockSize = 512;

		// Size rounded up to a multiple of 64, aligned as operator new aligns; over MaxTaskBlockSize: plain operator new; throws std::bad_alloc as it does.
		void* AllocateTaskBlock(size_t Size);
		// Frees, on any thread, a block AllocateTaskBlock returned; Size must be the Size it was given (null Block: not allowed).
		void FreeTaskBlock(void* Block, size_t Size);

		// Guards a task's lists of prerequisites and subsequents, which are held for a push, a swap
		// or a copy, and only for tasks that are or have prerequisites. One byte instead of a
		// mutex's forty keeps a task of a short body within two cache lines' worth of bytes.
		class FTaskListLock
		{
		public:
			void lock()
			{
				while (bLocked.exchange(true, std::memory_order_acquire))
				{
					while (bLocked.load(std::memory_order_relaxed))
					{
						// The holder may have been preempted: give it the core.
						std::this_thread::yield();
					}
				}
			}

			void unlock()
			{
				bLocked.store(false, std::memory_order_release);
			}

		private:
			std::atomic<bool> bLocked{false};
		};

		// The shared state of a task of the task system: its prerequisites, its body and the tasks
		// waiting for it. A task is scheduled once every prerequisite has completed; waiting for it
		// runs it on the waiting thread when no worker has started it, after doing the same for its
		// prerequisites, so a wait never depends on a free worker.
		class FTaskBase
		{
		public:
			// bReleaseDeferrable: references to the task may be released a little later on the
			// thread that drops them, which frees it only a little later. Only for tasks whose
			// destruction nobody can observe once they have completed.
			FTaskBase(const TCHAR* InDebugName, ETaskPriority InPriority, bool bReleaseDeferrable = false)
				: StateWord(bReleaseDeferrable ? ReleaseDeferrableFlag : 0)
				, LowLevelTask(InDebugName, InPriority < ETaskPriority::Count ? InPriority : ETaskPriority::Normal)
			{
			}

			virtual ~FTaskBase();
			FTaskBase(const FTaskBase&) = delete;
			FTaskBase& operator=(const FTaskBase&) = delete;

			// Tasks come and go by the hundred thousand a second: their memory is kept by size
			// class, per thread and in a depot that threads hand it through in batches, rather
			// than handed back to the system allocator, which would return it to the system
			// after each burst and fault it in again.
			static void* operator new(size_t Size);
			static void operator delete(void* Pointer, size_t Size);
			// A body or result aligned beyond what operator new gives: the aligned operator new.
			// (Blocks are not aligned to a line: an aligned allocation per block, whenever a
			// thread's cache of blocks runs dry, cost a million queued game-thread functions
			// half as much again as the plain one.)
			static void* operator new(size_t Size, std::align_val_t Alignment);
			static void operator delete(void* Pointer, size_t Size, std::align_val_t Alignment);

			// Intrusive references, counted in the same word as the task's state (see StateWord).
			uint32 AddRef() const
			{
				return uint32((StateWord.fetch_add(1, std::memory_order_relaxed) & RefCountMask) + 1);
			}

			// Drops a reference; the last one frees the task. A task that allows it (see the
			// constructor) may have the reference, the last one too, released a little later on
			// this thread instead, so the count returned is what remains as far as this thread
			// can tell.
			uint32 Release() const;

			uint32 GetRefCount() const
			{
				return uint32(StateWord.load(std::memory_order_relaxed) & RefCountMask);
			}

			bool IsCompleted() const
			{
				return (StateWord.load(std::memory_order_acquire) & CompletedFlag) != 0;
			}

			const TCHAR* GetDebugName() const
			{
				return LowLevelTask.GetDebugName();
			}

			ETaskPriority GetPriority() const
			{
				return LowLevelTask.GetPriority();
			}

			// Only before TryLaunch.
			void AddPrerequisite(FTaskBase& Prerequisite);

			// Schedules the task once its prerequisites have completed. Call once.
			void TryLaunch();

			// TryLaunch for a task just made, without prerequisites, that no other thread can see
			// yet and that nobody references: gives it one reference, which the caller adopts.
			// Sets its state with plain stores, which the scheduler's launch publishes.
			void LaunchUnshared()
			{
				const uint64 Current = StateWord.load(std::memory_order_relaxed);
				checkf((Current & ~ReleaseDeferrableFlag) == 0 && NumPendingPrerequisites.load(std::memory_order_relaxed) == 1,
					TEXT("Task \"%s\": launched as unshared while referenced or with prerequisites"), GetDebugName());
				NumPendingPrerequisites.store(0, std::memory_order_relaxed);
				// The caller's reference and the scheduler's.
				StateWord.store(Current | LaunchedFlag | 2, std::memory_order_relaxed);
				LaunchOnScheduler();
			}

			// Blocks until the task has completed, running it (and its prerequisites) here when it can.
			void Wait();

			// Waits at most TimeoutSeconds; true when the task completed.
			bool Wait(double TimeoutSeconds);

			// Without blocking, runs on this thread whatever of the task and its prerequisites no
			// thread has started yet; true when the task has completed.
			bool TryRetractWithPrerequisites();

		protected:
			// Runs the body; Complete follows.
			virtual void ExecuteBody() = 0;

			// Puts the task where it will run once it is ready; by default on the scheduler.
			virtual void Schedule();

			// Runs the task here if nobody has started it; true when it has run.
			virtual bool TryRetractAndExecute();

			// Runs the body and completes the task, on a thread that holds a reference to it.
			void Execute();

			// What a scheduler wait on this task is keyed on: its launch and completion wake it.
			const void* GetWakeKey() const
			{
				return &LowLevelTask;
			}

		private:
			// The low-level task's runnable: holds the reference the scheduler runs the task with,
			// and when that was the last one, frees the task once the scheduler has let go of it.
			class FSchedulerReference;

			// The word holds the reference count in its low half and the flags above it, so that
			// completing a task and dropping the scheduler's reference to it is one atomic step.
			static constexpr uint64 RefCountMask = 0xffffffffull;
			static constexpr uint64 LaunchedFlag = 1ull << 32;
			static constexpr uint64 CompletedFlag = 1ull << 33;
			// Set once a subsequent was added; until then completing takes no lock.
			static constexpr uint64 HasSubsequentsFlag = 1ull << 34;
			// Set from the start when references may be released later (see the constructor).
			static constexpr uint64 ReleaseDeferrableFlag = 1ull << 35;
			// Set with the completion when a worker ran the task, whose lines it then holds: the
			// last release of such a task is deferred too (see Release), that of a task run by the
			// thread that releases it is not.
			static constexpr uint64 RanOnWorkerFlag = 1ull << 36;

			friend struct FDeferredReleases;
			// Release's step on the shared count, for a reference others may also hold.
			uint32 ReleaseShared() const;

			// Queues the low-level task; the caller has given the scheduler its reference.
			void LaunchOnScheduler();
			void ReleasePrerequisites();
			// For a task run by the scheduler: completes it and drops the scheduler's reference;
			// true when that was the last one.
			bool ExecuteAndRelease();
			void MarkCompletedAndReleaseSubsequents();
			bool AddSubsequent(FTaskBase& Subsequent);
			void OnPrerequisiteCompleted();

			// The lists of a task that has prerequisites or subsequents, made for the first of
			// either: most tasks have neither, and a pointer keeps them off the task's lines.
			struct FLinks
			{
				std::vector<TRefCountPtr<FTaskBase>> Prerequisites;
				std::vector<TRefCountPtr<FTaskBase>> Subsequents;
			};

			// Under ListLock: the lists, made when missing.
			FLinks& GetLinks();

			mutable std::atomic<uint64> StateWord{0};
			// Guards Links and its lists.
			FTaskListLock ListLock;
			// Set (before the launch, by the launching thread) once a prerequisite was added, so
			// that running the task looks for prerequisites to release only then.
			bool bHasPrerequisites = false;
			// One extra count holds the task back until TryLaunch.
			std::atomic<int32> NumPendingPrerequisites{1};
			FLinks* Links = nullptr;
			// Holds the task's name and priority from the start, for both layers.
			LowLevelTasks::FTask LowLevelTask;
		};
		// A task of an empty or small body takes a block of 128 bytes, two cache lines' worth.
		static_assert(sizeof(FTaskBase) <= 96);

		// The part of a task that holds its result.
		template <typename ResultType>
		class TTaskWithResult : public FTaskBase
		{
		public:
			using FTaskBase::FTaskBase;

			ResultType& GetResult()
			{
				return *Result;
			}

		protected:
			std::optional<ResultType> Result;
		};

		// A task whose body is a callable.
		template <typename ResultType, typename BodyType>
		class TExecutableTask final : public TTaskWithResult<ResultType>
		{
		public:
			// The body is gone by the completion; a result whose destructor does nothing leaves
			// nothing to tell when the task's memory goes. (A thread keeps up to a few hundred
			// releases back: only tasks of a task block's size, so that it keeps little memory.)
			TExecutableTask(const TCHAR* InDebugName, ETaskPriority InPriority, BodyType&& InBody)
				: TTaskWithResult<ResultType>(InDebugName, InPriority,
					std::is_trivially_destructible_v<ResultType> && sizeof(TExecutableTask) <= MaxTaskBlockSize)
				, Body(MoveTemp(InBody))
			{
			}

		protected:
			void ExecuteBody() override
			{
				this->Result.emplace((*Body)());
				// Captures are released before the task completes, so nothing they own outlives the wait.
				Body.reset();
			}

		private:
			std::optional<BodyType> Body;
		};

		template <typename BodyType>
		class TExecutableTask<void, BodyType> final : public FTaskBase
		{
		public:
			// The body is gone by the completion: nothing is left to tell when the memory goes
			// (and only tasks of a task block's size, as above).
			TExecutableTask(const TCHAR* InDebugName, ETaskPriority InPriority, BodyType&& InBody)
				: FTaskBase(InDebugName, InPriority, /*bReleaseDeferrable*/ sizeof(TExecutableTask) <= MaxTaskBlockSize)
				, Body(MoveTemp(InBody))
			{
			}

		protected:
			void ExecuteBody() override
			{
				(*Body)();
				Body.reset();
			}

		private:
			std::optional<BodyType> Body;
		};

		// A task without a body that is released by Trigger.
		class FTaskEventBase final : public FTaskBase
		{
		public:
			explicit FTaskEventBase(const TCHAR* InDebugName);

			void Trigger();

		protected:
			void ExecuteBody() override
			{
			}

			void Schedule() override;

			bool TryRetractAndExecute() override
			{
				return false;
			}

		private:
			std::atomic<bool> bTriggered{false};
		};
	}
}
