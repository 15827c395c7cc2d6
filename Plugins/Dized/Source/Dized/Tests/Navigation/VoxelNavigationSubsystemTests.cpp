// The navigation subsystem in a world with a navigation system: the wanted set from bounds
// volumes and its limits, components around a moving invoker and the chunks kept after it left,
// a one-chunk edit that remeshes and re-exports that chunk alone, and component classes that
// cannot carry navigation.

#include "Navigation/VoxelNavigationSubsystem.h"

#include "AI/NavMeshBoundsVolume.h"
#include "AI/NavigationSystemBase.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "Messages/VoxelMessage.h"
#include "Navigation/NavigationTestFixture.h"
#include "Navigation/VoxelNavigationComponent.h"
#include "Navigation/VoxelNavigationMesher.h"
#include "Stamps/VoxelStampManager.h"
#include "TestGameThread.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"
#include "World/VoxelWorldRuntime.h"

#include <gtest/gtest.h>

namespace
{
	// Chunks of 16 cells of 100 units; the ground at Z = 850, inside the chunks of Z key 0.
	class VoxelNavigationSubsystemTest : public FQueryTest
	{
	protected:
		static constexpr double ChunkWorldSize = 1600.0;
		AVoxelWorld* Actor = nullptr;
		UNavigationSystemV1* NavigationSystem = nullptr;
		AActor* Invoker = nullptr;

		void SetUp() override
		{
			FQueryTest::SetUp();
			Stack->MaxDistance = 10.f;
			NavigationSystem = New<UNavigationSystemV1>();
			NavigationSystem->bGenerateNavigationOnlyAroundNavigationInvokers = true;
			FNavigationSystem::SetCurrent(World, NavigationSystem);

			Manager().Register(FTestFunctionStampRuntime::Make(Volume, FVoxelBox(FVector(-100000), FVector(100000)), [](const FVector& P) { return float(P.Z - 850.0); }));

			Actor = World->SpawnActor<AVoxelWorld>();
			ASSERT_TRUE(Actor);
			Actor->LayerStack = Stack;
			Actor->VoxelSize = 100;
			Actor->NavigationChunkSize = 16;
			Invoker = World->SpawnActor<AActor>();
			ASSERT_TRUE(Invoker);
			// Without a root an actor has no location.
			USceneComponent* Root = NewObject<USceneComponent>(Invoker);
			Invoker->SetRootComponent(Root);
			Root->RegisterComponentWithWorld(World);
		}
		void TearDown() override
		{
			FNavigationSystem::SetCurrent(World, nullptr);
			FQueryTest::TearDown();
			FVoxelTaskContext::FlushGameThreadTasks();
		}

		FVoxelWorldRuntime& Runtime() const
		{
			return *Actor->GetRuntime();
		}
		FVoxelNavigationSubsystem& Navigation() const
		{
			return *Runtime().State->FindSubsystem<FVoxelNavigationSubsystem>();
		}
		static FVector ChunkCenter(const int32 X, const int32 Y)
		{
			return FVector((X + 0.5) * ChunkWorldSize, (Y + 0.5) * ChunkWorldSize, 0.5 * ChunkWorldSize);
		}
		// Places the invoker and waits until a state made for its chunks has rendered.
		void MoveInvoker(const FVector& Location, const float Radius)
		{
			Invoker->SetActorLocation(Location);
			NavigationSystem->RegisterNavigationInvoker(*Invoker, Radius, Radius);
			if (!Actor->IsRuntimeCreated())
			{
				Actor->CreateRuntime();
			}
			const TSharedRef<FVoxelNavigationInvokerManager> InvokerManager = FVoxelNavigationInvokerManager::Get(*World);
			InvokerManager->LastUpdateTime = -1.0;
			InvokerManager->Tick();
			ASSERT_TRUE(FTestGameThread::PumpUntil([&]
			{
				for (const TWeakPtr<FVoxelNavigationInvokerView>& View : InvokerManager->Views)
				{
					if (const TSharedPtr<FVoxelNavigationInvokerView> Pinned = View.Pin(); Pinned && Pinned->IsUpdating())
					{
						return false;
					}
				}
				return true;
			}));
			Settle();
		}
		// Ticks until no state computes.
		void Settle() const
		{
			ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Runtime().Tick(); return !Runtime().NewState && Runtime().State; }));
		}
		TArray<FIntVector> ComponentKeys() const
		{
			TArray<FIntVector> Keys;
			for (const auto& Element : Navigation().Components)
			{
				Keys.Add(Element.Key);
			}
			return Keys;
		}
	};
}

