/*
 * Checks that moving a stamp starts a new state when it lies inside the box the current state
 * read, and that moving one far away does not. A probe callback, installed before the runtime is
 * created, reads a stamp tree and records the box as a dependency. The tracker made from that
 * record is how a later stamp change reaches the runtime, which looks for it when ticked.
 */
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/VoxelLayers.h"
#include "Stamps/VoxelStampTree.h"
#include "TestGameThread.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"
#include "World/VoxelWorldTestTypes.h"

#include "Layers/LayerTestUtilities.h"

#include <mutex>

namespace
{
	// A voxel world over a stack of its own whose probe subsystem reads the height layer's level-0
	// stamp tree inside a box, as a chunk of a real subsystem would.
	class VoxelWorldProbeTest : public FLayerTest
	{
	protected:
		// Covers 0 to 100 on each axis. The inside stamp moves from 10-20 to 30-40 and stays
		// within it, while the outside one moves from 5000 to 6000 and never touches it.
		const FVoxelBox ProbeBox = FVoxelBox(FVector(0.0), FVector(100.0));
		UVoxelHeightLayer* Height = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		AVoxelWorld* Actor = nullptr;
		// Held around the Add in Probe, so callbacks running at the same time can share the array.
		std::mutex TrackersMutex;
		// Keeps the trackers referenced after Probe returns, until TearDown.
		TArray<TSharedRef<FVoxelDependencyTracker>> Trackers;

		void SetUp() override
		{
			FLayerTest::SetUp();
			Height = New<UVoxelHeightLayer>();
			Stack = NewStack({Height}, {New<UVoxelVolumeLayer>()});
			Actor = World->SpawnActor<AVoxelWorld>();
			Actor->LayerStack = Stack;
		}
		void TearDown() override
		{
			// The runtime goes before the trackers its states depend on, and the base fixture is
			// taken down last.
			Actor->DestroyRuntime();
			Trackers.Reset();
			FLayerTest::TearDown();
		}

		void Probe(FVoxelWorldTestProbeSubsystem& Subsystem)
		{
			FVoxelDependencyCollector Collector(FName(TEXT("VoxelWorldProbeTest")));
			const TSharedPtr<const FVoxelHeightLayerRuntime> Layer = Subsystem.GetLayers()->FindHeightLayer(
				FVoxelWeakStackLayer(EVoxelLayerType::Height, FVoxelObjectPtr(Stack), FVoxelObjectPtr(Height)), Collector);
			ASSERT_TRUE(Layer);
			const TSharedPtr<const FVoxelStampTree> Tree = Layer->StampTrees[0]->Get();
			ASSERT_TRUE(Tree && Tree->Dependency);
			// Tying the dependency to ProbeBox, not to the whole tree, is what lets the far stamp
			// move unnoticed.
			Collector.AddDependency(*Tree->Dependency, ProbeBox);
			const TSharedRef<FVoxelDependencyTracker> Tracker = Subsystem.CreateDependencyTracker(Collector);
			std::lock_guard Lock(TrackersMutex);
			Trackers.Add(Tracker);
		}
		void TickUntilPromoted() const
		{
			FVoxelWorldRuntime& Runtime = *Actor->GetRuntime();
			// Stamp tree tasks are drained before each tick; an empty NewState is the sign of
			// promotion.
			ASSERT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelStampTreeTaskQueue::Drain(); Runtime.Tick(); return !Runtime.NewState; }));
		}
	};
}

TEST_F(VoxelWorldProbeTest, AStampChangeInsideTheReadBoxStartsTheNextState)
{
	const FVoxelWorldTestProbeScope Scope([this](FVoxelWorldTestProbeSubsystem& Subsystem) { Probe(Subsystem); });
	FVoxelStampManager& Manager = FVoxelStampManager::Get(*World);
	const FVoxelStampId Inside = Manager.Register(HeightStamp(Height, MakeBox(FVector(10.0), FVector(20.0))));
	const FVoxelStampId Outside = Manager.Register(HeightStamp(Height, MakeBox(FVector(5000.0), FVector(5010.0))));

	Actor->CreateRuntime();
	// Owned by the delegate: the runtime outlives the test, until a later garbage collection.
	const TSharedRef<int32> NumInvalidated = MakeShared<int32>(0);
	Actor->OnInvalidated(FOnVoxelWorldEvent::CreateLambda([NumInvalidated] { ++*NumInvalidated; }));
	TickUntilPromoted();
	FVoxelWorldRuntime& Runtime = *Actor->GetRuntime();
	// Holding a reference keeps the first state's index readable after its successor has replaced
	// it.
	const TSharedPtr<FVoxelState> First = Runtime.State;
	ASSERT_TRUE(First);

	Manager.Update(Outside, HeightStamp(Height, MakeBox(FVector(6000.0), FVector(6010.0))));
	Runtime.Tick();
	EXPECT_EQ(*NumInvalidated, 0);
	EXPECT_FALSE(Runtime.NewState) << "a change outside what the state read starts nothing";

	Manager.Update(Inside, HeightStamp(Height, MakeBox(FVector(30.0), FVector(40.0))));
	Runtime.Tick();
	EXPECT_EQ(*NumInvalidated, 1);
	ASSERT_TRUE(Runtime.NewState);
	EXPECT_EQ(Runtime.NewState->Index, First->Index + 1);
	TickUntilPromoted();
	EXPECT_EQ(Runtime.State->Index, First->Index + 1);
}
