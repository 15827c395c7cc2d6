#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

class APawn;
class UWorld;

/**
 * The headless run's walker on collision, with "-Collision": the walker carries a waiting
 * collision invoker (Radius 1000) and, every frame, stands on the terrain found by a capsule
 * sweep down. Each frame waits (at most a few seconds) for the voxel world's state to settle, so
 * that what is measured is the game's time, not the machine's load. Before exit it prints the
 * colliders in place, the synchronous builds after frame 1 and the least lead: how long before the
 * walker entered a chunk its collider was in place. Without the switch it does nothing. Game thread.
 */
struct FKavriCollisionRun
{
	static void Register();
	static void Unregister();

	// Called every frame of the run once the walker carries its invoker, after its sweep; the
	// navigation half of the run hangs its invoker and probe here.
	using FWalkerHook = TFunction<void(UWorld& World, APawn& Walker, int32 Frame)>;
	static void SetWalkerHook(FWalkerHook Hook);
};
