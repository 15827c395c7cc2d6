/*
 * Runs stamp components against a live voxel world, from placing a stamp to sampling it in a
 * computed state. While a state is computed, Probe records one dependency tracker for each test
 * box under that state's index. Moving the sphere actor then queues a stamp change, and flushing
 * the manager must invalidate just the trackers whose box and level the sphere touches. Ticking
 * until another state is promoted makes the new distances visible, so a test samples before and
 * after that wait and keeps the earlier state to compare with.
 */
#include "StampComponentTestTypes.h"

#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Layers/VoxelLayers.h"
#include "Query/QueryTestFixture.h"
#include "Stamps/VoxelStampTree.h"
#include "Stamps/VoxelInstancedStampComponent.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/VoxelStampComponent.h"
#include "TestGameThread.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"
#include "World/VoxelWorldTestTypes.h"
#include "Stamps/ScopedStampBinding.h"

#include <mutex>

namespace
{
	// What each state reads of the volume layer: a box at one level.
	struct FProbe
	{
		const char* Name;
		int32 Level;
		FVoxelBox Box;
	};
	const FVector SphereStart(0, 0, 400);
	const FVector SphereMoved(500, 0, 400);
	// The boxes reach 60 units from their centre on each axis. The last one repeats the first box
	// at level 3, outside the sphere's range of 0 to 2, so only the level can tell their results
	// apart. The expected flags in the test follow this order.
	const FProbe Probes[] = {
		{"the old place", 0, FVoxelBox(SphereStart - 60, SphereStart + 60)},
		{"the new place", 1, FVoxelBox(SphereMoved - 60, SphereMoved + 60)},
		{"far away", 0, FVoxelBox(FVector(5000, 0, 400) - 60, FVector(5000, 0, 400) + 60)},
		{"above the stamp's levels", 3, FVoxelBox(SphereStart - 60, SphereStart + 60)},
	};

	// The query tests' stack with a voxel world over it, whose states read the probes; a sphere
	// (levels 0 to 2) in a stamp actor and the plane in an instanced stamp component, both placed
	// before the voxel world begins play.
	class FStampComponentWorldTest : public FQueryTest
	{
	protected:
		AVoxelStampActor* SphereActor = nullptr;
		UVoxelInstancedStampComponent* Instanced = nullptr;
		AVoxelWorld* VoxelWorld = nullptr;
		TUniquePtr<FVoxelWorldTestProbeScope> ProbeScope;
		std::mutex TrackersMutex;
		// Per state index, one tracker per probe.
		TMap<int32, TArray<TSharedRef<FVoxelDependencyTracker>>> Trackers;

		void SetUp() override
		{
			FQueryTest::SetUp();
			// Installed before the voxel world begins play, so that the first state is already
			// probed.
			ProbeScope = MakeUnique<FVoxelWorldTestProbeScope>([this](FVoxelWorldTestProbeSubsystem& Subsystem) { Probe(Subsystem); });
			FStampComponentTestSphereStamp Sphere;
			Sphere.Layer = Volume;
			Sphere.LODRange = {0, 2};
			SphereActor = World->SpawnActor<AVoxelStampActor>();
			SphereActor->SetActorLocation(SphereStart);
			SphereActor->SetStamp(Sphere);

			AActor* PlaneActor = World->SpawnActor<AActor>();
			Instanced = NewObject<UVoxelInstancedStampComponent>(PlaneActor);
			Instanced->RegisterComponent();
			FStampComponentTestPlaneStamp Plane;
			Plane.Layer = Height;
			Instanced->AddStamp(FVoxelStampRef(Plane));

			VoxelWorld = World->SpawnActor<AVoxelWorld>();
			VoxelWorld->LayerStack = Stack;
			VoxelWorld->bWaitOnBeginPlay = false;
			World->BeginPlay();
			ASSERT_TRUE(VoxelWorld->GetRuntime());
			TickUntilPromoted();
		}
		void TearDown() override
		{
			// The runtime goes first because its states call Probe, which uses this fixture and
			// writes to Trackers.
			VoxelWorld->DestroyRuntime();
			ProbeScope.Reset();
			Trackers.Reset();
			FQueryTest::TearDown();
		}
		void Probe(FVoxelWorldTestProbeSubsystem& Subsystem)
		{
			TArray<TSharedRef<FVoxelDependencyTracker>> StateTrackers;
			for (const FProbe& Each : Probes)
			{
				// A collector for each probe: a shared one would merge the boxes, and one hit
				// would invalidate the trackers of the others too.
				FVoxelDependencyCollector Collector(FName(TEXT("FStampComponentWorldTest")));
				const TSharedPtr<const FVoxelVolumeLayerRuntime> Layer = Subsystem.GetLayers()->FindVolumeLayer(Key(Volume), Collector);
				ASSERT_TRUE(Layer);
				const TSharedPtr<const FVoxelStampTree> Tree = Layer->StampTrees[Each.Level]->Get();
				ASSERT_TRUE(Tree && Tree->Dependency);
				Collector.AddDependency(*Tree->Dependency, Each.Box);
				StateTrackers.Add(Subsystem.CreateDependencyTracker(Collector));
			}
			// The trackers are gathered in a local array and the lock covers only the move into
			// the map, which the test body reads under the same lock.
			const std::lock_guard Lock(TrackersMutex);
			Trackers.Add(Subsystem.State->Index, MoveTemp(StateTrackers));
		}
		// Until a state other than Previous is the world's and no newer one is being computed.
		void TickUntilPromoted(const TSharedPtr<FVoxelState>& Previous = nullptr) const
		{
			FVoxelWorldRuntime& Runtime = *VoxelWorld->GetRuntime();
			// Stamp tree tasks are drained before each tick. With a null Previous, the wait ends
			// at the first state that has no successor under way.
			ASSERT_TRUE(FTestGameThread::PumpUntil([&]
			{
				FVoxelStampTreeTaskQueue::Drain();
				Runtime.Tick();
				return Runtime.State && Runtime.State != Previous && !Runtime.NewState;
			}));
		}
		// The volume layer's distance at Position in the world's current state.
		float SampleState(const FVector& Position) const
		{
			// Holds the state for the whole call, since the query refers to its layers.
			const TSharedPtr<FVoxelState> State = VoxelWorld->GetRuntime()->State;
			const FVoxelQuery Query(0, *State->Layers, *Table, FVoxelDependencyCollector::Null);
			return Query.SampleVolumeLayer(Key(Volume), Positions3D({Position}))[0];
		}
	};
}

