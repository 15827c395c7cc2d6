#pragma once

// Start-up of the voxel foundation for targets that link VoxelCore: the module, the delayed
// registrations and the plug-in loading phases, after which the global task context exists.

#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Modules/ModuleManager.h"
#include "UObject/UObjectGlobals.h"

namespace Kavri::Fuzz
{
	inline void StartVoxelCore()
	{
		ProcessNewlyLoadedUObjects();
		FModuleManager::Get().LoadModule(FName(TEXT("VoxelCore")));
		for (int32 Phase = 0; Phase <= int32(EDelayedRegisterRunPhase::DeviceProfileManagerReady); ++Phase)
		{
			if (!FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase(Phase)))
			{
				FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase(Phase));
			}
		}
		IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::PostDefault, true);
	}
}
