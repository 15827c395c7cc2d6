/*
 * Covers how camera and LOD volume components become the invoker snapshots that the chunk tree
 * reads. Registered components enter the sets of the world's manager, whose tick gathers them for
 * its views. A view rounds the values and publishes a new snapshot in local chunk units when they
 * have changed. Publishing can finish after the tick has returned, so the tests wait for the
 * pending update before they look at the result. FReader reads a view as a dependent would and
 * counts how often it is invalidated.
 */
#include "Render/VoxelRenderInvokers.h"

#include "Dependencies/VoxelDependencyCollector.h"
#include "Engine/World.h"
#include "Render/VoxelRenderChunkTree.h"
#include "Trees/VoxelAABBTree.h"
#include "GameFramework/Actor.h"
#include "Invokers/VoxelCameraInvokerComponent.h"
#include "Invokers/VoxelLODVolumeComponent.h"
#include "Tasks/VoxelTaskContext.h"
#include "TestGameThread.h"
#include "UObject/GCObject.h"
#include "World/VoxelWorldConfig.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// Gives each test a world and an actor to own the components. The configuration makes a render
	// chunk 100 * 32 = 3200 units wide, the divisor in the expected values, and turns the camera
	// off as an invoker so that the points come from the registered components.
	class VoxelRenderInvokersTest : public testing::Test
	{
	protected:
		UWorld* World = nullptr;
		AActor* Owner = nullptr;
		FVoxelWorldConfig Config;

		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_TRUE(World);
			Owner = World->SpawnActor<AActor>();
			Config.VoxelSize = 100;
			Config.RenderChunkSize = 32;
			Config.bUseCameraAsInvoker = false;
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// Runs what is still queued for the game thread, so that it is not left over for the
			// next test.
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		TSharedRef<FVoxelRenderInvokersManager> GetManager() const
		{
			return FVoxelRenderInvokersManager::Get(*World);
		}

		template <typename T>
		T* NewComponent(const FVector& Location)
		{
			T* Component = NewObject<T>(Owner);
			Component->SetWorldLocation(Location);
			// Registered after it is placed, so that the component is already at its location when
			// it becomes known to the manager.
			Component->RegisterComponent();
			return Component;
		}

		// Runs the manager's tick until the view's update is published.
		static void Settle(FVoxelRenderInvokersView& View)
		{
			ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return !View.PendingUpdate.IsValid() || View.PendingUpdate.IsComplete(); }));
		}
		void Tick(FVoxelRenderInvokersView& View) const
		{
			GetManager()->Tick();
			Settle(View);
		}
	};

	// Counts the invalidations of everything that read the view.
	struct FReader
	{
		// Shared, because the invalidation callback keeps its own reference to the counter.
		TSharedRef<int32> NumInvalidations = MakeShared<int32>(0);
		TSharedPtr<FVoxelDependencyTracker> Tracker;

		void Read(FVoxelRenderInvokersView& View)
		{
			// Reading through a collector records the dependency, which is the point here; the
			// returned future is not needed.
			FVoxelDependencyCollector Collector(FName(TEXT("Test")));
			(void)View.GetInvokers(Collector);
			Tracker = Collector.Finalize(nullptr, [Count = NumInvalidations](const FVoxelInvalidationToken&) { ++*Count; });
		}
	};
}

TEST_F(VoxelRenderInvokersTest, CameraInvokersRoundToTheirPrecisionAndPublishOnlyChanges)
{
	UVoxelCameraInvokerComponent* Camera = NewComponent<UVoxelCameraInvokerComponent>(FVector(149.9, 150.0, -150.0));
	// Registering twice keeps one entry.
	GetManager()->CameraInvokers.Add(Camera);
	EXPECT_EQ(GetManager()->CameraInvokers.Num(), 1);

	const TSharedRef<FVoxelRenderInvokersView> View = GetManager()->CreateView(Config);
	Settle(*View);
	ASSERT_EQ(View->LastCameraPoints.Num(), 1);
	// Rounds to the nearest multiple of 100 with ties going up, as floor(x / 100 + 0.5) does:
	// 149.9 gives 100, 150 gives 200 and -150 gives -100.
	EXPECT_EQ(View->LastCameraPoints[0], FVector(100.0, 200.0, -100.0));
	const TSharedPtr<FVoxelRenderInvokers> First = View->GetPublishedInvokers();
	ASSERT_TRUE(First);
	ASSERT_EQ(First->Points.Num(), 1);
	EXPECT_EQ(First->Points[0], FVector(100.0, 200.0, -100.0) / 3200.0);

	FReader Reader;
	Reader.Read(*View);

	// Less than half the precision: nothing is published.
	Camera->SetWorldLocation(FVector(120.0, 180.0, -120.0));
	Tick(*View);
	// Compares the snapshot's address. An equal but newly published one would fail, as it would
	// invalidate its readers for nothing.
	EXPECT_EQ(View->GetPublishedInvokers(), First);
	EXPECT_EQ(*Reader.NumInvalidations, 0);

	Camera->SetWorldLocation(FVector(260.0, 180.0, -120.0));
	Tick(*View);
	ASSERT_NE(View->GetPublishedInvokers(), First);
	EXPECT_EQ(View->GetPublishedInvokers()->Points[0], FVector(300.0, 200.0, -100.0) / 3200.0);
	EXPECT_EQ(*Reader.NumInvalidations, 1);

	// Disabled, then unregistered: the point goes, and the view keeps an empty snapshot.
	Camera->bEnabled = false;
	Tick(*View);
	EXPECT_EQ(View->GetPublishedInvokers()->Points.Num(), 0);
	Camera->bEnabled = true;
	Camera->UnregisterComponent();
	EXPECT_EQ(GetManager()->CameraInvokers.Num(), 0);
}

