#include "Tasks/VoxelParallelFor.h"

#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "HAL/PlatformTime.h"
#include "Misc/App.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Utilities/VoxelThreadUtilities.h"

#include <immintrin.h>
#include <new>
#include <utility>

namespace
{
	int32 GetParallelForThreadBudget()
	{
		if (IsVoxelNoAsync())
		{
			return 1;
		}
		int32 NumThreads = FApp::ShouldUseThreadingForPerformance() ? FVoxelUtilities::GetNumWorkerThreads() : 0;
		if (!LowLevelTasks::FScheduler::Get().IsWorkerThread())
		{
			// The calling thread works too.
			++NumThreads;
		}
		const int32 NumProcessors = FPlatformMisc::NumberOfCoresIncludingHyperthreads();
		return FMath::Max(1, FMath::Min(NumThreads, NumProcessors));
	}

	bool IsInNamedEngineThread()
	{
		return FTaskTagScope::IsCurrentTag(ETaskTag::EGameThread) ||
			FTaskTagScope::IsCurrentTag(ETaskTag::ERenderingThread) ||
			FTaskTagScope::IsCurrentTag(ETaskTag::ERhiThread) ||
			IsInGameThread() ||
			IsInRenderingThread();
	}

	ETaskTag GetParallelTag()
	{
		if (IsInGameThread() || FTaskTagScope::IsCurrentTag(ETaskTag::EGameThread))
		{
			return ETaskTag::EParallelGameThread;
		}
		if (IsInRenderingThread() || FTaskTagScope::IsCurrentTag(ETaskTag::ERenderingThread))
		{
			return ETaskTag::EParallelRenderingThread;
		}
		return ETaskTag::EParallelRhiThread;
	}

	constexpr size_t CacheLineSize = 64;

	// How long a task that ran a chunk stays, at most, for the loop's other chunks to end (see
	// FRangeLoopState::StayUntilDone), and for how much of it the stay pauses rather than yields.
	constexpr uint64 MaxStayNanoseconds = 1000000;
	constexpr uint64 PausingStayNanoseconds = 20000;

	// Every claim writes the claim counter and every finished chunk the done counter: each has a
	// cache line of its own, so that neither takes from the threads running chunks the line they
	// read the loop's sizes and body from.
	struct FRangeLoopState
	{
		int64 ChunkSize = 0;
		int64 NumChunks = 0;
		int64 Num = 0;
		// The caller's, which outlives every call of it: a chunk is only run once claimed, and the
		// caller returns only once every claimed chunk is done.
		const TFunctionRef<void(int64, int64)>* Body = nullptr;
		ETaskTag Tag = ETaskTag::ENone;
		bool bHasTag = false;
		alignas(CacheLineSize) std::atomic<int32> ClaimCounter{0};
		alignas(CacheLineSize) std::atomic<int32> DoneCounter{0};

		// A chunk task that ran a chunk, once every chunk is claimed, stays until the loop's last
		// chunk has ended, for at most as long as its own chunk took (and MaxStayNanoseconds): a
		// worker whose chunk ended before the others otherwise went to sleep after its spin, and a
		// loop that followed this one (loops run back to back) found it asleep and waited a wake-up
		// for it, with every other worker that had gone to sleep the same way: the caller's wake
		// calls, then the latency of a sleeping processor, before their first chunks. Staying, the
		// worker is still looking for work when that loop comes. While chunks are left to claim it
		// returns at once, to take another of the loop's tasks. A loop whose chunks end apart by more
		// than the bound costs the wake-up as before, and the worker's CPU time for the stay.
		void StayUntilDone(uint64 ChunkNanoseconds) const
		{
			if (ClaimCounter.load(std::memory_order_relaxed) < NumChunks)
			{
				return;
			}
			const uint64 Start = FPlatformTime::Cycles64();
			const uint64 MaxStay = FMath::Min(ChunkNanoseconds, MaxStayNanoseconds);
			while (DoneCounter.load(std::memory_order_relaxed) != NumChunks)
			{
				const uint64 Stayed = FPlatformTime::Cycles64() - Start;
				if (Stayed >= MaxStay)
				{
					return;
				}
				if (Stayed < PausingStayNanoseconds)
				{
					for (int32 Pause = 0; Pause < 16; ++Pause)
					{
						_mm_pause();
					}
				}
				else
				{
					// A loaded machine may hold back the thread that runs the last chunk: it gets
					// the core first.
					FPlatformProcess::Yield();
				}
			}
		}

