#include "KavriFuzz.h"

#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Misc/CommandLine.h"

#include <cstdio>
#include <cstdlib>

// A target that needs nothing set up, or has no seeds, does not define these.
__attribute__((weak)) void KavriFuzzInit() {}
__attribute__((weak)) void KavriFuzzSeeds(TArray<TArray<uint8>>& Seeds) {}

namespace Kavri::Fuzz
{
	void StartUp()
	{
		static bool bStarted = false;
		if (bStarted)
		{
			return;
		}
		bStarted = true;
		GGameThreadId = FPlatformTLS::GetCurrentThreadId();
		GIsGameThreadIdInitialized = true;
		FCommandLine::Set(TEXT(""));
		LowLevelTasks::FScheduler::Get().StartWorkers(1, 1);
		KavriFuzzInit();
	}

	void RunOne(const uint8_t* Data, size_t Size)
	{
		KavriFuzzTarget(reinterpret_cast<const uint8*>(Data), Size);
	}

	void Require(bool bHolds, const char* What)
	{
		if (!bHolds)
		{
			std::fprintf(stderr, "fuzz target property broken: %s\n", What);
			std::abort();
		}
	}
}

extern "C" int LLVMFuzzerInitialize(int* Argc, char*** Argv)
{
	Kavri::Fuzz::StartUp();
	return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	Kavri::Fuzz::RunOne(Data, Size);
	return 0;
}
