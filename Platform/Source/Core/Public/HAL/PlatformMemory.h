#pragma once

#include "CoreTypes.h"

// The machine's memory figures, for code that refuses work too large for it before allocating.
//
//     const uint64 Bytes = FPlatformMemory::GetStats().AvailablePhysical;
//     FPlatformMemory::SetAvailablePhysicalOverride(64ull << 20);   // tests: pretend 64 MiB
//     FPlatformMemory::ClearAvailablePhysicalOverride();
//
// GetStats reads the system on every call (any thread). An override, when set, replaces the
// available figure everywhere, so that a memory check behaves the same on every machine.
struct FPlatformMemoryStats
{
	// Bytes of physical memory the system could hand out now without swapping.
	uint64 AvailablePhysical = 0;
	// Bytes of physical memory the machine has.
	uint64 TotalPhysical = 0;
};

struct FPlatformMemory
{
	static FPlatformMemoryStats GetStats();

	static void SetAvailablePhysicalOverride(uint64 Bytes);
	static void ClearAvailablePhysicalOverride();
};
