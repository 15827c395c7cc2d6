#pragma once

#include "CoreTypes.h"
#include "CoreGlobals.h"
#include "RHICommandList.h"
#include "RenderCommandFence.h"
#include "Templates/Function.h"

#include <atomic>
#include <type_traits>
#include <utility>

// True while a render thread runs render commands. Without one, a render command runs at once
// on the thread that enqueues it, as the engine does without threaded rendering.
extern std::atomic<bool> GIsThreadedRendering;

// Starts the render thread (game thread only; does nothing when it already runs). Commands
// enqueued from then on run on it, one after another, in the order they were enqueued.
void StartRenderingThread();

// Runs every command still queued, then ends the render thread (game thread only).
void StopRenderingThread();

// Waits until every render command enqueued before the call has run. On the render thread, and
// inside a command that runs inline, it returns at once: the commands before it already ran.
void FlushRenderingCommands();

// The list a render command records on.
FRHICommandListImmediate& GetImmediateCommandList_ForRenderCommand();

// The machinery behind ENQUEUE_RENDER_COMMAND; call that instead.
class FRenderCommandQueue
{
public:
	using FCommandFunction = TUniqueFunction<void(FRHICommandListImmediate&)>;

	// CommandName must live as long as the program (a string literal).
	static void Enqueue(const TCHAR* CommandName, FCommandFunction&& Function);

	// The name of the render command running on the calling thread, or null outside one.
	static const TCHAR* GetExecutingCommandName();
};

// Enqueues a command named by TNameType::TStr(); ENQUEUE_RENDER_COMMAND supplies the name type.
template <typename TNameType, typename LambdaType>
void EnqueueUniqueRenderCommand(LambdaType&& Lambda)
{
	using FDecayedLambda = std::decay_t<LambdaType>;
	if constexpr (std::is_invocable_v<FDecayedLambda&, FRHICommandListImmediate&>)
	{
		FRenderCommandQueue::Enqueue(TNameType::TStr(), FRenderCommandQueue::FCommandFunction(std::forward<LambdaType>(Lambda)));
	}
	else
	{
		static_assert(std::is_invocable_v<FDecayedLambda&>, "A render command takes an FRHICommandListImmediate& or nothing");
		FRenderCommandQueue::Enqueue(TNameType::TStr(),
			[Inner = FDecayedLambda(std::forward<LambdaType>(Lambda))](FRHICommandListImmediate&) mutable { Inner(); });
	}
}

// ENQUEUE_RENDER_COMMAND(FMyCommand)([Captures](FRHICommandListImmediate& RHICmdList) { ... });
// The name is an identifier; it becomes the command's name and a local type of that name + "Name".
#define ENQUEUE_RENDER_COMMAND(Type) \
	struct Type##Name \
	{ \
		static const TCHAR* TStr() \
		{ \
			return TEXT(#Type); \
		} \
	}; \
	EnqueueUniqueRenderCommand<Type##Name>

// Frame boundaries on the render thread. The main loop enqueues the begin at the start of each
// frame and the end once the frame's render commands are enqueued; they broadcast
// FCoreDelegates::OnBeginFrameRT and OnEndFrameRT where render commands run.
void EnqueueBeginFrameRenderThread();
void EnqueueEndFrameRenderThread();

// Keeps the render thread at most one frame behind the game thread. The main loop calls Sync once
// at the end of every frame, after the frame's render commands are enqueued:
//
//     static FFrameEndSync FrameEndSync;
//     EnqueueEndFrameRenderThread();
//     FrameEndSync.Sync(true);   // returns once the previous frame's commands have run
//
// So the render command queue holds at most two frames of work, however long the program runs.
// With bAllowOneFrameThreadLag false, Sync waits for this frame's commands too. Without a render
// thread the commands have already run and Sync returns at once. Game thread only; while it waits
// the game thread runs its queued tasks, for render commands that wait on game-thread work.
class FFrameEndSync
{
public:
	void Sync(bool bAllowOneFrameThreadLag);

private:
	FRenderCommandFence Fences[2];
	int32 EventIndex = 0;
};