		// Claims one chunk and runs it; false when every chunk was claimed.
		bool RunOneChunk()
		{
			const int64 Index = ClaimCounter.fetch_add(1);
			if (Index >= NumChunks)
			{
				return false;
			}
			const int64 Start = Index * ChunkSize;
			const int64 End = FMath::Min(Start + ChunkSize, Num);
			(*Body)(Start, End);
			DoneCounter.fetch_add(1, std::memory_order_release);
			return true;
		}
	};

	// The worker that runs a task writes its state as it starts and ends it: one line per task.
	struct alignas(CacheLineSize) FChunkTask
	{
		LowLevelTasks::FTask Task;
	};

	// The loop's state and its tasks, in one block shared by the calling thread and the tasks
	// through a count, so that the caller can return as soon as every chunk is done: a task that
	// a worker starts late finds every chunk claimed and touches nothing but this block, which the
	// last of them frees. Each thread keeps its last few blocks (see FRangeLoopCache) and runs its
	// next loop in one that no task holds any more, so that a loop allocates nothing in the common
	// case: a block made on one thread and freed on another went through the system allocator's
	// lock on both threads, which every loop's caller then waited for.
	struct alignas(CacheLineSize) FSharedRangeLoop
	{
		FRangeLoopState State;
		const int64 Capacity;
		alignas(CacheLineSize) std::atomic<int64> RefCount{1};

		static FSharedRangeLoop* Create(int64 Capacity)
		{
			void* const Block = ::operator new(sizeof(FSharedRangeLoop) + size_t(Capacity) * sizeof(FChunkTask), std::align_val_t(CacheLineSize));
			FSharedRangeLoop* const Loop = ::new (Block) FSharedRangeLoop(Capacity);
			for (int64 Index = 0; Index < Capacity; ++Index)
			{
				::new (&Loop->GetTasks()[Index]) FChunkTask();
			}
			return Loop;
		}

		FChunkTask* GetTasks()
		{
			return reinterpret_cast<FChunkTask*>(this + 1);
		}

		// True when nothing but the caller's reference is left: every task of its last loop has
		// completed and its runnable was released. Only the owning thread asks.
		bool IsFree() const
		{
			return RefCount.load(std::memory_order_acquire) == 1;
		}

		void Release()
		{
			if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
			{
				for (int64 Index = 0; Index < Capacity; ++Index)
				{
					GetTasks()[Index].~FChunkTask();
				}
				this->~FSharedRangeLoop();
				::operator delete(this, std::align_val_t(CacheLineSize));
			}
		}

	private:
		explicit FSharedRangeLoop(int64 InCapacity)
			: Capacity(InCapacity)
		{
		}
	};
	static_assert(sizeof(FSharedRangeLoop) % alignof(FChunkTask) == 0, "the tasks follow the loop's state");

	// One task's reference, released with the task's runnable (after the task has completed).
	struct FSharedRangeLoopRef
	{
		FSharedRangeLoop* Loop;

		explicit FSharedRangeLoopRef(FSharedRangeLoop* InLoop)
			: Loop(InLoop)
		{
		}
		FSharedRangeLoopRef(FSharedRangeLoopRef&& Other)
			: Loop(Other.Loop)
		{
			Other.Loop = nullptr;
		}
		FSharedRangeLoopRef(const FSharedRangeLoopRef&) = delete;
		FSharedRangeLoopRef& operator=(const FSharedRangeLoopRef&) = delete;
		~FSharedRangeLoopRef()
		{
			if (Loop)
			{
				Loop->Release();
			}
		}
	};

