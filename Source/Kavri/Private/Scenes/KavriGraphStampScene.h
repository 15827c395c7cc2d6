#pragma once

#include "CoreMinimal.h"

class UWorld;
class USceneComponent;

// The headless run's stamps: a flat height graph stamp (height -100 over +-5000, its graph's pin
// defaults) and a subtractive sphere shape stamp (radius 300) at (0, 0, -100), placed before the
// voxel world begins play so that its first state holds both. Once that state is rendered it
// prints the default stack's volume layer at three places; at frame 45 it moves the sphere 2000
// units on X and the next frame prints the origin again, then the state the move started (or
// that it started none before frame 48). Game thread.
struct FKavriGraphStampScene
{
	// Before the voxel world is spawned.
	static void SpawnStamps(UWorld& World);
	// Once per frame, after the run recorded the states rendered so far.
	static void Tick(UWorld& World, int32 Frame, int32 RenderedState);
	// What the run calls the stamp a query listed, or empty when it is not one of these.
	static FString DescribeStamp(const USceneComponent* StampComponent);
	static void Reset();
};
