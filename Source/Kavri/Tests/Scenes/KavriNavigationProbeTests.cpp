// The walker run's navigation probe in a headless world: a walker carrying a navigation invoker of
// radius 3000 walks 600 units a second over flat voxel terrain; at frame 150 a path 2000 units
// ahead is found and tiles were rebuilt along the way.

#include "Scenes/KavriNavigationProbe.h"

#include "AI/NavigationSystemBase.h"
#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Interfaces/IPluginManager.h"
#include "Misc/DelayedAutoRegister.h"
#include "Modules/ModuleManager.h"
#include "Startup/VoxelStartupFunctions.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Navigation/VoxelNavigationSubsystem.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "Tasks/VoxelTaskContext.h"
#include "TestGameThread.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

#include <gtest/gtest.h>

namespace
{
	// Ground at Z = 850 everywhere.
	class FFlatGroundStampRuntime : public FVoxelVolumeStampRuntime
	{
	public:
		explicit FFlatGroundStampRuntime(const FVoxelVolumeStamp& Stamp)
			: FVoxelVolumeStampRuntime(Stamp)
		{
		}
		FVoxelStampLocalBounds GetAllLocalBounds() const override
		{
			// Reaches a million units each way from the origin, far beyond the 3000 units walked
			// and the path target, so the ground has no edge within the test.
			return {FVoxelBox(FVector(-1e6), FVector(1e6))};
		}
		void ApplySparse(const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform&) const override
		{
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				// Signed distance to the plane: positive above the ground, negative below, so Z
				// 1000 gives 150 and Z 800 gives -50. Positions and results are numbered
				// differently, hence the mapping through GetOutputIndex.
				Query.Distances[Query.GetOutputIndex(Index)] = float(Query.Positions.Z[Index] - 850.0);
			}
		}
	};

	class KavriNavigationProbeTest : public testing::Test
	{
	protected:
		UWorld* World = nullptr;
		// Everything made through New, so that TearDown can mark it as garbage once the world is
		// gone.
		TArray<UObject*> Objects;

		// The voxel foundation as the engine brings it up before a game runs (tickers, start-up
		// functions), for this suite only.
		static void SetUpTestSuite()
		{
			ASSERT_TRUE(FModuleManager::Get().LoadModule(FName(TEXT("VoxelCore"))));
			ASSERT_TRUE(FModuleManager::Get().LoadModule(FName(TEXT("Dized"))));
			for (int32 Phase = 0; Phase <= int32(EDelayedRegisterRunPhase::DeviceProfileManagerReady); ++Phase)
			{
				// Phases run in enum order, and those the process has already been through are
				// skipped so their callbacks don't run twice.
				if (!FDelayedAutoRegisterHelper::HasPhaseRun(EDelayedRegisterRunPhase(Phase)))
				{
					FDelayedAutoRegisterHelper::RunCallbacks(EDelayedRegisterRunPhase(Phase));
				}
			}
			IPluginManager::Get().OnLoadingPhaseComplete().Broadcast(ELoadingPhase::PostDefault, true);
			ASSERT_TRUE(FVoxelStartupFunctions::HasPhase0Run());
		}
		static void TearDownTestSuite()
		{
			// Unloaded in the reverse of the load order.
			FModuleManager::Get().UnloadModule(FName(TEXT("Dized")), true);
			FModuleManager::Get().UnloadModule(FName(TEXT("VoxelCore")), true);
		}

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
		}
		void TearDown() override
		{
			// Queued stamp tree work is finished while the world still exists; the world goes
			// before the layers and stacks it used, and the remaining game thread tasks are
			// flushed last.
			FVoxelStampTreeTaskQueue::Drain();
			World->DestroyWorld(false);
			for (UObject* Object : Objects)
			{
				Object->MarkAsGarbage();
			}
			FVoxelTaskContext::FlushGameThreadTasks();
		}
		template <typename T>
		T* New()
		{
			T* Object = NewObject<T>();
			Objects.Add(Object);
			return Object;
		}
	};
}

