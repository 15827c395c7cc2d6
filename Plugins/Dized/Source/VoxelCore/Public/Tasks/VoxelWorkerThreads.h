#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"

// What "voxel.SetNumWorkerThreads N" does: N workers in all, from 1 to MaxWorkerThreads, split into
// background workers (the pool voxel tasks run on, as do foreground workers with nothing of their
// own to run) and foreground workers, then the scheduler restarted with them. Each pool needs one
// worker, so 1 gives one of each. Game thread; any other argument changes nothing and says why,
// and CheckArgs says the same without running it.
namespace FVoxelWorkerThreads
{
	// True, with the value, for an optional "+" or "-" followed by at least one digit and nothing else.
	bool ParseWorkerCount(const FString& Text, int32& OutValue);

	// The background and foreground worker counts for N workers in all: 2 foreground and N - 2
	// background, at least one of each (so N of 2 or less gives one and one).
	void GetWorkerCounts(int32 NumWorkers, int32& OutNumBackground, int32& OutNumForeground);

	// The most workers a count asks for: the scheduler's task queues are made for this many
	// threads, and every worker is a thread made at once.
	constexpr int32 MaxWorkerThreads = 256;

	// Empty, with the count, when Args is one count from 1 to MaxWorkerThreads; otherwise why not
	// ("\"0\" is not a number of worker threads from 1 to 256").
	FString CheckArgs(const TArray<FString>& Args, int32& OutNumWorkers);

	// Restarts the scheduler when CheckArgs takes Args; anything else changes nothing and logs the
	// one line that tells why.
	void SetNumWorkerThreads(const TArray<FString>& Args);
}
