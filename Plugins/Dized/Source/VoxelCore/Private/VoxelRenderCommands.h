#pragma once

#include "CoreTypes.h"
#include "Templates/Function.h"

class FRHICommandListImmediate;

/**
 * The few render-thread facilities the task contexts and the singleton manager use, in one place:
 * render commands run in order on the render thread, or at once where render commands execute
 * inline.
 */
namespace FVoxelRenderCommands
{
	void Enqueue(const TCHAR* Name, TUniqueFunction<void(FRHICommandListImmediate&)> Function);

	/** Waits until every render command enqueued so far has run. */
	void Flush();

	/**
	 * While held, commands wait in order instead of running, until released or flushed; lets tests
	 * observe work that is still in the render queue.
	 */
	void SetHoldCommands(bool bHold);

	/** The command list render work records into; render thread (or inside a render command) only. */
	FRHICommandListImmediate& GetImmediateCommandList();
	int32 GetNumHeldCommands();
}
