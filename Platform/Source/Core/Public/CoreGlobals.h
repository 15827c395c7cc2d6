#pragma once

#include "CoreTypes.h"

#include <atomic>

// The FPlatformTLS id of the game thread: the thread that runs the main loop (or the tests).
extern uint32 GGameThreadId;
extern bool GIsGameThreadIdInitialized;

// The id of the render thread while one runs; 0 when there is none.
extern std::atomic<uint32> GRenderThreadId;

// Set once the engine has finished starting and until it begins to shut down.
extern bool GIsRunning;

// Set when an orderly exit was asked for; read through IsEngineExitRequested.
extern std::atomic<bool> GIsRequestingExit;

// Frames completed by the main loop.
extern uint64 GFrameCounter;

extern bool GIsEditor;
extern bool GIsServer;
extern bool GIsClient;

bool IsInGameThread();

// True on the render thread; without one, rendering runs inline, so true on the game thread and inside render commands.
bool IsInRenderingThread();
// True on the render thread itself, and only while one runs.
bool IsInActualRenderingThread();

// True on the render thread and on tasks it runs in parallel.
bool IsInParallelRenderingThread();

bool IsEngineExitRequested();
void RequestEngineExit(const TCHAR* ReasonString);

bool IsRunningCommandlet();
bool IsRunningDedicatedServer();

// What a thread is doing, as far as code that checks its context cares.
enum class ETaskTag : int32
{
	ENone = 0,
	EStaticInit = 1 << 0,
	EGameThread = 1 << 1,
	ESlateThread = 1 << 2,
	ERenderingThread = 1 << 4,
	ERhiThread = 1 << 5,
	EAsyncLoadingThread = 1 << 6,
	ENamedThreadBits = EGameThread | ESlateThread | ERenderingThread | ERhiThread | EAsyncLoadingThread,
	EParallelThread = 1 << 7,
	EWorkerThread = EParallelThread,
	EParallelGameThread = EGameThread | EParallelThread,
	EParallelRenderingThread = ERenderingThread | EParallelThread,
	EParallelRhiThread = ERhiThread | EParallelThread,
};

// Tags the calling thread for the scope; scopes nest and restore the previous tag.
class FTaskTagScope
{
public:
	explicit FTaskTagScope(ETaskTag InTag);
	~FTaskTagScope();

	FTaskTagScope(const FTaskTagScope&) = delete;
	FTaskTagScope& operator=(const FTaskTagScope&) = delete;

	static ETaskTag GetCurrentTag();

	static bool IsCurrentTag(ETaskTag InTag);

private:
	ETaskTag PreviousTag;
};
