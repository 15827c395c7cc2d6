#include "CoreGlobals.h"

#include "HAL/PlatformTLS.h"
#include "Logging/LogMacros.h"

DEFINE_LOG_CATEGORY_STATIC(LogCoreGlobals, Log, All);

uint32 GGameThreadId = 0;
bool GIsGameThreadIdInitialized = false;
std::atomic<uint32> GRenderThreadId{0};
bool GIsRunning = false;
std::atomic<bool> GIsRequestingExit{false};
uint64 GFrameCounter = 0;
bool GIsEditor = false;
bool GIsServer = true;
bool GIsClient = false;

namespace
{
	thread_local ETaskTag GCurrentTaskTag = ETaskTag::ENone;
}

bool IsInGameThread()
{
	// Before the launcher or the test main names the game thread, no thread is it.
	return GIsGameThreadIdInitialized && FPlatformTLS::GetCurrentThreadId() == GGameThreadId;
}

bool IsInActualRenderingThread()
{
	const uint32 RenderThreadId = GRenderThreadId.load();
	return RenderThreadId != 0 && FPlatformTLS::GetCurrentThreadId() == RenderThreadId;
}

bool IsInRenderingThread()
{
	if (GRenderThreadId.load() == 0)
	{
		// Without a render thread, rendering work runs inline: on the game thread, or in a render command.
		return IsInGameThread() || FTaskTagScope::IsCurrentTag(ETaskTag::ERenderingThread);
	}
	return IsInActualRenderingThread();
}

bool IsInParallelRenderingThread()
{
	return IsInActualRenderingThread() || FTaskTagScope::IsCurrentTag(ETaskTag::EParallelRenderingThread);
}

bool IsEngineExitRequested()
{
	return GIsRequestingExit.load();
}

void RequestEngineExit(const TCHAR* ReasonString)
{
	UE_LOG(LogCoreGlobals, Log, TEXT("Engine exit requested (reason: %s)"), ReasonString ? ReasonString : TEXT(""));
	GIsRequestingExit.store(true);
}

bool IsRunningCommandlet()
{
	return false;
}

bool IsRunningDedicatedServer()
{
	return GIsServer && !GIsClient;
}

FTaskTagScope::FTaskTagScope(ETaskTag InTag)
	: PreviousTag(GCurrentTaskTag)
{
	GCurrentTaskTag = InTag;
}

FTaskTagScope::~FTaskTagScope()
{
	GCurrentTaskTag = PreviousTag;
}

ETaskTag FTaskTagScope::GetCurrentTag()
{
	return GCurrentTaskTag;
}

bool FTaskTagScope::IsCurrentTag(ETaskTag InTag)
{
	const int32 Tag = int32(InTag);
	return Tag == 0 ? GCurrentTaskTag == ETaskTag::ENone : (int32(GCurrentTaskTag) & Tag) == Tag;
}
