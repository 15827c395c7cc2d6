#pragma once

#include "CoreTypes.h"
#include "Templates/Function.h"

// Helpers for tests that wait for work the game thread must run. Call them from the test thread.
struct FTestGameThread
{
	// Runs the game thread's queued tasks until none is left.
	static void Pump();

	// Pumps until the condition holds; false when it still does not after TimeoutSeconds.
	static bool PumpUntil(TFunctionRef<bool()> Condition, double TimeoutSeconds = 10.0);

	// Pumps and ticks the core ticker with the delta time, as one frame of the main loop would.
	static void Frame(float DeltaTime = 1.0f / 30.0f);
};