TEST(VoxelNavigationWantedChunks, BoundsVolumesAddTheirKeysWithinTheLimit)
{
	const FVoxelNavigationChunkSet None;
	// From one chunk boundary to the next: the chunk and the neighbours starting at its upper faces.
	const TSharedRef<FVoxelNavigationChunkSet> One = FVoxelNavigationSubsystem::ComputeWantedChunks(None, {FVoxelBox(FVector(0), FVector(1600))}, 100.0, 16, 100000, nullptr);
	EXPECT_EQ(One->Num(), 8);
	EXPECT_TRUE(One->Contains(FIntVector(1, 1, 1)));

	IConsoleVariable* MaxChunks = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.navigation.MaxChunks"));
	ASSERT_TRUE(MaxChunks);
	EXPECT_EQ(MaxChunks->GetInt(), 100000);

	TArray<FString> Messages;
	{
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		// 10 x 10 x 1 chunks.
		const TSharedRef<FVoxelNavigationChunkSet> Limited = FVoxelNavigationSubsystem::ComputeWantedChunks(None, {FVoxelBox(FVector(0), FVector(15990, 15990, 10))}, 100.0, 16, 10, nullptr);
		EXPECT_EQ(Limited->Num(), 11);
	}
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].Contains(TEXT("More than 10 navigation chunks processed - throttling"))) << TCHAR_TO_UTF8(*Messages[0]);
}

// An invoker whose radius reaches more chunks than the limit (a radius of 150 km over chunks of
// 16 m: about 3.4 million) reports once and keeps the chunks found up to the limit.
TEST(VoxelNavigationWantedChunks, AnInvokerReachingTooManyChunksIsCutAtTheLimit)
{
	TArray<FString> Messages;
	TSharedPtr<FVoxelNavigationChunkSet> Chunks;
	{
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		Chunks = FVoxelNavigationInvokerView::ComputeChunks({FVector4(0, 0, 0, 150000.0)}, FTransform::Identity, 1600);
	}
	ASSERT_EQ(Messages.Num(), 1);
	EXPECT_TRUE(Messages[0].Contains(TEXT("More than 1M chunks generated by Navigation invoker for chunk size 1600, abording"))) << TCHAR_TO_UTF8(*Messages[0]);
	EXPECT_GE(Chunks->Num(), 1 << 20);
	EXPECT_LE(Chunks->Num(), (1 << 20) + 1);

	// Within the limit, nothing is said.
	Messages.Reset();
	{
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Messages.Add(Message->ToString()); });
		Chunks = FVoxelNavigationInvokerView::ComputeChunks({FVector4(0, 0, 0, 1000.0)}, FTransform::Identity, 1600);
	}
	EXPECT_TRUE(Messages.IsEmpty());
	EXPECT_GT(Chunks->Num(), 0);
}

TEST(VoxelNavigationWantedChunks, KeysPastInt32AreSkippedWithTheThrottlingReport)
{
	const FVoxelNavigationChunkSet None;
	const double Edge = double(MAX_int32) * 1600.0;
	const struct
	{
		const char* Name;
		FVoxelBox Box;
		int32 NumKeys;
	} Cases[] = {
		// Keys 2147483646 ... 2147483648 on X: two fit, the third ends the box.
		{"the last keys", FVoxelBox(FVector(Edge - 1600.0, 0, 0), FVector(Edge + 1601.0, 10, 10)), 2},
		{"far beyond", FVoxelBox(FVector(1e20), FVector(2e20)), 0},
		{"not finite", FVoxelBox(FVector(0), FVector(INFINITY)), 0},
	};
	for (const auto& Case : Cases)
	{
		int32 NumMessages = 0;
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>&) { NumMessages++; });
		const TSharedRef<FVoxelNavigationChunkSet> Keys = FVoxelNavigationSubsystem::ComputeWantedChunks(None, {Case.Box}, 100.0, 16, 100000, nullptr);
		EXPECT_EQ(Keys->Num(), Case.NumKeys) << Case.Name;
		EXPECT_LE(NumMessages, 1) << Case.Name;
		for (const FIntVector& Key : *Keys)
		{
			EXPECT_GE(Key.X, MAX_int32 - 1) << Case.Name;
		}
	}
}

