#pragma once

#include "CoreTypes.h"
#include "RenderingThread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

// Holds the render thread inside one command until the test opens it, so that the commands
// enqueued behind it stay queued for as long as the test wants to look at them.
class FRenderCommandGate
{
public:
	// Enqueues the command that blocks; returns once the render thread is inside it.
	void Close()
	{
		std::shared_ptr<FShared> Captured = Shared;
		ENQUEUE_RENDER_COMMAND(FRenderCommandGate)([Captured](FRHICommandListImmediate&) {
			std::unique_lock Lock(Captured->Mutex);
			Captured->bEntered = true;
			Captured->Condition.notify_all();
			Captured->Condition.wait(Lock, [&] { return Captured->bOpen; });
		});
		std::unique_lock Lock(Shared->Mutex);
		Shared->Condition.wait(Lock, [&] { return Shared->bEntered; });
	}

	void Open()
	{
		{
			std::scoped_lock Lock(Shared->Mutex);
			Shared->bOpen = true;
		}
		Shared->Condition.notify_all();
	}

	~FRenderCommandGate()
	{
		Open();
	}

private:
	struct FShared
	{
		std::mutex Mutex;
		std::condition_variable Condition;
		bool bEntered = false;
		bool bOpen = false;
	};
	std::shared_ptr<FShared> Shared = std::make_shared<FShared>();
};

// Starts the render thread for the test and stops it afterwards, whatever the test did.
class FRenderingThreadTest : public testing::Test
{
protected:
	void SetUp() override
	{
		StartRenderingThread();
		ASSERT_TRUE(GIsThreadedRendering.load());
	}

	void TearDown() override
	{
		StopRenderingThread();
	}
};
