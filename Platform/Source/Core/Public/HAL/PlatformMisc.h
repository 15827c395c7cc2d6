#pragma once

#include "CoreTypes.h"

#include <atomic>
#include <immintrin.h>

struct FPlatformMisc
{
	// Physical cores available to the process (logical processors when that cannot be told).
	static int32 NumberOfCores();

	// Logical processors available to the process (its affinity mask), at least 1.
	static int32 NumberOfCoresIncludingHyperthreads();

	// How many scheduler workers a process of this machine starts by default.
	static int32 NumberOfWorkerThreadsToSpawn();

	// A full two-way fence.
	static FORCEINLINE void MemoryBarrier()
	{
		std::atomic_thread_fence(std::memory_order_seq_cst);
	}

	// The spin-wait hint: tells the core that this thread is busy-waiting.
	static FORCEINLINE void Yield()
	{
		_mm_pause();
	}
};
