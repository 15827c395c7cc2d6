#pragma once

#include "CoreMinimal.h"

class USceneComponent;
class UWorld;

// The headless run's spline stamp: an actor whose stamp component holds an override height
// spline stamp (priority 1) over an attached two-point voxel spline from (-3000, 0, 0) to
// (3000, 0, 0); its graph's pin defaults give height -50, height range (-100, 0) and width 100.
// Placed at frame 48, after the checks of the run's graph stamp and sphere (the spline crosses the
// origin they are probed at); at frame 50 it prints the default stack's volume layer on the spline
// and 500 units beside it, where the graph stamp below answers. Game thread.
struct FKavriSplineStampScene
{
	// Once per frame, with the newest state rendered so far: places the stamp, then prints.
	static void Tick(UWorld& World, int32 Frame, int32 RenderedState);
	// "the spline stamp" for the stamp component of its actor, else empty.
	static FString DescribeStamp(const USceneComponent* StampComponent);
	static void Reset();
};
