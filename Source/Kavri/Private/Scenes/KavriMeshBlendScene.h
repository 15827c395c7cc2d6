#pragma once

#include "CoreMinimal.h"

// The headless run's mesh-blend scene: once the engine is up it places an activator and 500 cube
// actors in overlapping clusters of ten, ticks the activator until nothing waits, renders one
// view and prints what was blended and the blend pass the frame recorded. The module registers
// it at start-up and removes it at shut-down. Game thread.
struct FKavriMeshBlendScene
{
	static void Register();
	static void Unregister();
};
