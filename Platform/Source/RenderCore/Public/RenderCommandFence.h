#pragma once

#include "CoreTypes.h"
#include "Templates/SharedPointer.h"

// Marks a point in the render command queue: it completes once every command enqueued before
// BeginFence has run. A fence never begun counts as complete.
class FRenderCommandFence
{
public:
	// The GPU is not simulated, so bSyncToRHIAndGPU waits for nothing beyond the commands.
	void BeginFence(bool bSyncToRHIAndGPU = false);

	// Blocks until the fence is complete. With bProcessGameThreadTasks the game thread keeps
	// running its queued tasks meanwhile, for commands that wait on game-thread work.
	void Wait(bool bProcessGameThreadTasks = false) const;

	bool IsFenceComplete() const;

	struct FState;

private:
	TSharedPtr<FState, ESPMode::ThreadSafe> State;
};
