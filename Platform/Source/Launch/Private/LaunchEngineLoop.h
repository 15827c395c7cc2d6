#pragma once

#include "CoreTypes.h"
#include "RenderingThread.h"
#include "Containers/Array.h"
#include "Templates/Function.h"

// The headless program's life: start-up as the engine boots, the frames of the main loop, and
// the shut-down in reverse order, then the summary of what the scenes reported. Each step is
// printed on standard output; errors, and a progress line every few seconds, on standard error.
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

	// True when the project directory (-ProjectDir= or the current one) holds every package the
	// source tree's content folders hold; otherwise prints one line naming what is missing and
	// how to give the right directory, before anything starts.
	static bool CheckContent(int32 ArgC, char** ArgV);

	// Reads the checked command line and starts everything; false (after printing why) when it cannot run.
	bool PreInit(int32 ArgC, char** ArgV);

	// One frame of the main loop.
	void Tick();

	// True once SIGINT or SIGTERM has asked the run to stop (PreInit handles them): the frame loop
	// then runs no further frame and calls Exit. A second signal of the same kind ends the process.
	static bool IsInterruptRequested();

	// Shuts down and prints the summary; the exit status: 128 + the signal when one interrupted
	// the run (130 for SIGINT, 143 for SIGTERM), else 1 when a scene failed, a wait ended by timeout
	// or an error line was logged, otherwise 0.
	int32 Exit();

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
	int32 NumFramesRun = 0;
	double StartTime = 0.0;
	double FramesStartTime = 0.0;
	double LastProgressTime = 0.0;
	int32 LastProgressFrame = 0;
};
