#include "StampComponentTestTypes.h"

#include "Query/QueryTestFixture.h"
#include "Stamps/VoxelInstancedStampComponent.h"
#include "Stamps/VoxelStampActor.h"
#include "Stamps/VoxelStampComponent.h"
#include "TestGameThread.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

namespace
{
	// The query tests' stack with a voxel world over it; a sphere in a stamp actor and the plane in
	// an instanced stamp component, both placed before the voxel world begins play.
	class FStampComponentWorldTest : public FQueryTest
	{
	protected:
		AVoxelStampActor* SphereActor = nullptr;
		UVoxelInstancedStampComponent* Instanced = nullptr;
		AVoxelWorld* VoxelWorld = nullptr;

		void SetUp() override
		{
			FQueryTest::SetUp();
			FStampComponentTestSphereStamp Sphere;
			Sphere.Layer = Volume;
			SphereActor = World->SpawnActor<AVoxelStampActor>();
			SphereActor->SetActorLocation(FVector(0, 0, 100));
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
			VoxelWorld->DestroyRuntime();
			FQueryTest::TearDown();
		}
		// Until a state other than Previous is the world's and no newer one is being computed.
		void TickUntilPromoted(const TSharedPtr<FVoxelState>& Previous = nullptr) const
		{
			FVoxelWorldRuntime& Runtime = *VoxelWorld->GetRuntime();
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
			const TSharedPtr<FVoxelState> State = VoxelWorld->GetRuntime()->State;
			const FVoxelQuery Query(0, *State->Layers, *Table, FVoxelDependencyCollector::Null);
			return Query.SampleVolumeLayer(Key(Volume), Positions3D({Position}))[0];
		}
	};
}

TEST_F(FStampComponentWorldTest, PlacedStampsRegisterBeforeTheFirstStateAndFollowTheirActor)
{
	const TSharedPtr<FVoxelState> First = VoxelWorld->GetRuntime()->State;
	ASSERT_TRUE(First);
	const FVector Moved(500, 0, 100);
	const float PlaneAtMoved = SampleState(Moved);
	EXPECT_NEAR(SampleState(FVector(0, 0, 100)), -50.f, 1e-3) << "the sphere is in the first state";
	EXPECT_GT(PlaneAtMoved, -50.f);

	TArray<FVoxelStampChange> Changes;
	Manager().FindOrAddLayerList(FVoxelObjectPtr(Volume))->OnChanged.AddLambda([&](const TConstArrayView<FVoxelStampChange> List) { Changes.Append(List.GetData(), List.Num()); });
	SphereActor->SetActorLocation(Moved);
	Manager().FlushPendingStamps();
	ASSERT_EQ(Changes.Num(), 1);
	ASSERT_TRUE(Changes[0].OldRuntime && Changes[0].NewRuntime) << "one update: {old, new}";
	EXPECT_EQ(Changes[0].OldRuntime->GetTransform().GetTranslation(), FVector(0, 0, 100));
	EXPECT_EQ(Changes[0].NewRuntime->GetTransform().GetTranslation(), Moved);

	TickUntilPromoted(First);
	EXPECT_NEAR(SampleState(Moved), -50.f, 1e-3) << "the second state samples the moved sphere";

	const TSharedPtr<FVoxelState> Second = VoxelWorld->GetRuntime()->State;
	SphereActor->GetStampComponent()->SetVisibility(false);
	TickUntilPromoted(Second);
	EXPECT_NEAR(SampleState(Moved), PlaneAtMoved, 1e-3) << "hidden, the plane's value is back";
}