TEST_F(VoxelRenderInvokersTest, AZeroOrNaNPrecisionDoesNotRound)
{
	// Rounding by 0 would divide by zero, and a NaN result is unequal to itself, so it would look
	// like a change at each tick. The two ticks below check that nothing is published. 123.25 is
	// exact in binary, which allows an exact comparison.
	for (const float Precision : {0.0f, std::numeric_limits<float>::quiet_NaN()})
	{
		UVoxelCameraInvokerComponent* Camera = NewComponent<UVoxelCameraInvokerComponent>(FVector(123.25, 0.0, 0.0));
		Camera->PositionPrecision = Precision;
		const TSharedRef<FVoxelRenderInvokersView> View = GetManager()->CreateView(Config);
		Settle(*View);
		const TSharedPtr<FVoxelRenderInvokers> First = View->GetPublishedInvokers();
		ASSERT_TRUE(First);
		EXPECT_EQ(First->Points[0].X, 123.25 / 3200.0);

		FReader Reader;
		Reader.Read(*View);
		Tick(*View);
		Tick(*View);
		EXPECT_EQ(View->GetPublishedInvokers(), First);
		EXPECT_EQ(*Reader.NumInvalidations, 0);
		// The next round expects its own camera as the first point, so this one has to leave the
		// set.
		Camera->UnregisterComponent();
	}
}

TEST_F(VoxelRenderInvokersTest, LODVolumesMakeRecordsAndEntries)
{
	UVoxelLODVolumeComponent* Sphere = NewComponent<UVoxelLODVolumeComponent>(FVector(1040.0, -60.0, 0.0));
	Sphere->SetWorldScale3D(FVector(2.0));
	Sphere->MinLOD = 2;
	UVoxelLODVolumeComponent* Box = NewComponent<UVoxelLODVolumeComponent>(FVector(0.0));
	Box->Type = EVoxelLODInvokerType::Box;
	Box->SetWorldRotation(FRotator(0.0, 45.4, 0.0));
	Box->MinLOD = -2;

	const TSharedRef<FVoxelRenderInvokersView> View = GetManager()->CreateView(Config);
	Settle(*View);
	ASSERT_EQ(View->LastLODVolumes.Num(), 2);
	const FVoxelLODVolumeRecord& SphereRecord = View->LastLODVolumes[0];
	// Positions round as for cameras: 1040 to 1000 and -60 to -100. The recorded radius is 1000
	// times the scale of 2, and a sphere records no yaw.
	EXPECT_EQ(SphereRecord.PositionX, 1000.0);
	EXPECT_EQ(SphereRecord.PositionY, -100.0);
	EXPECT_EQ(SphereRecord.SphereRadius, 2000.0);
	EXPECT_EQ(SphereRecord.Yaw, 0.0);
	const FVoxelLODVolumeRecord& BoxRecord = View->LastLODVolumes[1];
	EXPECT_NEAR(BoxRecord.Yaw, 45.0, 1e-9);
	EXPECT_EQ(BoxRecord.SphereRadius, 0.0);
	// The record keeps the negative LOD as it was set, while the snapshot raises it to 0.
	EXPECT_EQ(BoxRecord.MinLOD, -2);

	const TSharedPtr<FVoxelRenderInvokers> Invokers = View->GetPublishedInvokers();
	ASSERT_TRUE(Invokers);
	ASSERT_EQ(Invokers->LODVolumes.Num(), 2);
	// The scale is not applied to the snapshot's radius.
	EXPECT_EQ(Invokers->LODVolumes[0].Radius, 0.3125);
	EXPECT_EQ(Invokers->LODVolumes[0].MinLOD, 2);
	EXPECT_EQ(Invokers->LODVolumes[1].MinLOD, 0);
	EXPECT_EQ(Invokers->LODVolumes[1].Extent, FVector(1000.0 / 3200.0));
	EXPECT_EQ(Invokers->Tree->NumElements(), 2);

	// The sphere's bounds contain its radius; the rotated box's reach its diagonal.
	int32 Required = 0;
	// Both volumes touch this LOD-3 chunk, one asking for LOD 2 and the other for LOD 0; the finer
	// one wins.
	EXPECT_TRUE(Invokers->GetRequiredLOD(FVoxelRenderChunkKey{3, 0, -8, -8}, Required));
	EXPECT_EQ(Required, 0);

	// Disabling a volume removes its record and publishes once.
	FReader Reader;
	Reader.Read(*View);
	Box->bEnabled = false;
	Tick(*View);
	EXPECT_EQ(View->LastLODVolumes.Num(), 1);
	EXPECT_EQ(*Reader.NumInvalidations, 1);

	const FBoxSphereBounds Bounds = Sphere->CalcBounds(Sphere->GetComponentTransform());
	EXPECT_EQ(Bounds.BoxExtent, FVector(2000.0));
	EXPECT_EQ(Bounds.SphereRadius, 2000.0);
}