TEST_F(VoxelNavigationSubsystemTest, ChunksAroundAnInvokerGetComponentsAndAPath)
{
	MoveInvoker(ChunkCenter(0, 0), 1000.f);
	// 19 chunks reached; the 9 at Z key 0 hold the ground.
	EXPECT_EQ(Navigation().Chunks.Num(), 19);
	EXPECT_EQ(Navigation().Components.Num(), 9);
	EXPECT_EQ(NavigationSystem->NumOctreeElements(), 9);
	for (const auto& Element : Navigation().Components)
	{
		const UVoxelNavigationComponent* Component = Cast<UVoxelNavigationComponent>(Element.Value.Resolve());
		ASSERT_TRUE(Component);
		EXPECT_TRUE(Component->IsNavigationRelevant());
		EXPECT_TRUE(Component->GetComponentLocation().Equals(FVector(Element.Key) * ChunkWorldSize, 1e-6));
		EXPECT_TRUE(Component->GetComponentScale().Equals(FVector(100.0), 1e-9));
	}

	const FPathFindingResult Path = NavigationSystem->FindPathSync(FPathFindingQuery(FVector(0, 800, 900), FVector(2000, 800, 900)));
	ASSERT_TRUE(Path.IsSuccessful());
	EXPECT_NEAR(Path.Path->GetPathPoints().Last().Z, 850.0, 1.0);
	FNavLocation Projected;
	EXPECT_TRUE(NavigationSystem->ProjectPointToNavigation(FVector(100, 100, 900), Projected));
	EXPECT_NEAR(Projected.Location.Z, 850.0, 1.0);
}

// The invokers are followed at most every 50 ms of the world's game time, however long the wall
// clock ran in between: a slower or busier machine updates the navigation at the same frames.
TEST_F(VoxelNavigationSubsystemTest, InvokersAreFollowedAtMostEvery50MsOfGameTime)
{
	MoveInvoker(ChunkCenter(0, 0), 1000.f);
	const TSharedRef<FVoxelNavigationInvokerManager> InvokerManager = FVoxelNavigationInvokerManager::Get(*World);
	ASSERT_EQ(InvokerManager->Views.Num(), 1);
	const TSharedPtr<FVoxelNavigationInvokerView> View = InvokerManager->Views[0].Pin();
	ASSERT_TRUE(View);
	const TSharedPtr<const FVoxelNavigationChunkSet> Before = View->GetPublishedChunks();
	ASSERT_TRUE(Before);
	const FIntVector Far(6, 0, 0);
	ASSERT_FALSE(Before->Contains(Far));

	Invoker->SetActorLocation(ChunkCenter(6, 0));
	FPlatformProcess::Sleep(0.1f);
	InvokerManager->Tick();
	EXPECT_FALSE(View->IsUpdating());
	EXPECT_EQ(View->GetPublishedChunks(), Before);

	World->Tick(LEVELTICK_All, 0.05f);
	InvokerManager->Tick();
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { return !View->IsUpdating(); }));
	const TSharedPtr<const FVoxelNavigationChunkSet> After = View->GetPublishedChunks();
	ASSERT_TRUE(After);
	EXPECT_TRUE(After->Contains(Far));
}

