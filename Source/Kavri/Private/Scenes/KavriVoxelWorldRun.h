#pragma once

#include "CoreMinimal.h"

// The headless run's voxel world: once the engine is up it places the stamp scenes' stamps
// (FKavriGraphStampScene), then spawns a voxel world at the origin, whose begin play waits for the
// first rendered state; at frame 30 it moves the world 1000 units on X, which rebuilds its layers
// and starts a second state. It gives the player's pawn (the walker) a no-clipping component and
// every 30 frames queries the default stack's volume layer and its stamps at the walker, printing
// what they answer. Before exit it prints the states, the layers of the world's stack and whether
// the walker was ever moved out of the terrain. Before the world it places the spline stamp scene
// (Scenes/KavriSplineStampScene.h). The module registers it at start-up and removes it at
// shut-down. Game thread.
struct FKavriVoxelWorldRun
{
	static void Register();
	static void Unregister();
};
