#pragma once

#include "CoreTypes.h"
#include "RenderingThread.h"
#include "Containers/Array.h"
#include "Templates/Function.h"

// The headless program's life: start-up as the engine boots, the frames of the main loop, and
// the shut-down in reverse order. Each step is printed on standard output.
class FEngineLoop
{
public:
	// True when the arguments ask for the usage text ("-help" or "--help", any case).
	static bool IsHelpRequested(int32 ArgC, char** ArgV);

	// Prints the switches the program takes: its own and those the linked modules registered. Needs nothing started.
	static void PrintHelp();

	// True when every argument is a registered switch, given once, with a value it accepts;
	// otherwise prints one line naming the first that is not, before anything starts.
	static bool CheckCommandLine(int32 ArgC, char** ArgV);

	// Reads the checked command line and starts everything; false (after printing why) when it cannot run.
	bool PreInit(int32 ArgC, char** ArgV);

	// One frame of the main loop.
	void Tick();

	void Exit();

	int32 GetNumFramesToRun() const
	{
		return NumFramesToRun;
	}

	// Called once per frame, after the game-thread tasks, with the frame's delta time: where the
	// worlds tick once there are worlds.
	static TArray<TFunction<void(float)>>& GetWorldTickHooks();

private:
	void LoadModulesForPhase(int32 LoadingPhase);
	void RunDelayedRegistrations(int32 Phase);

	FFrameEndSync FrameEndSync;
	int32 NumFramesToRun = 1;
	float FixedDeltaTime = 1.0f / 30.0f;
};
