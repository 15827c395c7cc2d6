#include "RenderingThread.h"

#include "CoreGlobals.h"
#include "Logging/LogMacros.h"
#include "Misc/CoreDelegates.h"

DEFINE_LOG_CATEGORY_STATIC(LogRenderingThreadFrame, Log, All);

namespace
{
	// Set between a frame's begin and its end, as the main loop enqueues them.
	std::atomic<bool> GbRenderThreadFrameOpen{false};
}

void EnqueueBeginFrameRenderThread()
{
	if (GbRenderThreadFrameOpen.exchange(true))
	{
		UE_LOG(LogRenderingThreadFrame, Error, TEXT("EnqueueBeginFrameRenderThread: the previous frame was not ended; this begin was ignored"));
		return;
	}
	ENQUEUE_RENDER_COMMAND(BeginFrame)([](FRHICommandListImmediate&) { FCoreDelegates::OnBeginFrameRT.Broadcast(); });
}

void EnqueueEndFrameRenderThread()
{
	if (!GbRenderThreadFrameOpen.exchange(false))
	{
		UE_LOG(LogRenderingThreadFrame, Error, TEXT("EnqueueEndFrameRenderThread: no frame was begun; this end was ignored"));
		return;
	}
	ENQUEUE_RENDER_COMMAND(EndFrame)([](FRHICommandListImmediate&) { FCoreDelegates::OnEndFrameRT.Broadcast(); });
}

void FFrameEndSync::Sync(bool bAllowOneFrameThreadLag)
{
	if (!IsInGameThread())
	{
		UE_LOG(LogRenderingThreadFrame, Error, TEXT("FFrameEndSync::Sync: only the game thread ends frames; nothing was waited for"));
		return;
	}
	Fences[EventIndex].BeginFence();
	// One fence per frame in flight: the one begun a frame ago marks the end of the previous frame.
	const int32 WaitIndex = bAllowOneFrameThreadLag ? 1 - EventIndex : EventIndex;
	Fences[WaitIndex].Wait(true);
	EventIndex = 1 - EventIndex;
}
