#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Modules/ModuleManager.h"
#include "Startup/VoxelStartupFunctions.h"

#include <gtest/gtest.h>

namespace
{
	// The network tests need what the engine brings up before a game runs: the voxel foundation
	// (tickers, start-up functions, among them the one adding the voxel channel to every net
	// driver) and the world module.
	class FVoxelNetworkTestEnvironment : public testing::Environment
	{
	public:
		void SetUp() override
		{
			ASSERT_TRUE(FModuleManager::Get().LoadModule(FName(TEXT("VoxelCore"))));
			ASSERT_TRUE(FModuleManager::Get().LoadModule(FName(TEXT("Dized"))));
			for (int32 Phase = 0; Phase <= int32(EDelayedRegisterRunPhase::DeviceProfileManagerReady); ++Phase)
			{
				if (!FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase(Phase)))
				{
					FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase(Phase));
				}
			}
			IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::PostDefault, true);
			ASSERT_TRUE(FVoxelStartupFunctions::HasPhase0Run());
		}

		void TearDown() override
		{
			FModuleManager::Get().UnloadModule(FName(TEXT("Dized")), true);
			FModuleManager::Get().UnloadModule(FName(TEXT("VoxelCore")), true);
		}
	};

	[[maybe_unused]] testing::Environment* const GVoxelNetworkTestEnvironment = testing::AddGlobalTestEnvironment(new FVoxelNetworkTestEnvironment());
}
