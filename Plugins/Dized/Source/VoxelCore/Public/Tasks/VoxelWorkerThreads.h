#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// What "voxel.SetNumWorkerThreads" does: parse a count, split it into background and foreground
// workers, restart the scheduler. Game thread; a malformed count changes nothing and says why.
namespace FVoxelWorkerThreads
{
	// True, with the value, for an optional "+" or "-" followed by at least one digit and nothing else.
	bool ParseWorkerCount(const FString& Text, int32& OutValue);

	// The background and foreground worker counts for N workers in all.
	void GetWorkerCounts(int32 NumWorkers, int32& OutNumBackground, int32& OutNumForeground);

	// The most workers a count asks for: the scheduler's task queues are made for this many
	// threads, and a larger count is taken as this one.
	constexpr int32 MaxWorkerThreads = 256;

	// Restarts the scheduler when Args is one well-formed count (at most MaxWorkerThreads);
	// anything else changes nothing and logs the one line that tells why.
	void SetNumWorkerThreads(const TArray<FString>& Args);
}
