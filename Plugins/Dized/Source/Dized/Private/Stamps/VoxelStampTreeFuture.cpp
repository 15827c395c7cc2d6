#include "Stamps/VoxelStampTreeFuture.h"
#include "Stamps/VoxelStampTree.h"
#include "Tasks/VoxelTaskContext.h"
#include "HAL/PlatformProcess.h"

namespace
{
	// A singly linked list, appended at the tail and taken from the head: taking the first task
	// of an array would move every other one.
	struct FStampTreeTaskQueue
	{
		struct FNode
		{
			TVoxelUniqueFunction<void()> Task;
			FNode* Next = nullptr;
		};

		FVoxelSpinLock Lock;
		FNode* Head = nullptr;
		FNode* Tail = nullptr;
		int32 NumTasks = 0;
		// Worker drains in flight; a new one starts only when none is running, so one flush of
		// queued builds never fans out into one worker task per build.
		int32 NumDrains = 0;

		~FStampTreeTaskQueue()
		{
			while (Head)
			{
				FNode* Next = Head->Next;
				delete Head;
				Head = Next;
			}
		}
	};

	FStampTreeTaskQueue& GetQueue()
	{
		static FStampTreeTaskQueue Queue;
		return Queue;
	}

	void StartDrain()
	{
		FStampTreeTaskQueue& Queue = GetQueue();
		if (!GVoxelGlobalTaskContext)
		{
			// No kit yet (early start-up): readers drain through Get.
			return;
		}
		{
			Queue.Lock.Lock();
			const bool bStart = Queue.NumDrains == 0;
			Queue.NumDrains += bStart ? 1 : 0;
			Queue.Lock.Unlock();
			if (!bStart)
			{
				return;
			}
		}
		GVoxelGlobalTaskContext->Dispatch(EVoxelTaskThread::Background, []
		{
			FVoxelStampTreeTaskQueue::Drain();
			FStampTreeTaskQueue& Queue = GetQueue();
			Queue.Lock.Lock();
			Queue.NumDrains--;
			const bool bMore = Queue.Head != nullptr;
			Queue.Lock.Unlock();
			if (bMore)
			{
				StartDrain();
			}
		});
	}
}

void FVoxelStampTreeTaskQueue::Enqueue(TVoxelUniqueFunction<void()> Task)
{
	FStampTreeTaskQueue& Queue = GetQueue();
	FStampTreeTaskQueue::FNode* Node = new FStampTreeTaskQueue::FNode{MoveTemp(Task)};
	Queue.Lock.Lock();
	(Queue.Tail ? Queue.Tail->Next : Queue.Head) = Node;
	Queue.Tail = Node;
	Queue.NumTasks++;
	Queue.Lock.Unlock();
	StartDrain();
}

bool FVoxelStampTreeTaskQueue::RunOne()
{
	FStampTreeTaskQueue& Queue = GetQueue();
	Queue.Lock.Lock();
	// First in, first out: a layer's build is queued after the build of the layer below.
	FStampTreeTaskQueue::FNode* Node = Queue.Head;
	if (!Node)
	{
		Queue.Lock.Unlock();
		return false;
	}
	Queue.Head = Node->Next;
	if (!Queue.Head)
	{
		Queue.Tail = nullptr;
	}
	Queue.NumTasks--;
	Queue.Lock.Unlock();
	Node->Task();
	delete Node;
	return true;
}

void FVoxelStampTreeTaskQueue::Drain()
{
	while (RunOne())
	{
	}
}

int32 FVoxelStampTreeTaskQueue::NumPending()
{
	FStampTreeTaskQueue& Queue = GetQueue();
	Queue.Lock.Lock();
	const int32 Num = Queue.NumTasks;
	Queue.Lock.Unlock();
	return Num;
}

void FVoxelStampTreeFuture::OnReady(FContinuation Continuation)
{
	Lock.Lock();
	if (!bReady)
	{
		Continuations.Add(MoveTemp(Continuation));
		Lock.Unlock();
		return;
	}
	const TSharedPtr<const FVoxelStampTree> Tree = Value;
	Lock.Unlock();
	FVoxelStampTreeTaskQueue::Enqueue([Continuation = MoveTemp(Continuation), Tree]
	{
		Continuation(Tree);
	});
}

void FVoxelStampTreeFuture::SetValue(const TSharedPtr<const FVoxelStampTree>& Tree)
{
	Lock.Lock();
	if (bReady)
	{
		Lock.Unlock();
		return;
	}
	Value = Tree;
	bReady = true;
	TArray<FContinuation> Waiting = MoveTemp(Continuations);
	Continuations.Reset();
	Lock.Unlock();

	for (FContinuation& Continuation : Waiting)
	{
		FVoxelStampTreeTaskQueue::Enqueue([Continuation = MoveTemp(Continuation), Tree]
		{
			Continuation(Tree);
		});
	}
}

bool FVoxelStampTreeFuture::IsReady() const
{
	Lock.Lock();
	const bool bResult = bReady;
	Lock.Unlock();
	return bResult;
}

TSharedPtr<const FVoxelStampTree> FVoxelStampTreeFuture::Get() const
{
	while (!IsReady())
	{
		// Our build may be queued, or already running on a worker: help, then yield.
		if (!FVoxelStampTreeTaskQueue::RunOne())
		{
			FPlatformProcess::Sleep(0);
		}
	}
	Lock.Lock();
	const TSharedPtr<const FVoxelStampTree> Result = Value;
	Lock.Unlock();
	return Result;
}
