/*
 * Tests that a render command fence completes once the commands enqueued before it have run, with
 * a render thread and without one. Closing a gate first holds back the commands queued after it,
 * so the test can look at a fence that is certainly still pending.
 */
#include "RenderCommandGate.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformProcess.h"
#include "RenderCommandFence.h"
#include "RenderingThread.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

TEST_F(FRenderingThreadTest, FenceCompletesOnceTheCommandsBeforeItRan)
{
	FRenderCommandFence Unbegun;
	EXPECT_TRUE(Unbegun.IsFenceComplete()) << "a fence never begun counts as complete";

	FRenderCommandGate Gate;
	Gate.Close();
	std::atomic<bool> bBeforeRan{false};
	ENQUEUE_RENDER_COMMAND(FBeforeFence)([&bBeforeRan](FRHICommandListImmediate&) { bBeforeRan = true; });
	FRenderCommandFence Fence;
	Fence.BeginFence();
	// Gives a fence that ignored the gate time to complete, so the next check would catch it.
	FPlatformProcess::Sleep(0.01f);
	EXPECT_FALSE(Fence.IsFenceComplete());

	Gate.Open();
	Fence.Wait();
	EXPECT_TRUE(Fence.IsFenceComplete());
	EXPECT_TRUE(bBeforeRan.load());

	// Begun again, the fence marks the new end of the queue.
	FRenderCommandGate SecondGate;
	SecondGate.Close();
	Fence.BeginFence();
	// The fence was complete just before; beginning it again must make it pending.
	EXPECT_FALSE(Fence.IsFenceComplete());
	SecondGate.Open();
	Fence.Wait();
	EXPECT_TRUE(Fence.IsFenceComplete());
}

TEST_F(FRenderingThreadTest, FenceWaitCanRunGameThreadTasksACommandWaitsFor)
{
	// The command needs the game thread: only a wait that runs game-thread tasks lets it finish.
	std::atomic<bool> bGameTaskRan{false};
	ENQUEUE_RENDER_COMMAND(FNeedsGameThread)([&bGameTaskRan](FRHICommandListImmediate&) {
		FGraphEventRef GameTask = FFunctionGraphTask::CreateAndDispatchWhenReady(
			[&bGameTaskRan] { bGameTaskRan = true; }, TStatId(), nullptr, ENamedThreads::GameThread);
		// Holds the render thread until the game thread runs the task, so a wait that merely
		// blocked would deadlock.
		while (!GameTask->IsComplete())
		{
			FPlatformProcess::Sleep(0.0005f);
		}
	});
	FRenderCommandFence Fence;
	Fence.BeginFence();
	Fence.Wait(true);
	EXPECT_TRUE(bGameTaskRan.load());
}

TEST_F(FRenderingThreadTest, FenceWaitInsideACommandDoesNotWaitForItself)
{
	FRenderCommandGate Gate;
	Gate.Close();
	FRenderCommandFence Fence;
	// A plain bool is enough, because the flush finishes the command before the test reads it.
	bool bReturned = false;
	// The command waits for a fence whose own command is queued behind it.
	ENQUEUE_RENDER_COMMAND(FWaitInside)([&](FRHICommandListImmediate&) {
		Fence.Wait();
		bReturned = true;
	});
	Fence.BeginFence();
	// Opened only after BeginFence: a command that started earlier could meet a fence never begun,
	// which counts as complete, and the wait would prove nothing.
	Gate.Open();
	FlushRenderingCommands();
	EXPECT_TRUE(bReturned);
	EXPECT_TRUE(Fence.IsFenceComplete());
}

TEST(RenderCommandFenceInline, CompletesAtOnceWithoutARenderThread)
{
	// Without a render thread, commands run inline, so the fence is complete when BeginFence
	// returns.
	ASSERT_FALSE(GIsThreadedRendering.load());
	FRenderCommandFence Fence;
	Fence.BeginFence();
	EXPECT_TRUE(Fence.IsFenceComplete());
	Fence.Wait();
}