TEST_F(VoxelRenderInvokersTest, GetInvokersWaitsForThePendingUpdate)
{
	NewComponent<UVoxelCameraInvokerComponent>(FVector(3200.0, 0.0, 0.0));
	const TSharedRef<FVoxelRenderInvokersView> View = GetManager()->CreateView(Config);
	FVoxelDependencyCollector Collector(FName(TEXT("Test")));
	// Requested before the pending update has been waited for, so the future has to deliver that
	// update's result.
	const TVoxelFuture<FVoxelRenderInvokers> Future = View->GetInvokers(Collector);
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return Future.IsComplete(); }));
	ASSERT_EQ(Future.GetValueChecked()->Points.Num(), 1);
	EXPECT_EQ(Future.GetValueChecked()->Points[0], FVector(1.0, 0.0, 0.0));
	EXPECT_EQ(Future.GetValueChecked(), View->GetPublishedInvokers().ToSharedRef());
}

TEST_F(VoxelRenderInvokersTest, ComponentsTheCollectorClearsLeaveTheirSets)
{
	struct FClearingCollector : FReferenceCollector
	{
		UObject* Cleared = nullptr;
		// Acts like a garbage collection that clears one object by setting the reference to null.
		// The manager has to drop that entry from its set and keep the others.
		void HandleObjectReference(UObject*& Object, const UObject*) override
		{
			if (Object == Cleared)
			{
				Object = nullptr;
			}
		}
	};
	UVoxelCameraInvokerComponent* Kept = NewComponent<UVoxelCameraInvokerComponent>(FVector(0.0));
	UVoxelLODVolumeComponent* Volume = NewComponent<UVoxelLODVolumeComponent>(FVector(0.0));
	UVoxelLODVolumeComponent* Gone = NewComponent<UVoxelLODVolumeComponent>(FVector(0.0));
	FClearingCollector Collector;
	Collector.Cleared = Gone;
	GetManager()->AddReferencedObjects(Collector);
	EXPECT_EQ(GetManager()->LODVolumes.Num(), 1);
	EXPECT_TRUE(GetManager()->LODVolumes.Contains(Volume));
	EXPECT_TRUE(GetManager()->CameraInvokers.Contains(Kept));
}

TEST_F(VoxelRenderInvokersTest, ViewsFollowTheirSubsystemsAndTheConfiguration)
{
	FVoxelWorldConfig Moved = Config;
	// A move of 0.00005 is within the tolerance, and one of 0.0002 is beyond it.
	Moved.LocalToWorld.SetTranslation(FVector(0.00005, 0.0, 0.0));
	EXPECT_TRUE(FVoxelRenderInvokersManager::CanReuseView(Config, Moved));
	Moved.LocalToWorld.SetTranslation(FVector(0.0002, 0.0, 0.0));
	EXPECT_FALSE(FVoxelRenderInvokersManager::CanReuseView(Config, Moved));
	FVoxelWorldConfig Turned = Config;
	// A quaternion and its negation describe the same rotation, so this one equals the identity.
	Turned.LocalToWorld.SetRotation(FQuat(0.0, 0.0, 0.0, -1.0));
	EXPECT_TRUE(FVoxelRenderInvokersManager::CanReuseView(Config, Turned));
	FVoxelWorldConfig Resized = Config;
	// The chunk size sets the unit of the published points, so a view made for another size can't
	// be shared.
	Resized.RenderChunkSize = 64;
	EXPECT_FALSE(FVoxelRenderInvokersManager::CanReuseView(Config, Resized));

	// A world transform moves the points into local chunk units.
	FVoxelWorldConfig Shifted = Config;
	Shifted.LocalToWorld.SetTranslation(FVector(3200.0, 0.0, 0.0));
	NewComponent<UVoxelCameraInvokerComponent>(FVector(0.0));
	TSharedPtr<FVoxelRenderInvokersView> View = GetManager()->CreateView(Shifted);
	Settle(*View);
	EXPECT_EQ(View->GetPublishedInvokers()->Points[0], FVector(-1.0, 0.0, 0.0));

	EXPECT_EQ(GetManager()->Views.Num(), 1);
	// The manager does not keep a view alive: once the last owner lets go, the next tick removes
	// its entry.
	View.Reset();
	GetManager()->Tick();
	EXPECT_EQ(GetManager()->Views.Num(), 0);
}
