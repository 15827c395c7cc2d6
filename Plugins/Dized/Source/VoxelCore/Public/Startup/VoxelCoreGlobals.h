#pragma once

// The process-wide switches and delegates of the voxel modules: console-variable backed flags read
// from any thread (relaxed atomics, set on the game thread only) and the refresh and tick events.

#include "CoreTypes.h"
#include "Delegates/Delegate.h"
#include "Logging/LogMacros.h"

#include <atomic>

DECLARE_LOG_CATEGORY_EXTERN(LogVoxel, Log, All);

// Read from any thread, changed on the game thread only: relaxed atomics give the same plain loads
// without making every reader a data race.
extern std::atomic<bool> GVoxelNoAsync;
extern std::atomic<bool> GVoxelTrackAllPromisesCallstacks;
extern std::atomic<bool> GVoxelFreezeDebugDraws;
extern std::atomic<bool> GVoxelTrackTasks;
// "voxel.FreezeCamera": the camera queries report each world's camera as it was when it was set.
extern std::atomic<bool> GVoxelFreezeCamera;
// Toggled by "voxel.ToggleNamedEvents": profiling scopes of the voxel modules emit verbose named events.
extern std::atomic<bool> GVoxelVerboseNamedEvents;

inline bool IsVoxelNoAsync()
{
	return GVoxelNoAsync.load(std::memory_order_relaxed);
}

inline bool IsVoxelTrackTasks()
{
	return GVoxelTrackTasks.load(std::memory_order_relaxed);
}

inline bool IsVoxelTrackAllPromisesCallstacks()
{
	return GVoxelTrackAllPromisesCallstacks.load(std::memory_order_relaxed);
}

DECLARE_MULTICAST_DELEGATE_OneParam(FVoxelProcessGameThreadTasksDelegate, bool& /*bAnyProcessed*/);

// Fired by "voxel.RefreshAll".
extern FSimpleMulticastDelegate GVoxelOnRefreshAll;
// Fired when the module is about to unload, before the singletons are destroyed.
extern FSimpleMulticastDelegate GVoxelOnPreUnload;
// Fired once per tick of every world that has the ticker world subsystem.
extern FSimpleMulticastDelegate GVoxelOnTick;
// Every listener runs the game-thread work it holds and sets bAnyProcessed when it ran some.
extern FVoxelProcessGameThreadTasksDelegate GVoxelOnProcessGameThreadTasks;