TEST_F(KavriNavigationProbeTest, AWalkingInvokerFindsAPathAheadAtFrame150)
{
	UVoxelVolumeLayer* Volume = New<UVoxelVolumeLayer>();
	UVoxelLayerStack* Stack = New<UVoxelLayerStack>();
	// With both layer lists emptied and one volume layer added, the single stamp below is the
	// stack's only source of ground.
	Stack->HeightLayers.Reset();
	Stack->VolumeLayers.Reset();
	Stack->VolumeLayers.Add(Volume);
	Stack->MaxDistance = 10.f;
	FVoxelVolumeStamp Stamp;
	// Has to be the layer listed in the stack, as that links the stamp to the voxel world using
	// the stack.
	Stamp.Layer = Volume;
	Stamp.BlendMode = EVoxelVolumeBlendMode::Override;
	Stamp.LODRange = {0, 20};
	Stamp.BoundsExtensionMultiplier = 0;
	FVoxelStampManager::Get(*World).Register(MakeShared<FFlatGroundStampRuntime>(Stamp));

	AActor* Walker = World->SpawnActor<AActor>();
	ASSERT_TRUE(Walker);
	USceneComponent* Root = NewObject<USceneComponent>(Walker);
	Walker->SetRootComponent(Root);
	Root->RegisterComponentWithWorld(World);
	// 150 units above the ground at 850; the walk changes only X, so this height stays.
	Walker->SetActorLocation(FVector(0, 0, 1000));

	FKavriNavigationProbe Probe(*World, *Walker);
	ASSERT_TRUE(Probe.GetNavigationSystem());
	const TArray<FNavigationInvokerRaw> Invokers = Probe.GetNavigationSystem()->GetInvokerLocations();
	// Fatal on failure, because the next line indexes the first element.
	ASSERT_EQ(Invokers.Num(), 1);
	EXPECT_EQ(Invokers[0].RadiusMax, 3000.f);

	AVoxelWorld* Voxel = World->SpawnActor<AVoxelWorld>();
	ASSERT_TRUE(Voxel);
	Voxel->LayerStack = Stack;
	Voxel->VoxelSize = 100;
	Voxel->NavigationChunkSize = 16;
	// Called after the stack and sizes are set, so the runtime is created with them.
	Voxel->CreateRuntime();

	const TSharedRef<FVoxelNavigationInvokerManager> InvokerManager = FVoxelNavigationInvokerManager::Get(*World);
	// True when no live view is still updating and the runtime has a current state with no newer
	// one pending. Views are held weakly, so expired ones are passed over.
	const auto Settled = [&]
	{
		for (const TWeakPtr<FVoxelNavigationInvokerView>& View : InvokerManager->Views)
		{
			if (const TSharedPtr<FVoxelNavigationInvokerView> Pinned = View.Pin(); Pinned && Pinned->IsUpdating())
			{
				return false;
			}
		}
		return !Voxel->GetRuntime()->NewState && Voxel->GetRuntime()->State;
	};

	constexpr double Speed = 600.0;
	constexpr double DeltaTime = 1.0 / 30.0;
	for (int32 Frame = 1; Frame <= 150; Frame++)
	{
		// 600 / 30 = 20 units a frame, so 150 frames bring the walker to X 3000.
		Walker->SetActorLocation(Walker->GetActorLocation() + FVector(Speed * DeltaTime, 0, 0));
		// Wound back before each tick so that time since the last update can't hold the manager
		// back, as these frames run without waiting for real time.
		InvokerManager->LastUpdateTime = -1.0;
		InvokerManager->Tick();
		Voxel->GetRuntime()->Tick();
	}
	// The navigation around the walker's last place is complete before the query: settled on
	// three pumps in a row, since a view may publish between a tick and the check.
	int32 NumSettled = 0;
	ASSERT_TRUE(FTestGameThread::PumpUntil([&]
	{
		InvokerManager->LastUpdateTime = -1.0;
		InvokerManager->Tick();
		Voxel->GetRuntime()->Tick();
		// One unsettled pump starts the count again: settled, settled, unsettled gives 1, 2, 0,
		// and three more are needed.
		NumSettled = Settled() ? NumSettled + 1 : 0;
		return NumSettled >= 3;
	}, 60.0));

	// The target is X 5000, 2000 ahead of the walker and so within the invoker's radius of 3000.
	EXPECT_TRUE(Probe.FindPathTo(Walker->GetActorLocation() + FVector(2000, 0, 0)));
	EXPECT_EQ(Probe.GetNumPathsFound(), 1);
	EXPECT_GT(Probe.GetTilesRebuilt(), 0);
	EXPECT_TRUE(Probe.GetSummary().Contains(TEXT("tiles rebuilt")));
}
