#pragma once

#include "RenderingThread.h"
#include "Render/VoxelDebugDrawer.h"
#include "Tasks/VoxelTaskContext.h"
#include "VoxelTestUtilities.h"

#include <gtest/gtest.h>

// One tick of a world's debug-draw manager, then waiting until the rebuild it started (and any render
// command that rebuild sent) has run: afterwards the render-thread lists hold what was drawn before the tick.
// Fails the test when the rebuild does not finish within VoxelWaitUntil's time-out.
inline void RebuildDebugDraws(FVoxelDebugDrawerWorldManager& Manager)
{
	Manager.Tick();
	ASSERT_TRUE(VoxelWaitUntil([&]
	{
		FlushRenderingCommands();
		FVoxelTaskContext::FlushGameThreadTasks();
		return Manager.GetRebuildFuture().IsComplete();
	}));
	FlushRenderingCommands();
}
