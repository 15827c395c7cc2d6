#pragma once

#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"

#include <benchmark/benchmark.h>

// The main of a benchmark program that needs nothing started but the game thread: the calling
// thread becomes it, and the benchmarks run. The task scheduler's workers are not started.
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
