#pragma once

#include "CoreMinimal.h"

class UWorld;

/**
 * The headless run's spline stamp: an actor whose stamp component holds an override height
 * spline stamp (priority 1) over an attached two-point voxel spline from (-3000, 0, 0) to
 * (3000, 0, 0); its graph's pin defaults give height -50, height range (-100, 0) and width 100.
 * Placed before the voxel world begins play; once the first state is rendered it prints the
 * default stack's volume layer on the spline and 500 units beside it. Game thread.
 */
struct FKavriSplineStampScene
{
	// Before the voxel world is spawned.
	static void SpawnStamp(UWorld& World);
	// Once per frame, with the newest state rendered so far.
	static void Tick(UWorld& World, int32 Frame, int32 RenderedState);
	static void Reset();
};
