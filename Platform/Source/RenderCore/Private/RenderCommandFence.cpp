/*
 * Lets a thread wait until the render commands enqueued ahead of a fence have run. BeginFence
 * enqueues a command that completes a new FState; IsFenceComplete polls that state and Wait sleeps
 * on it, running game-thread tasks in between if asked. A fence that was never begun counts as
 * complete.
 */
#include "RenderCommandFence.h"

#include "Async/TaskGraphInterfaces.h"
#include "CoreGlobals.h"
#include "Logging/LogMacros.h"
#include "RenderingThread.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogRenderCommandFence, Log, All);

struct FRenderCommandFence::FState
{
	std::atomic<bool> bComplete{false};
	std::mutex Mutex;
	std::condition_variable Condition;

	void Complete()
	{
		{
			// Stored under the mutex so that a waiter cannot test the flag, miss the notification
			// and then sleep.
			std::scoped_lock Lock(Mutex);
			bComplete.store(true);
		}
		Condition.notify_all();
	}
};

void FRenderCommandFence::BeginFence(bool bSyncToRHIAndGPU)
{
	(void)bSyncToRHIAndGPU;
	// The command shares ownership, so the fence may be begun again or destroyed while the command
	// is still queued.
	TSharedPtr<FState, ESPMode::ThreadSafe> NewState = MakeShared<FState, ESPMode::ThreadSafe>();
	State = NewState;
	ENQUEUE_RENDER_COMMAND(FRenderCommandFence)([NewState](FRHICommandListImmediate&) { NewState->Complete(); });
}

bool FRenderCommandFence::IsFenceComplete() const
{
	return !State.IsValid() || State->bComplete.load();
}

void FRenderCommandFence::Wait(bool bProcessGameThreadTasks) const
{
	if (IsFenceComplete())
	{
		return;
	}
	// The fence's command sits behind the one running now, so waiting here would never end.
	if (IsInRenderingThread() || FRenderCommandQueue::GetExecutingCommandName())
	{
		UE_LOG(LogRenderCommandFence, Error, TEXT("FRenderCommandFence::Wait from inside a render command would wait for itself; it returns without waiting"));
		return;
	}
	FState& FenceState = *State;
	std::unique_lock Lock(FenceState.Mutex);
	if (bProcessGameThreadTasks && IsInGameThread())
	{
		while (!FenceState.bComplete.load())
		{
			// Unlocked while tasks run, or Complete would block the render thread on this mutex.
			Lock.unlock();
			FTaskGraphInterface::Get().ProcessThreadUntilIdle(ENamedThreads::GameThread);
			Lock.lock();
			// Game-thread tasks queued meanwhile do not wake this wait, so it looks again soon.
			FenceState.Condition.wait_for(Lock, std::chrono::milliseconds(1), [&] { return FenceState.bComplete.load(); });
		}
		return;
	}
	FenceState.Condition.wait(Lock, [&] { return FenceState.bComplete.load(); });
}