	// The calling thread's last few loop blocks. The tasks of a loop still hold its block for a
	// moment after the loop returned (a worker releases its reference after the task completed),
	// so a loop right after another takes the first of them that is free. A loop takes its block
	// out while it runs, so that a loop nested in one of its chunks on the same thread takes another.
	struct FRangeLoopCache
	{
		static constexpr int32 NumSlots = 8;
		FSharedRangeLoop* Loops[NumSlots] = {};
		int32 NextDropped = 0;

		~FRangeLoopCache()
		{
			for (FSharedRangeLoop* Loop : Loops)
			{
				if (Loop)
				{
					Loop->Release();
				}
			}
		}

		FSharedRangeLoop* Take(int64 Capacity)
		{
			for (FSharedRangeLoop*& Loop : Loops)
			{
				if (Loop && Loop->Capacity >= Capacity && Loop->IsFree())
				{
					return std::exchange(Loop, nullptr);
				}
			}
			return FSharedRangeLoop::Create(Capacity);
		}

		void GiveBack(FSharedRangeLoop* Used)
		{
			for (FSharedRangeLoop*& Loop : Loops)
			{
				if (!Loop)
				{
					Loop = Used;
					return;
				}
			}
			// Every slot holds a block that was busy (or too small) when last looked at: one of
			// them is left to its tasks, which free it.
			Loops[NextDropped]->Release();
			Loops[NextDropped] = Used;
			NextDropped = (NextDropped + 1) % NumSlots;
		}
	};
	thread_local FRangeLoopCache GRangeLoopCache;

	LowLevelTasks::ETaskPriority GetGroupTaskPriority()
	{
		return IsInGameThread() ? LowLevelTasks::ETaskPriority::High : LowLevelTasks::ETaskPriority::BackgroundLow;
	}
}

void Dized::ParallelFor(int64 Num, TFunctionRef<void(int64 Start, int64 End)> Body)
{
	if (Num <= 0)
	{
		ensureMsgf(Num == 0, TEXT("Dized::ParallelFor: negative count %lld, nothing runs"), static_cast<long long>(Num));
		return;
	}

	const int64 Budget = GetParallelForThreadBudget();
	const int64 NumTasks = FMath::Min<int64>(Budget, Num);
	if (NumTasks <= 1)
	{
		Body(0, Num);
		return;
	}

	// Sized for the whole budget, so that the block serves this thread's larger loops too.
	FSharedRangeLoop* const Loop = GRangeLoopCache.Take(Budget - 1);
	FRangeLoopState& State = Loop->State;
	State.Num = Num;
	State.ChunkSize = (Num + NumTasks - 1) / NumTasks;
	State.NumChunks = (Num + State.ChunkSize - 1) / State.ChunkSize;
	State.Body = &Body;
	State.bHasTag = false;
	State.ClaimCounter.store(0, std::memory_order_relaxed);
	State.DoneCounter.store(0, std::memory_order_relaxed);

	LowLevelTasks::ETaskPriority Priority = LowLevelTasks::ETaskPriority::BackgroundNormal;
	if (IsInNamedEngineThread())
	{
		State.Tag = GetParallelTag();
		State.bHasTag = true;
		Priority = LowLevelTasks::ETaskPriority::High;
	}

	const int64 NumLaunched = State.NumChunks - 1;
	FChunkTask* const Tasks = Loop->GetTasks();
	// One reference per task besides the caller's. Nothing else holds the block (it is free or
	// new), so a plain store is enough; the launches publish it with the state.
	Loop->RefCount.store(NumLaunched + 1, std::memory_order_relaxed);
	LowLevelTasks::FScheduler& Scheduler = LowLevelTasks::FScheduler::Get();
	for (int64 Index = 0; Index < NumLaunched; ++Index)
	{
		Tasks[Index].Task.Init(TEXT("Dized.ParallelFor"), Priority, [Ref = FSharedRangeLoopRef(Loop)]
		{
			FRangeLoopState& TaskState = Ref.Loop->State;
			const uint64 Start = FPlatformTime::Cycles64();
			bool bRan;
			if (TaskState.bHasTag)
			{
				FTaskTagScope TagScope(TaskState.Tag);
				bRan = TaskState.RunOneChunk();
			}
			else
			{
				bRan = TaskState.RunOneChunk();
			}
			if (bRan)
			{
				TaskState.StayUntilDone(FPlatformTime::Cycles64() - Start);
			}
		});
		// No other thread can reach the task before it is queued, and nobody cancels it.
		Scheduler.LaunchUnshared(Tasks[Index].Task);
	}
	// Every task claims a chunk unless the loop is done by the time a worker starts it.
	Scheduler.WakeWorkersForQueuedTasks();

	while (State.RunOneChunk())
	{
	}

	// Every chunk is claimed. The tasks no worker has started yet are left queued, not cancelled:
	// each finds nothing to claim and only releases its reference, on a worker, while a cancel
	// here would cost the caller a look at every task, a miss on each line a worker took, before
	// it could return.
	Dized::WaitUntil([&]
	{
		return State.DoneCounter.load(std::memory_order_acquire) == State.NumChunks;
	});
	GRangeLoopCache.GiveBack(Loop);
}

