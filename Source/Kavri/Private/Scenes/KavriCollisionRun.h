#pragma once

#include "CoreMinimal.h"

// The headless run's walker on collision, with "-Collision": the walker carries a waiting
// collision invoker (Radius 1000) and, every frame, stands on the terrain found by a capsule
// sweep down. Each frame waits (at most a few seconds) for the voxel world's state to settle, so
// that what is measured is the game's time, not the machine's load. Before exit it prints the
// colliders in place, the synchronous builds after frame 1 (a figure, not a check: an edit made
// after a frame's wait may leave the walker's chunk for the waiting invoker to build) and the
// least lead: how long before the walker entered a chunk its collider was in place. The walker is
// also a navigation invoker (radius 3000, FKavriNavigationProbe): every 150 frames, once the
// walker is on the route's loop, the run looks for a path to the point 2000 units further along
// the walker's route (Scenes/KavriWalkerRoute.h) and before exit prints the paths found and the
// navigation tiles rebuilt; a shorter run requests no path and says so. A sweep that finds no
// ground, or a world that does not settle, is printed once for each run of frames it lasts. The
// run summary gets a line for the walker ("collision") and one for its paths ("navigation").
// Without the switch it does nothing. Game thread.
struct FKavriCollisionRun
{
	static void Register();
	static void Unregister();
};