TEST_F(FStampComponentWorldTest, PlacedStampsRegisterBeforeTheFirstStateAndFollowTheirActor)
{
	// Keeping this pointer also keeps the state's address in use, so the comparison in
	// TickUntilPromoted can't mistake a new state for the old one.
	const TSharedPtr<FVoxelState> First = VoxelWorld->GetRuntime()->State;
	ASSERT_TRUE(First);
	// Taken while the sphere is still elsewhere: this is the plane's own distance, to which the
	// last check returns once the sphere is hidden.
	const float PlaneAtMoved = SampleState(SphereMoved);
	EXPECT_NEAR(SampleState(SphereStart), -50.f, 1e-3) << "the sphere is in the first state";
	EXPECT_GT(PlaneAtMoved, 0.f) << "above the plane";

	TArray<FVoxelStampChange> Changes;
	const FScopedStampBinding Binding(Manager().FindOrAddLayerList(FVoxelObjectPtr(Volume)), [&](const TConstArrayView<FVoxelStampChange> List) { Changes.Append(List.GetData(), List.Num()); });
	SphereActor->SetActorLocation(SphereMoved);
	// Delivers the move without ticking the world, so the changes and the first state's trackers
	// can be checked before another state is computed.
	Manager().FlushPendingStamps();
	ASSERT_EQ(Changes.Num(), 1);
	ASSERT_TRUE(Changes[0].OldRuntime && Changes[0].NewRuntime) << "one update: {old, new}";
	EXPECT_EQ(Changes[0].OldRuntime->GetTransform().GetTranslation(), SphereStart);
	EXPECT_EQ(Changes[0].NewRuntime->GetTransform().GetTranslation(), SphereMoved);

	{
		// The lock ends with this block. The wait below computes another state, whose Probe takes
		// the same mutex and would block if it were still held.
		const std::lock_guard Lock(TrackersMutex);
		const TArray<TSharedRef<FVoxelDependencyTracker>>* FirstTrackers = Trackers.Find(First->Index);
		ASSERT_TRUE(FirstTrackers && FirstTrackers->Num() == UE_ARRAY_COUNT(Probes));
		// The move touches the old place at level 0 and the new place at level 1, both within
		// levels 0 to 2. The box at X = 5000 is out of reach, and level 3 has no part of the
		// sphere.
		const bool bExpected[] = {true, true, false, false};
		for (int32 Index = 0; Index < FirstTrackers->Num(); ++Index)
		{
			EXPECT_EQ((*FirstTrackers)[Index]->IsInvalidated(), bExpected[Index]) << Probes[Index].Name;
		}
	}

	TickUntilPromoted(First);
	EXPECT_NEAR(SampleState(SphereMoved), -50.f, 1e-3) << "the second state samples the moved sphere";
	EXPECT_GT(SampleState(SphereStart), 0.f) << "and no longer the old one";

	const TSharedPtr<FVoxelState> Second = VoxelWorld->GetRuntime()->State;
	// Hiding unregisters the stamp, and the next state must then be computed without the sphere.
	SphereActor->GetStampComponent()->SetVisibility(false);
	TickUntilPromoted(Second);
	EXPECT_NEAR(SampleState(SphereMoved), PlaneAtMoved, 1e-3) << "hidden, the plane's value is back";
}
