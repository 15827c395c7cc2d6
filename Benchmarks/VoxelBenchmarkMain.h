#pragma once

#include "Async/Fundamental/Scheduler.h"
#include "CoreGlobals.h"
#include "HAL/PlatformTLS.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Modules/ModuleManager.h"

#include <benchmark/benchmark.h>

// The main of a voxel benchmark program: the calling thread becomes the game thread and the voxel
// foundation starts as in the engine (module start-up, the registration phases, the end of the
// post-default loading phase) before the benchmarks run.
inline int RunVoxelBenchmarks(int argc, char** argv)
{
	GGameThreadId = FPlatformTLS::GetCurrentThreadId();
	GIsGameThreadIdInitialized = true;
	LowLevelTasks::FScheduler::Get().StartWorkers();

	FModuleManager::Get().LoadModule(FName(TEXT("VoxelCore")));
	for (int32 Phase = 0; Phase < int32(EDelayedRegisterRunPhase::NumPhases); ++Phase)
	{
		FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase(Phase));
	}
	IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::PostDefault, true);

	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
	{
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();

	FModuleManager::Get().UnloadModulesAtShutdown();
	LowLevelTasks::FScheduler::Get().StopWorkers();
	return 0;
}
