/*
 * Reports total and available physical memory in bytes, from sysconf and /proc/meminfo. While an
 * override is set it replaces the available figure; the total still comes from the system.
 */
#include "HAL/PlatformMemory.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace
{
	std::atomic<bool> GHasAvailableOverride = false;
	std::atomic<uint64> GAvailableOverride = 0;

	// MemAvailable counts reclaimable caches too, which is what a large allocation can get; kernels
	// too old to report it fall back to the free pages.
	uint64 ReadAvailablePhysical()
	{
		if (FILE* File = std::fopen("/proc/meminfo", "r"))
		{
			char Line[256];
			unsigned long long KiB = 0;
			bool bFound = false;
			while (std::fgets(Line, sizeof(Line), File))
			{
				// The result is 1 only if the label matched and a number followed, so other lines
				// are passed over. A value of 2048 kB is returned as 2097152 bytes.
				if (std::sscanf(Line, "MemAvailable: %llu kB", &KiB) == 1)
				{
					bFound = true;
					break;
				}
			}
			std::fclose(File);
			if (bFound)
			{
				return uint64(KiB) * 1024;
			}
		}
		const long Pages = sysconf(_SC_AVPHYS_PAGES);
		const long PageSize = sysconf(_SC_PAGESIZE);
		// sysconf gives -1 for a value it cannot determine; without the test that would become a
		// huge unsigned product.
		return Pages > 0 && PageSize > 0 ? uint64(Pages) * uint64(PageSize) : 0;
	}
}

FPlatformMemoryStats FPlatformMemory::GetStats()
{
	FPlatformMemoryStats Stats;
	const long Pages = sysconf(_SC_PHYS_PAGES);
	const long PageSize = sysconf(_SC_PAGESIZE);
	Stats.TotalPhysical = Pages > 0 && PageSize > 0 ? uint64(Pages) * uint64(PageSize) : 0;
	Stats.AvailablePhysical = GHasAvailableOverride.load(std::memory_order_acquire)
		? GAvailableOverride.load(std::memory_order_relaxed)
		: ReadAvailablePhysical();
	return Stats;
}

void FPlatformMemory::SetAvailablePhysicalOverride(const uint64 Bytes)
{
	// The value is stored before the flag is released, so a reader that acquires the set flag also
	// sees the value.
	GAvailableOverride.store(Bytes, std::memory_order_relaxed);
	GHasAvailableOverride.store(true, std::memory_order_release);
}

void FPlatformMemory::ClearAvailablePhysicalOverride()
{
	GHasAvailableOverride.store(false, std::memory_order_release);
}
