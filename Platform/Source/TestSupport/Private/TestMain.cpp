#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformMisc.h"
#include "HAL/PlatformTLS.h"
#include "Misc/CommandLine.h"
#include "Modules/ModuleManager.h"

#include <algorithm>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
	testing::InitGoogleTest(&argc, argv);

	// The thread that runs the tests plays the game thread, as the main loop's thread would.
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;
	FCommandLine::BuildFromArgV(TEXT(""), argc, argv, TEXT(""));

	// Several test processes run at once under ctest, so each keeps to a few workers; there are
	// always at least two foreground and one background worker, so tests see real concurrency.
	const uint32 NumWorkers = uint32(std::clamp(FPlatformMisc::NumberOfCoresIncludingHyperthreads() / 2, 3, 6));
	const uint32 NumBackground = std::max(1u, NumWorkers - std::min(NumWorkers, 2u));
	const uint32 NumForeground = std::max(1u, NumWorkers - NumBackground);
	LowLevelTasks::FScheduler::Get().StartWorkers(NumForeground, NumBackground);

	const int Result = RUN_ALL_TESTS();

	FModuleManager::Get().UnloadModulesAtShutdown();
	LowLevelTasks::FScheduler::Get().StopWorkers();
	return Result;
}
