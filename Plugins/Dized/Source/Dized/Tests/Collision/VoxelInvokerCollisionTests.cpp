// Collision around invokers: the chunk set of the invoker view, the states that take chunks over
// or drop them, the waiting invoker built on the game thread, and the readiness that counts only
// colliders a component holds.

#include "Collision/VoxelInvokerCollisionSubsystem.h"

#include "Collision/VoxelCollider.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Collision/VoxelCollisionInvokerComponent.h"
#include "Collision/VoxelCollisionInvokers.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Dependencies/VoxelDependencyTracker.h"
#include "Engine/HitResult.h"
#include "Messages/VoxelMessage.h"
#include "Query/QueryTestFixture.h"
#include "Stamps/VoxelStampManager.h"
#include "Stamps/VoxelStampTreeFuture.h"
#include "TestGameThread.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldConfig.h"
#include "World/VoxelWorldRuntime.h"

namespace
{
	// The query stack's sloped plane (Z = 100 + X / 4 for |X|, |Y| <= 1000) under a voxel world of
	// voxel size 100 and collision chunks of 8 cells: 800 units.
	class VoxelInvokerCollisionTest : public FQueryTest
	{
	protected:
		AVoxelWorld* Actor = nullptr;
		UVoxelCollisionInvokerComponent* Invoker = nullptr;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Register(FTestPlaneStampRuntime::Make(Height));
			Actor = World->SpawnActor<AVoxelWorld>();
			ASSERT_TRUE(Actor);
			Actor->LayerStack = Stack;
			Actor->VoxelSize = 100;
			Actor->CollisionChunkSize = 8;
		}
		void TearDown() override
		{
			FQueryTest::TearDown();
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		FVoxelCollisionInvokerManager& Manager() const
		{
			return *FVoxelCollisionInvokerManager::Get(*World);
		}
		UVoxelCollisionInvokerComponent* AddInvoker(const FVector& Location, const float Radius, const bool bWait)
		{
			UVoxelCollisionInvokerComponent* Component = NewObject<UVoxelCollisionInvokerComponent>(Actor);
			Component->Radius = Radius;
			Component->bWaitForVoxelWorld = bWait;
			Component->SetWorldLocation(Location);
			Component->RegisterComponent();
			return Component;
		}
		TSharedRef<FVoxelState> MakeState(const TSharedPtr<FVoxelState>& Previous)
		{
			const TSharedRef<const FVoxelWorldConfig> Config = MakeShared<FVoxelWorldConfig>(*World, *Actor);
			const TSharedRef<FVoxelState> State = MakeShared<FVoxelState>(Config, FVoxelLayers::Get(World), Previous);
			EXPECT_TRUE(FTestGameThread::PumpUntil([&] { State->UpdateStatus(); return State->IsComplete(); }, 60.0));
			return State;
		}
		static FVoxelInvokerCollisionSubsystem& Collision(const FVoxelState& State)
		{
			return State.GetSubsystem<FVoxelInvokerCollisionSubsystem>();
		}
		// Ticks the manager and the runtime until a state rendered and none computes.
		void TickUntilSettled() const
		{
			ASSERT_TRUE(FTestGameThread::PumpUntil([&]
			{
				Manager().Tick();
				Actor->GetRuntime()->Tick();
				return Actor->GetRuntime()->State && !Actor->GetRuntime()->NewState;
			}, 60.0));
		}
		bool TraceDown(const double X, const double Y, FHitResult& Hit) const
		{
			return World->LineTraceSingleByChannel(Hit, FVector(X, Y, 5000), FVector(X, Y, -5000), ECC_Visibility);
		}
	};
}

