#include "VoxelMinimal/VoxelParallelFor.h"

#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformProcess.h"
#include "Misc/App.h"
#include "VoxelMinimal/VoxelCoreGlobals.h"
#include "VoxelMinimal/Utilities/VoxelThreadUtilities.h"

#include <memory>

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

	// Every claim writes the claim counter and every finished chunk the done counter: each has a
	// cache line of its own, so that neither takes from the threads running chunks the line they
	// read the loop's sizes and body from.
	struct FRangeLoopState
	{
		int64 ChunkSize = 0;
		int64 NumChunks = 0;
		int64 Num = 0;
		TFunctionRef<void(int64, int64)> Body;
		ETaskTag Tag = ETaskTag::ENone;
		bool bHasTag = false;
		alignas(CacheLineSize) std::atomic<int32> ClaimCounter{0};
		alignas(CacheLineSize) std::atomic<int32> DoneCounter{0};

		FRangeLoopState(TFunctionRef<void(int64, int64)> InBody)
			: Body(InBody)
		{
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
			Body(Start, End);
			DoneCounter.fetch_add(1, std::memory_order_release);
			return true;
		}
	};

	// The worker that runs a task writes its state as it starts and ends it: one line per task.
	struct alignas(CacheLineSize) FChunkTask
	{
		LowLevelTasks::FTask Task;
	};

	// The loop's state when tasks are launched, shared by the caller and the tasks through a
	// count, so that the caller can return as soon as every chunk is done: a task that a worker
	// starts late finds every chunk claimed and touches nothing but this block, which the last
	// of them frees.
	struct FSharedRangeLoop
	{
		FRangeLoopState State;
		std::unique_ptr<FChunkTask[]> Tasks;
		alignas(CacheLineSize) std::atomic<int64> RefCount{0};

		explicit FSharedRangeLoop(TFunctionRef<void(int64, int64)> InBody)
			: State(InBody)
		{
		}

		void Release()
		{
			if (RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
			{
				delete this;
			}
		}
	};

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

	const int64 NumTasks = FMath::Min<int64>(GetParallelForThreadBudget(), Num);
	if (NumTasks <= 1)
	{
		Body(0, Num);
		return;
	}

	FSharedRangeLoop* const Loop = new FSharedRangeLoop(Body);
	FRangeLoopState& State = Loop->State;
	State.Num = Num;
	State.ChunkSize = (Num + NumTasks - 1) / NumTasks;
	State.NumChunks = (Num + State.ChunkSize - 1) / State.ChunkSize;

	LowLevelTasks::ETaskPriority Priority = LowLevelTasks::ETaskPriority::BackgroundNormal;
	if (IsInNamedEngineThread())
	{
		State.Tag = GetParallelTag();
		State.bHasTag = true;
		Priority = LowLevelTasks::ETaskPriority::High;
	}

	const int64 NumLaunched = State.NumChunks - 1;
	Loop->Tasks.reset(new FChunkTask[NumLaunched]);
	// One reference per task, and the caller's.
	Loop->RefCount.store(NumLaunched + 1, std::memory_order_relaxed);
	for (int64 Index = 0; Index < NumLaunched; ++Index)
	{
		Loop->Tasks[Index].Task.Init(TEXT("Dized.ParallelFor"), Priority, [Ref = FSharedRangeLoopRef(Loop)]
		{
			FRangeLoopState& TaskState = Ref.Loop->State;
			if (TaskState.bHasTag)
			{
				FTaskTagScope TagScope(TaskState.Tag);
				TaskState.RunOneChunk();
			}
			else
			{
				TaskState.RunOneChunk();
			}
		});
		LowLevelTasks::TryLaunch(Loop->Tasks[Index].Task);
	}

	while (State.RunOneChunk())
	{
	}

	// Every chunk is claimed: tasks nobody started have nothing to do and are dropped.
	for (int64 Index = 0; Index < NumLaunched; ++Index)
	{
		Loop->Tasks[Index].Task.TryCancel();
	}
	Dized::WaitUntil([&]
	{
		return State.DoneCounter.load(std::memory_order_acquire) == State.NumChunks;
	});
	Loop->Release();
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