///////////////////////////////////////////////////////////////////////////////

FVoxelParallelTaskGroup::FVoxelParallelTaskGroup()
{
	Head = new FNode();
	Tail.store(Head);
}

FVoxelParallelTaskGroup::~FVoxelParallelTaskGroup()
{
	Wait();
	delete Head;
}

void FVoxelParallelTaskGroup::AddTask(TUniqueFunction<void()> Function)
{
	if (IsVoxelNoAsync())
	{
		Function();
		return;
	}
	FNode* Node = new FNode();
	Node->Task = UE::Tasks::Launch(TEXT("Dized Parallel Task"), MoveTemp(Function), GetGroupTaskPriority());
	FNode* PreviousTail = Tail.exchange(Node, std::memory_order_acq_rel);
	PreviousTail->Next.store(Node, std::memory_order_release);
}

void FVoxelParallelTaskGroup::Wait()
{
	// Every producer has returned from AddTask, so every link is in place.
	FNode* Node = Head->Next.load(std::memory_order_acquire);
	while (Node)
	{
		Node->Task.Wait();
		Node->Task = UE::Tasks::FTask();
		FNode* Next = Node->Next.load(std::memory_order_acquire);
		delete Node;
		Node = Next;
	}
	Head->Next.store(nullptr);
	Tail.store(Head);
}

///////////////////////////////////////////////////////////////////////////////

void Voxel::Private::ParallelForPoints(const FIntVector& Min, const FIntVector& Max, TFunctionRef<void(const FIntVector&)> Body)
{
	FVoxelParallelTaskGroup Group;
	for (int32 Z = Min.Z; Z < Max.Z; ++Z)
	{
		for (int32 Y = Min.Y; Y < Max.Y; ++Y)
		{
			for (int32 X = Min.X; X < Max.X; ++X)
			{
				Group.AddTask([Body, Point = FIntVector(X, Y, Z)]
				{
					Body(Point);
				});
			}
		}
	}
	Group.Wait();
}

void Voxel::Private::ParallelForPoints(const FIntPoint& Min, const FIntPoint& Max, TFunctionRef<void(const FIntPoint&)> Body)
{
	FVoxelParallelTaskGroup Group;
	for (int32 Y = Min.Y; Y < Max.Y; ++Y)
	{
		for (int32 X = Min.X; X < Max.X; ++X)
		{
			Group.AddTask([Body, Point = FIntPoint(X, Y)]
			{
				Body(Point);
			});
		}
	}
	Group.Wait();
}