TEST_F(VoxelInvokerCollisionTest, TheViewPublishesOnlyChangedSetsAndCapsTheKeyCount)
{
	Invoker = AddInvoker(FVector(100, 100, 100), 300, false);
	const TSharedRef<FVoxelCollisionInvokerView> View = Manager().MakeView(800, FTransform::Identity);
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return !View->IsComputing(); }));
	const TSharedPtr<FVoxelCollisionChunkSet> First = View->GetPublishedChunks();
	ASSERT_TRUE(First);
	EXPECT_EQ(First->Num(), 8);
	EXPECT_TRUE(First->Contains(FIntVector(-1, -1, -1)));

	FVoxelDependencyCollector Collector(FName(TEXT("Test")));
	(void)View->GetChunks(Collector);
	const TSharedRef<std::atomic<bool>> Invalidated = MakeShared<std::atomic<bool>>(false);
	const TSharedRef<FVoxelDependencyTracker> Tracker = Collector.Finalize(nullptr, [Invalidated](const FVoxelInvalidationToken&) { *Invalidated = true; });

	// Inside the same chunks: a new set is computed, equal to the old one.
	Invoker->SetWorldLocation(FVector(150, 120, 90));
	View->Update(Manager().Invokers);
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return !View->IsComputing(); }));
	EXPECT_EQ(View->GetPublishedChunks(), First);
	EXPECT_FALSE(Invalidated->load());

	Invoker->bEnabled = false;
	View->Update(Manager().Invokers);
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return !View->IsComputing(); }));
	EXPECT_EQ(View->GetPublishedChunks()->Num(), 0);
	EXPECT_TRUE(Invalidated->load());

	// One sphere reaching past 1048576 chunks stops with the keys collected so far.
	TArray<FString> Messages;
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
	FVoxelCollisionChunkSet Huge;
	EXPECT_FALSE(FVoxelCollisionInvokerView::ComputeChunks(Huge, {FVoxelCollisionInvoker{FVector::ZeroVector, 200.0}}, FTransform::Identity, 1));
	EXPECT_GE(Huge.Num(), FVoxelCollisionInvokerView::MaxChunks);
	EXPECT_LE(Huge.Num(), FVoxelCollisionInvokerView::MaxChunks + 1);
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_EQ(Messages[0], TEXT("More than 1M chunks generated by collision invoker for chunk size 1, abording"));
}

TEST_F(VoxelInvokerCollisionTest, AWaitingInvokerHasItsChunkBuiltBeforeTheTickReturns)
{
	Actor->CreateRuntime();
	TickUntilSettled();
	FHitResult Hit;
	ASSERT_FALSE(TraceDown(100, 100, Hit));

	Invoker = AddInvoker(FVector(100, 100, 300), 1000, true);
	const int32 BuildsBefore = Manager().NumSynchronousBuilds;
	Manager().Tick();
	EXPECT_EQ(Manager().NumSynchronousBuilds, BuildsBefore + 1);
	ASSERT_TRUE(TraceDown(100, 100, Hit));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 125, 15);
	const FVoxelWorldRuntime& Runtime = *Actor->GetRuntime();
	const FVoxelState& Waited = Runtime.NewState ? *Runtime.NewState : *Runtime.State;
	// Only the chunk under the invoker; its neighbours follow asynchronously.
	EXPECT_EQ(Collision(Waited).Components.Num(), 1);
	EXPECT_TRUE(Collision(Waited).Components.Contains(FIntVector(0, 0, 0)));
	EXPECT_FALSE(TraceDown(-300, 100, Hit));

	// The view's new chunk set starts a state that builds the rest around the invoker.
	ASSERT_TRUE(FTestGameThread::PumpUntil([&]
	{
		Manager().Tick();
		Actor->GetRuntime()->Tick();
		return Runtime.State && !Runtime.NewState && Collision(*Runtime.State).Components.Num() > 1;
	}, 60.0));
	const FVoxelInvokerCollisionSubsystem& Settled = Collision(*Runtime.State);
	EXPECT_TRUE(TraceDown(-300, 100, Hit));
	// Chunk K sits at K x 800 with the scale 100.
	for (const auto& It : Settled.Components)
	{
		const UVoxelCollisionComponent* Component = It.Value.Get();
		ASSERT_TRUE(Component);
		EXPECT_EQ(Component->GetComponentLocation(), FVector(It.Key) * 800.0);
		EXPECT_EQ(Component->GetComponentScale(), FVector(100.0));
		EXPECT_EQ(Component->GetCollider(), Settled.Chunks.FindChecked(It.Key).Collider);
	}
	const int32 BuildsSettled = Manager().NumSynchronousBuilds;
	Manager().Tick();
	EXPECT_EQ(Manager().NumSynchronousBuilds, BuildsSettled);
}

