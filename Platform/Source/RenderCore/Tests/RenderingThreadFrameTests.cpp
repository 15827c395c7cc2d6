#include "RenderCommandGate.h"

#include "CoreGlobals.h"
#include "Misc/CoreDelegates.h"
#include "RenderingThread.h"

#include <gtest/gtest.h>
#include <mutex>
#include <string>
#include <vector>

namespace
{
	/** Records the frame events and the commands between them, with the thread each ran on. */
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
