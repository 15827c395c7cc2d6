#pragma once

#include "CoreMinimal.h"

class USkeletalMesh;

namespace KavriPBD
{
	// The headless program's solver scene: once the engine is up it places, in the game world,
	// a floor collider, a character with skeletal colliders and a small flesh asset, and an
	// emitter pouring at 400 particles a second, all run by the world's solver subsystem with
	// "kavri.pbd.Debug" 3; every 60 frames and at exit it prints the live fluid, the settle events
	// broadcast, the stains alive and the worst flesh distance from its targets. Called from the
	// module's start-up; game thread.
	void RegisterHeadlessScene();

	// The scene's mesh (tests use it too): NumBones bones in a chain 10 cm apart along z, each with a
	// sphere body of radius 5 in the mesh's physics asset, and its reference-pose inverses.
	USkeletalMesh* MakeChainMesh(UObject* Outer, int32 NumBones);
}