TEST_F(VoxelNavigationSubsystemTest, AnEditInsideOneChunkRemeshesAndReexportsItAlone)
{
	MoveInvoker(ChunkCenter(0, 0), 1000.f);
	NavigationSystem->Build();
	const int32 NumTiles = NavigationSystem->GetNavMesh().NumTiles();
	const int64 TilesBefore = NavigationSystem->GetNumTilesRebuilt();
	TMap<FIntVector, TSharedPtr<FVoxelNavigationMesh>> Before;
	for (const auto& Element : Navigation().Chunks)
	{
		Before.Add(Element.Key, Element.Value);
	}
	const TSharedPtr<FVoxelState> OldState = Runtime().State;

	// A raised block well inside chunk (0, 0, 0).
	Manager().Register(FTestFunctionStampRuntime::Make(Volume, FVoxelBox(FVector(700, 700, 700), FVector(900, 900, 1000)), [](const FVector& P) { return float(P.Z - 950.0); }));
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Runtime().Tick(); return Runtime().State != OldState && !Runtime().NewState; }));

	FVoxelNavigationSubsystem& Now = Navigation();
	EXPECT_EQ(Now.NumChunksMeshed.load(), 1);
	EXPECT_EQ(Now.NumComponentsUpdated, 1);
	for (const auto& Element : Now.Chunks)
	{
		if (Element.Key == FIntVector(0, 0, 0))
		{
			EXPECT_NE(Element.Value, Before.FindRef(Element.Key));
		}
		else
		{
			EXPECT_EQ(Element.Value, Before.FindRef(Element.Key)) << TCHAR_TO_UTF8(*Element.Key.ToString());
		}
	}

	// The chunk spans tiles 0 ... 1 on X and Y (1000-unit tiles): at most those four are redone.
	const int32 Rebuilt = NavigationSystem->Build();
	EXPECT_GT(Rebuilt, 0);
	EXPECT_LE(Rebuilt, 4);
	EXPECT_LT(Rebuilt, NumTiles);
	EXPECT_EQ(NavigationSystem->GetNumTilesRebuilt(), TilesBefore + Rebuilt);
	FNavLocation Projected;
	ASSERT_TRUE(NavigationSystem->ProjectPointToNavigation(FVector(800, 800, 1000), Projected));
	EXPECT_GT(Projected.Location.Z, 900.0);
}

TEST_F(VoxelNavigationSubsystemTest, ChunksLeftBehindKeepTheirNavigationUpToTheLimit)
{
	const struct
	{
		int32 MaxAdditional;
		TArray<FIntVector> Kept;
	} Cases[] = {
		{0, {}},
		{2, {FIntVector(1, 0, 0), FIntVector(2, 0, 0)}},
	};
	for (const auto& Case : Cases)
	{
		Actor->MaxAdditionalNavigationChunks = Case.MaxAdditional;
		// One chunk per place, one place after the other.
		for (int32 X = 0; X <= 3; X++)
		{
			MoveInvoker(ChunkCenter(X, 0), 1.f);
		}
		TArray<FIntVector> Expected = Case.Kept;
		Expected.Add(FIntVector(3, 0, 0));
		TArray<FIntVector> Keys = ComponentKeys();
		Keys.Sort([](const FIntVector& A, const FIntVector& B) { return A.X < B.X; });
		EXPECT_EQ(Keys, Expected) << Case.MaxAdditional;
		EXPECT_EQ(NavigationSystem->NumOctreeElements(), Expected.Num()) << Case.MaxAdditional;
		// Back to the start for the next case.
		MoveInvoker(ChunkCenter(0, 0), 1.f);
	}
}

TEST_F(VoxelNavigationSubsystemTest, AComponentClassWithoutTheInterfaceGoesBackToThePool)
{
	Actor->NavigationMeshComponent = UPrimitiveComponent::StaticClass();
	MoveInvoker(ChunkCenter(0, 0), 1.f);
	EXPECT_EQ(Navigation().Components.Num(), 0);
	EXPECT_EQ(NavigationSystem->NumOctreeElements(), 0);
	// The chunk's mesh stays; the component made for it is reused rather than a new one each time.
	EXPECT_EQ(Navigation().Chunks.Num(), 1);
	MoveInvoker(ChunkCenter(1, 0), 1.f);
	int32 NumPrimitives = 0;
	for (const FVoxelObjectPtr& Component : Runtime().Components)
	{
		const UObject* Object = Component.Resolve();
		NumPrimitives += Object && Object->GetClass() == UPrimitiveComponent::StaticClass();
	}
	EXPECT_EQ(NumPrimitives, 1);
}

TEST_F(VoxelNavigationSubsystemTest, WithoutANavigationSystemBoundsVolumesChooseTheChunks)
{
	// No system: no invokers, and the bounds volumes are always used.
	FNavigationSystem::SetCurrent(World, nullptr);
	ANavMeshBoundsVolume* Bounds = World->SpawnActor<ANavMeshBoundsVolume>();
	ASSERT_TRUE(Bounds);
	Bounds->SetBounds(FBox(FVector(0), FVector(ChunkWorldSize)));
	Actor->CreateRuntime();
	Settle();
	ASSERT_EQ(Navigation().NavMeshBounds.Num(), 1);
	EXPECT_EQ(Navigation().Chunks.Num(), 8);
	// The four at Z key 0 hold the ground.
	EXPECT_EQ(Navigation().Components.Num(), 4);
}
