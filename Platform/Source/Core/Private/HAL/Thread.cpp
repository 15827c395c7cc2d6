/*
 * Runs a function on a new thread and joins it at destruction if the owner has not done so.
 */
#include "HAL/Thread.h"

#include "HAL/PlatformTLS.h"

#include <atomic>
#include <thread>

// The new thread keeps a pointer to this heap block, not to the FThread, so the block must live
// until the function returns.
struct FThread::FState
{
	std::thread Thread;
	std::atomic<uint32> ThreadId{0};
};

FThread::FThread(const TCHAR* ThreadName, TUniqueFunction<void()>&& ThreadFunction, uint32 StackSize,
	EThreadPriority ThreadPriority, uint64 ThreadAffinityMask, EForkable IsForkable)
	: State(std::make_unique<FState>())
{
	FState* StatePtr = State.get();
	StatePtr->Thread = std::thread([StatePtr, Function = MoveTemp(ThreadFunction)]() mutable {
		StatePtr->ThreadId.store(FPlatformTLS::GetCurrentThreadId());
		Function();
	});
}

FThread::~FThread()
{
	if (IsJoinable())
	{
		Join();
	}
}

bool FThread::IsJoinable() const
{
	return State && State->Thread.joinable();
}

void FThread::Join()
{
	if (IsJoinable())
	{
		State->Thread.join();
	}
}

uint32 FThread::GetThreadId() const
{
	// Reads 0 until the new thread has stored its id.
	return State ? State->ThreadId.load() : 0;
}
