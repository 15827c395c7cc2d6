#pragma once

#include "CoreMinimal.h"

// What the launcher calls to run the engine:
//   after the modules loaded (PostEngineInit):  FEngineLoopHooks::Init();
//   every frame, in the world-tick slot:        FEngineLoopHooks::Tick(DeltaSeconds);
//   before shutting the modules down:           FEngineLoopHooks::Exit();
// Init registers the compiled-in types, makes GEngine and opens the game world.
struct FEngineLoopHooks
{
	static bool Init();
	static void Tick(float DeltaSeconds);
	static void Exit();
};
