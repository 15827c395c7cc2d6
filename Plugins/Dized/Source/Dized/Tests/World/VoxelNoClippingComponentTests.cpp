#include "Layers/FieldStampTestUtilities.h"
#include "World/VoxelNoClippingComponent.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "Layers/VoxelLayers.h"
#include "TestGameThread.h"
#include "UObject/UnrealType.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
	struct FTeleport
	{
		FVector From;
		FVector To;
		float Distance;
	};

	class VoxelNoClippingTest : public FLayerTest
	{
	protected:
		const FVector Start = FVector(100.0, 200.0, 300.0);
		UVoxelVolumeLayer* Layer = nullptr;
		UVoxelLayerStack* Stack = nullptr;
		AActor* Owner = nullptr;
		USceneComponent* Root = nullptr;
		UVoxelNoClippingComponent* Component = nullptr;
		const TSharedRef<std::atomic<int32>> NumSamples = MakeShared<std::atomic<int32>>(0);
		TArray<FTeleport> Teleports;
		TArray<int32> SamplesAtTeleport;

		void SetUp() override
		{
			FLayerTest::SetUp();
			Layer = New<UVoxelVolumeLayer>();
			Stack = NewStack({}, {Layer});
			Owner = World->SpawnActor<AActor>();
		}

		// Inside is where Field is negative. Without a root the owner has none. Field may still run
		// after the test (a background sample in flight): it must capture by value.
		void Make(TFunction<float(const FVector&)> Field, const bool bWithRoot = true)
		{
			FVoxelStampManager::Get(*World).Register(FFieldVolumeStampRuntime::Make(Layer, MoveTemp(Field), NumSamples));
			// The trees are built before the component reads them.
			(void)FVoxelLayers::Get(World);
			FVoxelStampTreeTaskQueue::Drain();

			if (bWithRoot)
			{
				Root = NewObject<USceneComponent>(Owner, TEXT("Root"));
				Owner->SetRootComponent(Root);
				Root->SetWorldLocation(Start);
			}
			Component = NewObject<UVoxelNoClippingComponent>(Owner, TEXT("NoClipping"));
			Component->Layer = FVoxelStackLayer(Stack, Layer);
			Component->SetWorldLocation(Start);
			Component->OnTeleported.AddLambda([this](FVector From, FVector To, float Distance)
			{
				Teleports.Add({From, To, Distance});
				SamplesAtTeleport.Add(NumSamples->load());
			});
			Component->RegisterComponent();
			Component->BeginPlay();
		}

		// Ticks until the background sample has been handled Count times.
		void TickUntilHandled(const int32 Count)
		{
			const int32 Target = NumSamples->load() + Count;
			// A sample is counted when taken and handled on the next tick after it completes.
			ASSERT_TRUE(FTestGameThread::PumpUntil([&]
			{
				Component->TickComponent(0.f, LEVELTICK_All, nullptr);
				return NumSamples->load() > Target;
			}));
		}
	};

	bool IsNear(const FVector& A, const FVector& B)
	{
		return FVector::Dist(A, B) < 1.0;
	}
}

TEST_F(VoxelNoClippingTest, FreeSpaceRightAboveMovesTheOwnerUpFifty)
{
	Make([Floor = Start.Z + 50.0](const FVector& P) { return P.Z >= Floor ? 5.f : -5.f; });
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Component->TickComponent(0.f, LEVELTICK_All, nullptr); return Teleports.Num() > 0; }));
	EXPECT_EQ(Root->GetComponentLocation(), Start + FVector(0.0, 0.0, 50.0));
	EXPECT_EQ(Root->LastMoveTeleport, ETeleportType::ResetPhysics);
	EXPECT_EQ(Teleports[0].From, Start);
	EXPECT_EQ(Teleports[0].To, Start + FVector(0.0, 0.0, 50.0));
	EXPECT_EQ(Teleports[0].Distance, -5.f);
	EXPECT_FALSE(Component->bIsStuck);
}

TEST_F(VoxelNoClippingTest, OnlyTheSpotFiveHundredToTheLeftFreeIsFoundAfterEightySixSamples)
{
	const FVector Free = Start + FVector(0.0, -500.0, 0.0);
	Make([Free](const FVector& P) { return IsNear(P, Free) ? 0.f : -10.f; });
	ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Component->TickComponent(0.f, LEVELTICK_All, nullptr); return Teleports.Num() > 0; }));
	ASSERT_EQ(Teleports.Num(), 1);
	EXPECT_EQ(Root->GetComponentLocation(), Free);
	EXPECT_EQ(Root->NumMoves, 1);
	// The background sample, then nine rings of nine and five of the tenth (a sample of 0 is free).
	EXPECT_EQ(SamplesAtTeleport[0], 1 + 86);
	EXPECT_EQ(Teleports[0].Distance, -10.f);
}

TEST_F(VoxelNoClippingTest, NoFreeSpotWithinTenRingsLeavesTheOwnerStuckWhereItIs)
{
	Make([](const FVector&) { return -10.f; });
	TickUntilHandled(1);
	EXPECT_TRUE(Component->bIsStuck);
	EXPECT_EQ(Root->GetComponentLocation(), Start);
	EXPECT_EQ(Root->NumMoves, 0);
	EXPECT_TRUE(Teleports.IsEmpty());
	// Each handled sample searches all ninety candidates; downward ones are never tried.
	EXPECT_GE(NumSamples->load(), 1 + 90);
}

