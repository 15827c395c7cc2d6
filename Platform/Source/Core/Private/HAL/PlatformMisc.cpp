/*
 * Counts the processors that the affinity mask allows, rather than all in the machine, and derives
 * core and worker counts from them. The processor and core counts are computed on first use and
 * kept, so a later change of affinity is not noticed.
 */
#include "HAL/PlatformMisc.h"

#include <algorithm>
#include <fstream>
#include <sched.h>
#include <set>
#include <string>
#include <thread>
#include <utility>

namespace
{
	int32 CountAvailableProcessors()
	{
		cpu_set_t Set;
		CPU_ZERO(&Set);
		if (sched_getaffinity(0, sizeof(Set), &Set) == 0)
		{
			return std::max(1, CPU_COUNT(&Set));
		}
		// hardware_concurrency may return 0 when the count is unknown.
		return std::max(1, int32(std::thread::hardware_concurrency()));
	}

	// Distinct (package, core) pairs of the processors the process may use.
	int32 CountPhysicalCores()
	{
		cpu_set_t Set;
		CPU_ZERO(&Set);
		if (sched_getaffinity(0, sizeof(Set), &Set) != 0)
		{
			return 0;
		}
		// Hyperthreads of one core share both ids and collapse into one entry: eight processors on
		// four two-way cores give 4.
		std::set<std::pair<std::string, std::string>> Cores;
		for (int32 Cpu = 0; Cpu < CPU_SETSIZE; ++Cpu)
		{
			if (!CPU_ISSET(Cpu, &Set))
			{
				continue;
			}
			const std::string Base = "/sys/devices/system/cpu/cpu" + std::to_string(Cpu) + "/topology/";
			std::ifstream PackageFile(Base + "physical_package_id");
			std::ifstream CoreFile(Base + "core_id");
			std::string Package;
			std::string Core;
			if (!(PackageFile >> Package) || !(CoreFile >> Core))
			{
				// One unreadable entry would make the count too low, so it is dropped entirely and
				// NumberOfCores uses the processor count.
				return 0;
			}
			Cores.emplace(Package, Core);
		}
		return int32(Cores.size());
	}
}

int32 FPlatformMisc::NumberOfCores()
{
	static const int32 NumCores = [] {
		const int32 Physical = CountPhysicalCores();
		return Physical > 0 ? std::min(Physical, CountAvailableProcessors()) : CountAvailableProcessors();
	}();
	return NumCores;
}

int32 FPlatformMisc::NumberOfCoresIncludingHyperthreads()
{
	static const int32 NumLogical = CountAvailableProcessors();
	return NumLogical;
}

int32 FPlatformMisc::NumberOfWorkerThreadsToSpawn()
{
	// One logical processor is left to the game thread.
	return std::max(2, NumberOfCoresIncludingHyperthreads() - 1);
}