// A waiting walker next to a face or a corner of its chunk: the ground under it can be part of a
// neighbour's surface (a chunk's surface stops half a cell short of its faces, and ground just
// below a low face is the lower chunk's). One tick gives every walker ground to stand on. Each
// walker has a chunk of its own, four chunks apart along X, over a strip of flat ground 30 units
// below it.
TEST_F(VoxelInvokerCollisionTest, AWaitingWalkerAtAFaceOrCornerOfItsChunkStandsOnGround)
{
	struct FCase
	{
		const TCHAR* Name;
		FIntVector Side;
	};
	const FCase Cases[] = {
		{TEXT("low X face"), {-1, 0, 0}},
		{TEXT("high X face"), {1, 0, 0}},
		{TEXT("low Y face"), {0, -1, 0}},
		{TEXT("high Y face"), {0, 1, 0}},
		{TEXT("low Z face"), {0, 0, -1}},
		{TEXT("high Z face"), {0, 0, 1}},
		{TEXT("corner ---"), {-1, -1, -1}},
		{TEXT("corner +--"), {1, -1, -1}},
		{TEXT("corner -+-"), {-1, 1, -1}},
		{TEXT("corner ++-"), {1, 1, -1}},
		{TEXT("corner --+"), {-1, -1, 1}},
		{TEXT("corner +-+"), {1, -1, 1}},
		{TEXT("corner -++"), {-1, 1, 1}},
		{TEXT("corner +++"), {1, 1, 1}},
	};
	// Chunks of 800: one unit inside a low face, one unit inside a high face, or the middle.
	const auto Coordinate = [](const int32 Side) { return Side < 0 ? 1. : Side > 0 ? 799. : 400.; };
	TArray<FVector> Walkers;
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); Index++)
	{
		// Chunk (4 x Index, 0, 1).
		const FVector Walker(3200. * Index + Coordinate(Cases[Index].Side.X), Coordinate(Cases[Index].Side.Y), 800. + Coordinate(Cases[Index].Side.Z));
		const TSharedRef<FTestPlaneStampRuntime> Ground = FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, Walker.Z - 30., 0., 3200. * Index - 1200., 3200. * Index + 2000.);
		Ground->Extent = 2000.;
		Register(Ground);
		Walkers.Add(Walker);
	}
	FVoxelStampManager::Get(*World).FlushPendingStamps();
	Actor->CreateRuntime();
	TickUntilSettled();

	for (const FVector& Walker : Walkers)
	{
		AddInvoker(Walker, 100, true);
	}
	Manager().Tick();
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); Index++)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Cases[Index].Name));
		const FVector& Walker = Walkers[Index];
		FHitResult Hit;
		const bool bHit = World->LineTraceSingleByChannel(Hit, Walker, Walker - FVector(0, 0, 200), ECC_Visibility);
		EXPECT_TRUE(bHit) << "no ground under the walker";
		if (bHit)
		{
			EXPECT_NEAR(Hit.ImpactPoint.Z, Walker.Z - 30., 5.);
		}
	}
}

TEST_F(VoxelInvokerCollisionTest, AComputedColliderIsReadyOnlyOnceAComponentHoldsIt)
{
	Invoker = AddInvoker(FVector(100, 100, 300), 500, false);
	FVoxelWorldRuntime Runtime(*Actor);
	const TSharedRef<FVoxelState> State = MakeState(nullptr);
	FVoxelInvokerCollisionSubsystem& Subsystem = Collision(*State);
	const FVoxelInvokerCollisionChunk* Chunk = Subsystem.Chunks.Find(FIntVector(0, 0, 0));
	ASSERT_TRUE(Chunk && Chunk->Collider);
	const TArray<FVector> Positions = {FVector(100, 100, 300)};
	// Computed, but no component holds the collider yet: the walker would fall through.
	EXPECT_FALSE(Subsystem.IsReady(Positions));

	EXPECT_EQ(Subsystem.ComputeChunksSynchronously(Runtime, Positions), 0) << "nothing meshed";
	EXPECT_TRUE(Subsystem.IsReady(Positions));
	const UVoxelCollisionComponent* Component = Subsystem.Components.FindChecked(FIntVector(0, 0, 0)).Get();
	ASSERT_TRUE(Component);
	// The computed collider itself, not a second meshing.
	EXPECT_EQ(Component->GetCollider(), Chunk->Collider);
	FHitResult Hit;
	EXPECT_TRUE(TraceDown(100, 100, Hit));

	// A chunk without surface is ready without a component.
	EXPECT_TRUE(Subsystem.IsReady({FVector(100, 100, 750)}) || !Subsystem.Chunks.Contains(FIntVector(0, 0, 0)));
	State->Render(Runtime);
	EXPECT_TRUE(Subsystem.IsReady(Positions));
}

