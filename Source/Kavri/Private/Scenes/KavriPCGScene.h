#pragma once

#include "CoreMinimal.h"

class UWorld;

// The headless run's procedural scene, with -PCG: a stack of its own whose only layer, a height
// layer, holds the plane h = 100 + 0.25 X over +-2000, and an actor whose procedural component
// (generating at run time, data bounds X and Y +-1000, Z 0..200) runs WaitForVoxelWorld, then the
// voxel sampler on that layer (CellSize 100, 2 points per square metre, Looseness 0), then the
// voxel query of that layer, then a voxel graph passing its points through (GetInputPoints to
// OutputPoints). Each generation prints its point count, X range and rows, the range of
// "QueryValue" and the count out of the graph. At frame 30 the plane is lifted 1000: the tracked
// keys are bumped, the component regenerates once, and the sampler finds no point in the box.
// Game thread.
struct FKavriPCGScene
{
	// Before the voxel world is spawned; nothing without -PCG.
	static void Spawn(UWorld& World);
	// Once per frame.
	static void Tick(UWorld& World, int32 Frame);
	static void Reset();
};
