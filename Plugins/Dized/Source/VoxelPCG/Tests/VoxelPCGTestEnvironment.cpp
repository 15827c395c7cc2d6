// Starts the voxel modules as the engine would before the procedural tests run: the task
// contexts, the singletons (the tracker, the message decorator) and the start-up phases.

#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Modules/ModuleManager.h"
#include "Startup/VoxelStartupFunctions.h"

#include <gtest/gtest.h>

namespace
{
	class FVoxelPCGTestEnvironment : public testing::Environment
	{
	public:
		void SetUp() override
		{
			for (const TCHAR* Module : {TEXT("VoxelCore"), TEXT("VoxelGraph"), TEXT("Dized"), TEXT("VoxelPCG")})
			{
				ASSERT_TRUE(FModuleManager::Get().LoadModule(FName(Module))) << TCHAR_TO_UTF8(Module);
			}
			for (int32 Phase = 0; Phase < int32(EDelayedRegisterRunPhase::NumPhases); ++Phase)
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
			for (const TCHAR* Module : {TEXT("VoxelPCG"), TEXT("Dized"), TEXT("VoxelGraph"), TEXT("VoxelCore")})
			{
				FModuleManager::Get().UnloadModule(FName(Module), true);
			}
		}
	};

	[[maybe_unused]] testing::Environment* const GVoxelPCGTestEnvironment = testing::AddGlobalTestEnvironment(new FVoxelPCGTestEnvironment());
}
