#include "CoreMinimal.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/Paths.h"
#include "Modules/ModuleInterface.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Utilities/VoxelCoreUtilities.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Tasks/VoxelTaskContext.h"
#include "Tasks/VoxelTicker.h"
#include "Singletons/VoxelSingletonManager.h"

namespace
{
	// The ticker manager must exist before any ticker (the singleton manager is one) is made on the
	// game thread.
	VOXEL_RUN_ON_STARTUP_GAME_FIRST(CreateVoxelTickerManager)
	{
		FVoxelTickerManagerLifetime::Create();
	}

	VOXEL_RUN_ON_STARTUP_GAME(CreateVoxelSingletonManager)
	{
		FVoxelSingletonManager::Create();
	}
}

class FVoxelCoreModule : public IModuleInterface
{
public:
	void StartupModule() override
	{
		const TSharedPtr<IPlugin> Plugin = FVoxelUtilities::GetPlugin();
		if (!Plugin)
		{
			return;
		}
		const FString ShaderDirectory = FPaths::Combine(Plugin->GetBaseDir(), TEXT("Shaders"));
		if (!AllShaderSourceDirectoryMappings().Contains(TEXT("/Plugin/Dized")))
		{
			AddShaderSourceDirectoryMapping(TEXT("/Plugin/Dized"), ShaderDirectory);
		}
	}

	void PreUnloadCallback() override
	{
		if (!GVoxelGlobalTaskContext)
		{
			return;
		}

		// Engine tasks launched by voxel code first (a background sample, a bulk read): they run
		// outside any context and reach for the global one. A stuck one is not waited for long.
		FVoxelUtilities::WaitForEngineAsyncTasks(10.0);

		// Tasks next: once cancelled the flush waits only for the pins and the running tasks.
		GVoxelGlobalTaskContext->CancelTasks();
		GVoxelGlobalTaskContext->FlushAllTasks();

		GVoxelOnPreUnload.Broadcast();

		FVoxelSingletonManager::Destroy();
		FVoxelTaskContext::DestroyGlobalContexts();
		FVoxelTickerManagerLifetime::Destroy();
	}
};

IMPLEMENT_MODULE(FVoxelCoreModule, VoxelCore)
