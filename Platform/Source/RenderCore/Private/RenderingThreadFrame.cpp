#include "RenderingThread.h"

#include "Logging/LogMacros.h"
#include "Misc/CoreDelegates.h"

DEFINE_LOG_CATEGORY_STATIC(LogRenderingThreadFrame, Log, All);

namespace
{
	/** Set between a frame's begin and its end, as the main loop enqueues them. */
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