TEST_F(VoxelNoClippingTest, ASampleOfZeroOrWithoutValueIsOutsideAndClearsStuck)
{
	for (const bool bWithValue : {true, false})
	{
		Make([](const FVector&) { return 0.f; });
		if (!bWithValue)
		{
			// A layer the stack does not hold is in no snapshot: every sample is NaN.
			Component->Layer = FVoxelStackLayer(Stack, New<UVoxelVolumeLayer>());
		}
		Component->bIsStuck = true;
		const int32 Before = NumSamples->load();
		ASSERT_TRUE(FTestGameThread::PumpUntil([&] { Component->TickComponent(0.f, LEVELTICK_All, nullptr); return !Component->bIsStuck; }));
		EXPECT_EQ(Root->NumMoves, 0);
		EXPECT_TRUE(Teleports.IsEmpty());
		EXPECT_LE(NumSamples->load() - Before, 3) << "no search";
		Component->DestroyComponent();
		World->DestroyWorld(false);
		World = UWorld::CreateWorld(EWorldType::Game, false);
		Owner = World->SpawnActor<AActor>();
	}
}

TEST_F(VoxelNoClippingTest, WithoutAutoAdjustNothingIsSearchedAndStuckIsKept)
{
	for (const bool bStuck : {true, false})
	{
		NumSamples->store(0);
		Make([](const FVector&) { return -10.f; });
		Component->bAutoAdjustPlayer = false;
		Component->bIsStuck = bStuck;
		TickUntilHandled(3);
		EXPECT_EQ(Component->bIsStuck, bStuck);
		EXPECT_EQ(Root->NumMoves, 0);
		EXPECT_TRUE(Teleports.IsEmpty());
		EXPECT_LT(NumSamples->load(), 90);
		Component->DestroyComponent();
		World->DestroyWorld(false);
		World = UWorld::CreateWorld(EWorldType::Game, false);
		Owner = World->SpawnActor<AActor>();
	}
}

TEST_F(VoxelNoClippingTest, AnOwnerWithoutRootIsNeitherSearchedNorReported)
{
	// Free only right above the origin, where a search of an owner without location would look.
	Make([](const FVector& P) { return IsNear(P, FVector(0.0, 0.0, 50.0)) ? 5.f : -5.f; }, false);
	Component->SetWorldLocation(FVector::ZeroVector);
	Component->bIsStuck = true;
	TickUntilHandled(3);
	EXPECT_TRUE(Teleports.IsEmpty());
	EXPECT_TRUE(Component->bIsStuck);
	EXPECT_LT(NumSamples->load(), 90);
}

TEST_F(VoxelNoClippingTest, TheSampleIsTakenAtTheComponentTheSearchAroundTheOwner)
{
	// Outside above 1000: the component there keeps the owner inside where it is.
	Make([](const FVector& P) { return P.Z > 1000.0 ? 5.f : -5.f; });
	Component->SetWorldLocation(Start + FVector(0.0, 0.0, 2000.0));
	TickUntilHandled(3);
	EXPECT_TRUE(Teleports.IsEmpty());
	EXPECT_EQ(Root->GetComponentLocation(), Start);

	// Brought down inside, it starts the search, around the owner: ring 10 reaches only 800, all
	// inside, so the owner is stuck. A sample taken above before the move may still be on its way
	// and be handled first, so wait for the search rather than for a count of samples.
	Component->SetWorldLocation(Start);
	EXPECT_TRUE(FTestGameThread::PumpUntil([&]
	{
		Component->TickComponent(0.f, LEVELTICK_All, nullptr);
		return Component->bIsStuck;
	}));
	EXPECT_TRUE(Teleports.IsEmpty());
	EXPECT_EQ(Root->GetComponentLocation(), Start);
}

TEST(VoxelNoClippingReflection, OnTeleportedIsABlueprintAssignableEvent)
{
	const FMulticastDelegateProperty* Property = CastField<FMulticastDelegateProperty>(UVoxelNoClippingComponent::StaticClass()->FindPropertyByName(TEXT("OnTeleported")));
	ASSERT_NE(Property, nullptr);
	EXPECT_TRUE(Property->HasAnyPropertyFlags(CPF_BlueprintAssignable));
	const UFunction* Signature = Property->SignatureFunction;
	ASSERT_NE(Signature, nullptr);
	EXPECT_EQ(Signature->GetPathName(), TEXT("/Script/Dized.VoxelOnTeleported__DelegateSignature"));
	EXPECT_TRUE(Signature->HasAllFunctionFlags(FUNC_Delegate | FUNC_MulticastDelegate));
	TArray<FString> Parameters;
	for (TFieldIterator<FProperty> It(Signature); It; ++It)
	{
		Parameters.Add(It->GetName() + TEXT(":") + It->GetCPPType());
	}
	EXPECT_EQ(Parameters, TArray<FString>({TEXT("InvalidLocation:FVector"), TEXT("CorrectedLocation:FVector"), TEXT("DistanceValueFromQuery:float")}));
}
