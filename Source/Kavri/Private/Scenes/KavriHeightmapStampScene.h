#pragma once

#include "CoreMinimal.h"

class USceneComponent;
class UWorld;

// The headless run's heightmap: 33 x 33 float samples of 1.0 (ScaleXY 100, ScaleZ 200), the smart
// surface type Striped by default (Scenes/KavriSmartSurfaceScene.h), and a weight-blended Rock map
// bound to the float metadata Wetness, 255 on the east half of the grid and 0 on the west. Its
// grids are loaded from the cooked form a package carries. A heightmap stamp of it is placed at the
// origin, before the voxel world begins play, on a height layer of a stack of its own, so the
// default stack the other scenes probe does not see it. Every 30 frames it prints that layer at
// (-400, 0, 0), (-1200, 0, 0) and (800, 0, 0): the height 200 at all three; in the west Striped
// unresolved, resolving to Rock at -400 and Grass at -1200, and Wetness 0; in the east Rock and
// Wetness 1. Game thread.
struct FKavriHeightmapStampScene
{
	// Before the voxel world is spawned.
	static void SpawnStamp(UWorld& World);
	static void Tick(UWorld& World, int32 Frame);
	// "the heightmap stamp" for the stamp component of its actor, else empty.
	static FString DescribeStamp(const USceneComponent* StampComponent);
	static void Reset();
};
