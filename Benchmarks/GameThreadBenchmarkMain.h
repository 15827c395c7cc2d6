#pragma once

#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"

#include <benchmark/benchmark.h>

// The main of a benchmark program of game-thread code: the calling thread becomes the game thread,
// then the benchmarks run.
inline int RunGameThreadBenchmarks(int argc, char** argv)
{
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
	{
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
