#include "RenderCommandGate.h"

#include "CoreGlobals.h"
#include "Misc/CoreDelegates.h"
#include "RenderingThread.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

namespace
{
	// Records the frame events and the commands between them, with the thread each ran on.
	class FFrameEventLog
	{
	public:
		FFrameEventLog()
		{
			BeginHandle = FCoreDelegates::OnBeginFrameRT.AddLambda([this] { Record("begin"); });
			EndHandle = FCoreDelegates::OnEndFrameRT.AddLambda([this] { Record("end"); });
		}

		~FFrameEventLog()
		{
			FCoreDelegates::OnBeginFrameRT.Remove(BeginHandle);
			FCoreDelegates::OnEndFrameRT.Remove(EndHandle);
		}

		void Record(const char* Event)
		{
			std::scoped_lock Lock(Mutex);
			Events.push_back(Event);
			bAllOnRenderThread = bAllOnRenderThread && IsInRenderingThread();
		}

		std::vector<std::string> Events;
		bool bAllOnRenderThread = true;
		std::mutex Mutex;

	private:
		FDelegateHandle BeginHandle;
		FDelegateHandle EndHandle;
	};
}

TEST_F(FRenderingThreadTest, FrameEventsFrameTheFramesCommandsOnTheRenderThread)
{
	FFrameEventLog Log;
	for (int32 Frame = 0; Frame < 2; ++Frame)
	{
		EnqueueBeginFrameRenderThread();
		ENQUEUE_RENDER_COMMAND(FFrameWork)([&Log](FRHICommandListImmediate&) { Log.Record("work"); });
		EnqueueEndFrameRenderThread();
	}
	FlushRenderingCommands();
	EXPECT_EQ(Log.Events, (std::vector<std::string>{"begin", "work", "end", "begin", "work", "end"}));
	EXPECT_TRUE(Log.bAllOnRenderThread);
}

TEST(RenderingThreadFrame, UnpairedBeginOrEndIsIgnored)
{
	FFrameEventLog Log;
	EnqueueEndFrameRenderThread();
	EnqueueBeginFrameRenderThread();
	EnqueueBeginFrameRenderThread();
	EnqueueEndFrameRenderThread();
	EnqueueEndFrameRenderThread();
	EXPECT_EQ(Log.Events, (std::vector<std::string>{"begin", "end"}));
}

// A render thread slower than the game thread: every frame's command takes a while. After the
// sync at the end of frame N every command of frame N - 1 has run (N with no lag allowed), so the
// queue never holds more than the frames in flight.
TEST_F(FRenderingThreadTest, FrameEndSyncBoundsTheFramesInFlight)
{
	for (const bool bAllowOneFrameThreadLag : {true, false})
	{
		FFrameEndSync FrameEndSync;
		std::atomic<int32> NumFramesRendered{0};
		int32 MaxFramesBehind = 0;
		constexpr int32 NumFrames = 20;
		for (int32 Frame = 1; Frame <= NumFrames; ++Frame)
		{
			ENQUEUE_RENDER_COMMAND(FSlowFrame)([&NumFramesRendered](FRHICommandListImmediate&) {
				std::this_thread::sleep_for(std::chrono::microseconds(500));
				++NumFramesRendered;
			});
			FrameEndSync.Sync(bAllowOneFrameThreadLag);
			MaxFramesBehind = std::max(MaxFramesBehind, Frame - NumFramesRendered.load());
		}
		EXPECT_LE(MaxFramesBehind, bAllowOneFrameThreadLag ? 1 : 0) << "lag allowed: " << bAllowOneFrameThreadLag;
		FlushRenderingCommands();
		EXPECT_EQ(NumFramesRendered.load(), NumFrames);
	}
}

// Without a render thread the commands ran when they were enqueued: the sync has nothing to wait for.
TEST(RenderingThreadFrame, FrameEndSyncWithoutRenderThreadReturnsAtOnce)
{
	ASSERT_FALSE(GIsThreadedRendering.load());
	FFrameEndSync FrameEndSync;
	int32 NumRun = 0;
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		ENQUEUE_RENDER_COMMAND(FInlineFrame)([&NumRun](FRHICommandListImmediate&) { ++NumRun; });
		FrameEndSync.Sync(true);
		EXPECT_EQ(NumRun, Frame + 1);
	}
}
