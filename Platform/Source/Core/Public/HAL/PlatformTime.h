#pragma once

#include "CoreTypes.h"

// Monotonic time. Seconds() never goes backwards and does not follow changes of the wall clock.
// Cycles() counts microseconds in 32 bits (wraps after about 71 minutes, so use it for short
// intervals only); Cycles64() counts nanoseconds.
struct FPlatformTime
{
	static double Seconds();

	static uint32 Cycles();
	static uint64 Cycles64();

	static double GetSecondsPerCycle()
	{
		return 1.0e-6;
	}

	static double GetSecondsPerCycle64()
	{
		return 1.0e-9;
	}

	// Converts a difference of Cycles() values.
	static float ToMilliseconds(uint32 Cycles)
	{
		return float(double(Cycles) * GetSecondsPerCycle() * 1000.0);
	}

	static float ToSeconds(uint32 Cycles)
	{
		return float(double(Cycles) * GetSecondsPerCycle());
	}

	// Converts a difference of Cycles64() values.
	static double ToMilliseconds64(uint64 Cycles)
	{
		return double(Cycles) * GetSecondsPerCycle64() * 1000.0;
	}

	static double ToSeconds64(uint64 Cycles)
	{
		return double(Cycles) * GetSecondsPerCycle64();
	}
};
