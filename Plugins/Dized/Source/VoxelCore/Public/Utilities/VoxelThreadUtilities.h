#pragma once

// Waiting without a lock, and running something later on the game thread: WaitUntil and
// WaitBetweenTries keep the game thread responsive and let other threads sleep.

#include "CoreTypes.h"
#include "Templates/Function.h"

namespace Dized
{
	// Returns once IsDone returns true. The game thread spins with a pause between calls;
	// other threads spin for half a millisecond, then sleep a millisecond between calls so
	// that a long wait does not hold a core.
	void WaitUntil(TFunctionRef<bool()> IsDone);

	// One pause between two tries of a condition that other threads will make true: the game
	// thread spins (it must stay responsive), other threads sleep a millisecond.
	void WaitBetweenTries();
}

namespace FVoxelUtilities
{
	// Workers of the engine's task scheduler, foreground and background.
	[[nodiscard]] int32 GetNumWorkerThreads();

	// Runs Function once on the game thread, DelaySeconds after the call reaches the game
	// thread's core ticker. From another thread the hand-over to the ticker counts as a pending
	// promise of the current task context; with no task context at all (before the voxel module
	// starts) the engine's game-thread queue takes it.
	void RunOnGameThreadAfterDelay(TFunction<void()> Function, float DelaySeconds);

	// Runs Function on the game thread whoever calls: at once there; from another thread at the
	// next drain of the global task context's game-thread queue, or from the engine's game-thread
	// queue while no global context takes it (before the voxel module starts, or once it is
	// cancelled at unload). For releases of game-thread state, which must never be lost.
	void RunOnGameThread(TUniqueFunction<void()> Function);
}
