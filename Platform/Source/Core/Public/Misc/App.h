#pragma once

#include "CoreTypes.h"

struct FApp
{
	// Whether work should be spread over worker threads: a machine with one logical processor runs it inline.
	static bool ShouldUseThreadingForPerformance();

	// The length of the frame being ticked, in seconds: set by the engine at the start of each tick (1/30 before the first). Game thread.
	static double GetDeltaTime()
	{
		return DeltaTime;
	}
	static void SetDeltaTime(const double Seconds)
	{
		DeltaTime = Seconds;
	}

private:
	static inline double DeltaTime = 1.0 / 30.0;
};
