#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Modules/ModuleManager.h"
#include "ShaderCore.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Singletons/VoxelSingleton.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Tasks/VoxelTaskContext.h"
#include "Tasks/VoxelTicker.h"
#include "HAL/PlatformProcess.h"
#include "Tasks/VoxelTaskContextRegistry.h"
#include "VoxelStartupTestRecord.h"

#include <gtest/gtest.h>

// Registered at static initialisation, in the order 0 then 999, to show that priority decides.
VOXEL_RUN_ON_STARTUP_GAME(TestStartupPriority0)
{
	GetVoxelStartupTestRecord().Add(TEXT("Priority0"));
}

VOXEL_RUN_ON_STARTUP_GAME_FIRST(TestStartupPriority999)
{
	// The module's own first registration (the ticker manager) has the same priority; either may
	// come first, but both come before every priority-0 one.
	GetVoxelStartupTestRecord().Add(TEXT("Priority999"));
}

namespace
{
	// What still existed when the module's singletons were deleted at unload.
	struct FUnloadOrderRecord
	{
		bool bDeleted = false;
		bool bPreUnloadBroadcastFirst = false;
		bool bContextsAlive = false;
		bool bTickerManagerAlive = false;
	};
	FUnloadOrderRecord GUnloadOrderRecord;
	bool GPreUnloadBroadcast = false;

	class FUnloadOrderProbe : public FVoxelSingleton
	{
	public:
		~FUnloadOrderProbe() override
		{
			GUnloadOrderRecord.bDeleted = true;
			GUnloadOrderRecord.bPreUnloadBroadcastFirst = GPreUnloadBroadcast;
			GUnloadOrderRecord.bContextsAlive = GVoxelGlobalTaskContext && GVoxelSynchronousTaskContext;
			GUnloadOrderRecord.bTickerManagerAlive = FVoxelTickerManagerLifetime::Exists();
		}
	};
	// Owned and deleted by the singleton manager.
	[[maybe_unused]] FUnloadOrderProbe* const GUnloadOrderProbe = new FUnloadOrderProbe();

	FVoxelStartupFunctionRegistrant GPhase1Registrant = []
	{
		FVoxelStartupFunctions::Add(1, 999, []
		{
			GetVoxelStartupTestRecord().Add(TEXT("Phase1"));
		});
		FVoxelStartupFunctions::Add(2, 0, []
		{
			GetVoxelStartupTestRecord().Add(TEXT("Phase2"));
		});
		return FVoxelStartupFunctionRegistrant(0, [] {});
	}();

	// Brings the voxel foundation up as the engine would: the module starts, the registration
	// phases run up to the one the start-up registry subscribes in, then the post-default loading
	// phase completes. The tear-down unloads the module and checks the order of its shut-down.
	class FVoxelCoreTestEnvironment : public testing::Environment
	{
	public:
		void SetUp() override
		{
			ASSERT_TRUE(FModuleManager::Get().LoadModule(FName(TEXT("VoxelCore"))));
			for (int32 Phase = 0; Phase <= int32(EDelayedRegisterRunPhase::DeviceProfileManagerReady); ++Phase)
			{
				if (!FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase(Phase)))
				{
					FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase(Phase));
				}
			}
			ASSERT_FALSE(FVoxelStartupFunctions::HasPhase0Run());
			IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::Default, true);
			ASSERT_FALSE(FVoxelStartupFunctions::HasPhase0Run());
			IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::PostDefault, true);
			ASSERT_TRUE(FVoxelStartupFunctions::HasPhase0Run());
			ASSERT_TRUE(GVoxelGlobalTaskContext);
		}

		void TearDown() override
		{
			bool bSawPreUnload = false;
			GVoxelOnPreUnload.AddLambda([&]
			{
				bSawPreUnload = true;
				GPreUnloadBroadcast = true;
				EXPECT_FALSE(GUnloadOrderRecord.bDeleted);
				// Tasks are cancelled and flushed first; contexts and tickers still exist.
				EXPECT_TRUE(GVoxelGlobalTaskContext && GVoxelGlobalTaskContext->IsCancelled());
				EXPECT_EQ(GVoxelGlobalTaskContext->GetNumPendingTasks(), 0);
				EXPECT_TRUE(GVoxelSynchronousTaskContext);
				EXPECT_TRUE(FVoxelTickerManagerLifetime::Exists());
			});
			// A context released while its work still runs is deleted by retries from tasks: the
			// unload waits for them, or the context would be left behind once the workers stop.
			FVoxelTaskContextWeakRef Released;
			{
				TSharedPtr<FVoxelTaskContext> Context = FVoxelTaskContext::Create(FName(TEXT("ReleasedAtUnload")));
				Released = Context->GetWeakRef();
				Context->Dispatch(EVoxelTaskThread::Background, [] { FPlatformProcess::Sleep(0.02f); });
			}
			EXPECT_TRUE(FModuleManager::Get().UnloadModule(FName(TEXT("VoxelCore")), true));
			{
				FVoxelTaskContextRegistry& Registry = FVoxelTaskContextRegistry::Get();
				FVoxelScopeReadLock Lock(Registry.Lock);
				EXPECT_EQ(Registry.GetContextLocked(Released.Index), nullptr) << "a context released with its work running outlived the unload";
			}
			EXPECT_TRUE(bSawPreUnload);
			// Tasks, then the pre-unload event, then the singletons, then the contexts, then the tickers.
			EXPECT_TRUE(GUnloadOrderRecord.bDeleted);
			EXPECT_TRUE(GUnloadOrderRecord.bPreUnloadBroadcastFirst);
			EXPECT_TRUE(GUnloadOrderRecord.bContextsAlive);
			EXPECT_TRUE(GUnloadOrderRecord.bTickerManagerAlive);
			EXPECT_FALSE(GVoxelGlobalTaskContext);
			EXPECT_FALSE(GVoxelSynchronousTaskContext);
			EXPECT_FALSE(FVoxelTickerManagerLifetime::Exists());
		}
	};

	[[maybe_unused]] testing::Environment* const GVoxelCoreTestEnvironment = testing::AddGlobalTestEnvironment(new FVoxelCoreTestEnvironment());
}

TArray<FString>& GetVoxelStartupTestRecord()
{
	static TArray<FString> Record;
	return Record;
}