TEST_F(VoxelInvokerCollisionTest, StatesKeepChunksAcrossAMoveAndDropThemForANewChunkSize)
{
	Invoker = AddInvoker(FVector(100, 100, 300), 500, false);
	FVoxelWorldRuntime Runtime(*Actor);
	const TSharedRef<FVoxelState> First = MakeState(nullptr);
	First->Render(Runtime);
	const FVoxelInvokerCollisionSubsystem& FirstCollision = Collision(*First);
	ASSERT_GT(FirstCollision.Chunks.Num(), 0);
	// A state's chunks move into the next one: what each state had is kept here.
	const auto Colliders = [](const FVoxelInvokerCollisionSubsystem& Subsystem)
	{
		TMap<FIntVector, const FVoxelCollider*> Result;
		for (const auto& It : Subsystem.Chunks)
		{
			Result.Add(It.Key, It.Value.Collider.Get());
		}
		return Result;
	};
	const TMap<FIntVector, const FVoxelCollider*> FirstColliders = Colliders(FirstCollision);

	// Nothing changed: every chunk and component is taken over as it is.
	const TSharedRef<FVoxelState> Same = MakeState(First);
	Same->Render(Runtime);
	const FVoxelInvokerCollisionSubsystem& SameCollision = Collision(*Same);
	EXPECT_EQ(SameCollision.View, FirstCollision.View);
	EXPECT_EQ(Colliders(SameCollision).Num(), FirstColliders.Num());
	for (const auto& It : SameCollision.Chunks)
	{
		EXPECT_EQ(It.Value.Collider.Get(), FirstColliders.FindRef(It.Key));
	}
	const TMap<FIntVector, const FVoxelCollider*> SameColliders = Colliders(SameCollision);
	const TSharedPtr<FVoxelCollisionInvokerView> SameView = SameCollision.View;

	// A moved world gets a new view but keeps the chunks (they are in its local space).
	Actor->SetActorLocation(FVector(50, 0, 0));
	const TSharedRef<FVoxelState> Moved = MakeState(Same);
	Moved->Render(Runtime);
	const FVoxelInvokerCollisionSubsystem& MovedCollision = Collision(*Moved);
	EXPECT_NE(MovedCollision.View, SameView);
	int32 NumKept = 0;
	for (const auto& It : MovedCollision.Chunks)
	{
		if (const FVoxelCollider* const* Before = SameColliders.Find(It.Key))
		{
			EXPECT_EQ(It.Value.Collider.Get(), *Before);
			NumKept++;
		}
	}
	EXPECT_GT(NumKept, 0);
	const TMap<FIntVector, const FVoxelCollider*> MovedColliders = Colliders(MovedCollision);
	const TSharedPtr<FVoxelCollisionInvokerView> MovedView = MovedCollision.View;

	// A new chunk size drops every chunk.
	Actor->CollisionChunkSize = 4;
	const TSharedRef<FVoxelState> Resized = MakeState(Moved);
	const FVoxelInvokerCollisionSubsystem& ResizedCollision = Collision(*Resized);
	EXPECT_TRUE(ResizedCollision.PreviousChunks.IsEmpty());
	EXPECT_NE(ResizedCollision.View, MovedView);
	for (const auto& It : ResizedCollision.Chunks)
	{
		if (const FVoxelCollider* const* Before = MovedColliders.Find(It.Key); Before && It.Value.Collider)
		{
			EXPECT_NE(It.Value.Collider.Get(), *Before);
		}
	}
	Resized->Render(Runtime);
	for (const auto& It : ResizedCollision.Components)
	{
		ASSERT_TRUE(It.Value.IsValid());
		EXPECT_EQ(It.Value->GetComponentScale(), FVector(100.0));
		EXPECT_EQ(It.Value->GetRelativeLocation(), FVector(It.Key) * 400.0);
	}
}

