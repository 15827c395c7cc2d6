/*
 * Collects start-up functions by phase and runs those of phase 0 once, when the engine's
 * PostDefault loading phase completes. The lists live in a function-local static, so Add works
 * even from a static initializer that runs before this file's own.
 */
#include "Startup/VoxelStartupFunctions.h"

#include "Containers/Array.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Startup/VoxelCoreGlobals.h"

#include <algorithm>

namespace
{
	struct FStartupFunction
	{
		int32 Priority = 0;
		TFunction<void()> Function;
	};

	struct FStartupRegistry
	{
		bool bStarted = false;
		TArray<FStartupFunction> Phases[3];
	};

	FStartupRegistry& GetRegistry()
	{
		static FStartupRegistry Registry;
		return Registry;
	}

	// The plug-ins are loaded once the post-default loading phase completes; the subscription
	// itself waits for the engine's registration phase 9.
	FDelayedAutoRegisterHelper GVoxelStartupRegistration(EDelayedRegisterRunPhase::DeviceProfileManagerReady, []
	{
		IPluginManager::Get().OnLoadingPhaseComplete().AddLambda([](ELoadingPhase::Type LoadingPhase, bool bSuccess)
		{
			if (LoadingPhase == ELoadingPhase::PostDefault)
			{
				FVoxelStartupFunctions::RunPhase0();
			}
		});
	});
}

void FVoxelStartupFunctions::Add(int32 Phase, int32 Priority, TFunction<void()> Function)
{
	// Phases 0 and 1 have a list each; any other number, such as 2 or 7, shares the third.
	const int32 PhaseIndex = Phase == 0 ? 0 : Phase == 1 ? 1 : 2;
	GetRegistry().Phases[PhaseIndex].Add(FStartupFunction{Priority, MoveTemp(Function)});
}

void FVoxelStartupFunctions::RunPhase0()
{
	FStartupRegistry& Registry = GetRegistry();
	if (Registry.bStarted)
	{
		return;
	}
	// Set before the functions run, so that one of them calling RunPhase0 again returns at once.
	Registry.bStarted = true;

	// Registrations made while these run join a list that never runs again.
	TArray<FStartupFunction> Functions = MoveTemp(Registry.Phases[0]);
	Registry.Phases[0].Reset();
	// Highest priority first: 0, 10 and 5 run as 10, 5, 0. The sort is not stable, so functions of
	// equal priority must not rely on their order.
	std::sort(Functions.GetData(), Functions.GetData() + Functions.Num(), [](const FStartupFunction& A, const FStartupFunction& B)
	{
		return A.Priority > B.Priority;
	});

	UE_LOG(LogVoxel, Log, TEXT("Running %d voxel start-up function(s) of phase 0"), Functions.Num());
	for (const FStartupFunction& Function : Functions)
	{
		Function.Function();
	}
}

bool FVoxelStartupFunctions::HasPhase0Run()
{
	return GetRegistry().bStarted;
}

int32 FVoxelStartupFunctions::GetNumPending(int32 Phase)
{
	const int32 PhaseIndex = Phase == 0 ? 0 : Phase == 1 ? 1 : 2;
	return GetRegistry().Phases[PhaseIndex].Num();
}
