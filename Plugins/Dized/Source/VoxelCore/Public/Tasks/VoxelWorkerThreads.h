#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// What "voxel.SetNumWorkerThreads" does: parse a count, split it into background and foreground
// workers, restart the scheduler. Game thread; a malformed count changes nothing.
namespace FVoxelWorkerThreads
{
	// True, with the value, for an optional "+" or "-" followed by at least one digit and nothing else.
	bool ParseWorkerCount(const FString& Text, int32& OutValue);

	// The background and foreground worker counts for N workers in all.
	void GetWorkerCounts(int32 NumWorkers, int32& OutNumBackground, int32& OutNumForeground);

	// Restarts the scheduler when Args is one well-formed count; anything else changes nothing.
	void SetNumWorkerThreads(const TArray<FString>& Args);
}