TEST_F(VoxelInvokerCollisionTest, AChangeRemeshesOnlyTheChunksItTouchesAndTheyKeepTheirComponents)
{
	Invoker = AddInvoker(FVector(0, 0, 100), 1500, false);
	FVoxelWorldRuntime Runtime(*Actor);
	const TSharedRef<FVoxelState> First = MakeState(nullptr);
	First->Render(Runtime);
	TMap<FIntVector, const FVoxelCollider*> Before;
	TMap<FIntVector, const UVoxelCollisionComponent*> ComponentsBefore;
	for (const auto& It : Collision(*First).Chunks)
	{
		Before.Add(It.Key, It.Value.Collider.Get());
	}
	for (const auto& It : Collision(*First).Components)
	{
		ComponentsBefore.Add(It.Key, It.Value.Get());
	}
	ASSERT_TRUE(ComponentsBefore.Contains(FIntVector(0, 0, 0)));
	ASSERT_TRUE(Before.FindRef(FIntVector(-2, 0, -1)));

	// A bump over X 300 to 500 only: chunks with X key 0.
	const TSharedRef<FTestPlaneStampRuntime> Bump = FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 350, 0, 300, 500);
	Bump->Extent = 100;
	Register(Bump);
	ASSERT_TRUE(FTestGameThread::PumpUntil([&]
	{
		FQueryTest::Manager().FlushPendingStamps();
		FVoxelStampTreeTaskQueue::Drain();
		return First->IsInvalidated();
	}));

	const TSharedRef<FVoxelState> Second = MakeState(First);
	// Before it renders, the changed chunk's component still holds the old collider: a waiting
	// invoker there stands on collision and nothing is meshed on the game thread.
	const TArray<FVector> OverBump = {FVector(400, 0, 300)};
	EXPECT_TRUE(Collision(*Second).IsReady(OverBump));
	EXPECT_EQ(Collision(*Second).ComputeChunksSynchronously(Runtime, OverBump), 0);
	Second->Render(Runtime);
	const FVoxelInvokerCollisionSubsystem& After = Collision(*Second);
	int32 NumRemeshed = 0;
	for (const auto& It : After.Chunks)
	{
		const bool bRemeshed = It.Value.Collider.Get() != Before.FindRef(It.Key);
		NumRemeshed += bRemeshed ? 1 : 0;
		if (bRemeshed)
		{
			// The chunk under the bump and, through the change's padding, its neighbours.
			EXPECT_GE(It.Key.X, -1) << "chunk " << It.Key.X << ", " << It.Key.Y << ", " << It.Key.Z;
		}
	}
	EXPECT_EQ(After.Chunks.FindChecked(FIntVector(-2, 0, -1)).Collider.Get(), Before.FindRef(FIntVector(-2, 0, -1)));
	EXPECT_GT(NumRemeshed, 0);
	EXPECT_LT(NumRemeshed, After.Chunks.Num());
	EXPECT_NE(After.Chunks.FindChecked(FIntVector(0, 0, 0)).Collider.Get(), Before.FindRef(FIntVector(0, 0, 0)));
	// The changed chunk's component stays and takes the new collider.
	EXPECT_EQ(After.Components.FindChecked(FIntVector(0, 0, 0)).Get(), ComponentsBefore.FindRef(FIntVector(0, 0, 0)));
	EXPECT_EQ(After.Components.FindChecked(FIntVector(0, 0, 0))->GetCollider(), After.Chunks.FindChecked(FIntVector(0, 0, 0)).Collider);
	FHitResult Hit;
	ASSERT_TRUE(TraceDown(400, 0, Hit));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 350, 60);
}
