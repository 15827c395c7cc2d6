// Shifting an actor with the world's origin, and placements relative to an attach parent.

#include "Components/SceneComponent.h"
#include "SceneComponentHookTestTypes.h"
#include "Engine/EngineTypeNames.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Each test starts with a fresh game world holding one actor whose root is a plain scene
	// component, and the tests add further components to that actor as they need them.
	class FActorWorldOffsetTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_NE(World, nullptr);
			Actor = World->SpawnActor<AActor>();
			ASSERT_NE(Actor, nullptr);
			// The root is in place before a test body runs, so tests can attach children to it and
			// place it without a null check.
			Root = NewObject<USceneComponent>(Actor);
			Actor->SetRootComponent(Root);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// The collection comes after the world is destroyed, so that what one test made is not
			// carried into the next.
			CollectGarbage();
		}

		// These are raw pointers that keep nothing alive; they are meant for use between SetUp and
		// TearDown only.
		UWorld* World = nullptr;
		AActor* Actor = nullptr;
		USceneComponent* Root = nullptr;
	};
}

// The shift is added to what has no parent: (10, 0, 0) + (1, 2, 3) gives (11, 2, 3) for the root,
// while the attached component keeps its world location.
TEST_F(FActorWorldOffsetTest, MovesTheRootAndUnattachedComponentsOnly)
{
	USceneComponent* Loose = NewObject<USceneComponent>(Actor);
	USceneComponent* Child = NewObject<USceneComponent>(Actor);
	Root->SetWorldLocation(FVector(10, 0, 0));
	Loose->SetWorldLocation(FVector(0, 20, 0));
	ASSERT_TRUE(Child->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform));
	// Placed last, after the root has moved and the attachment is made, so (0, 0, 30) is the
	// child's world location when the shift comes.
	Child->SetWorldLocation(FVector(0, 0, 30));

	Actor->ApplyWorldOffset(FVector(1, 2, 3), true);
	EXPECT_EQ(Root->GetComponentLocation(), FVector(11, 2, 3));
	EXPECT_EQ(Loose->GetComponentLocation(), FVector(1, 22, 3));
	EXPECT_EQ(Child->GetComponentLocation(), FVector(0, 0, 30)) << "children are not carried along";
}

// As the engine: every component hears the shift, which moves location and bounds in place
// without a bounds update.
TEST_F(FActorWorldOffsetTest, EveryComponentHearsTheShiftWithoutABoundsUpdate)
{
	UTestHookedSceneComponent* Loose = NewObject<UTestHookedSceneComponent>(Actor);
	UTestHookedSceneComponent* Child = NewObject<UTestHookedSceneComponent>(Actor);
	Loose->SetWorldLocation(FVector(0, 20, 0));
	ASSERT_TRUE(Child->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform));
	Child->SetWorldLocation(FVector(0, 0, 30));
	// The counts are taken after the placements, which may update bounds themselves, so that the
	// comparison at the end sees the effect of the shift alone.
	const int32 LooseBoundsUpdates = Loose->NumUpdateBounds;
	const int32 ChildBoundsUpdates = Child->NumUpdateBounds;

	Actor->ApplyWorldOffset(FVector(1, 2, 3), true);
	EXPECT_EQ(Loose->NumWorldOffsets, 1);
	// The child is told of the shift although its location stays at (0, 0, 30): hearing and moving
	// are checked apart.
	EXPECT_EQ(Child->NumWorldOffsets, 1);
	EXPECT_EQ(Loose->GetComponentLocation(), FVector(1, 22, 3));
	EXPECT_EQ(Loose->Bounds.Origin, FVector(1, 22, 3)) << "the bounds move with it";
	EXPECT_EQ(Child->GetComponentLocation(), FVector(0, 0, 30));
	EXPECT_EQ(Child->Bounds.Origin, FVector(0, 0, 30));
	EXPECT_EQ(Loose->NumUpdateBounds, LooseBoundsUpdates);
	EXPECT_EQ(Child->NumUpdateBounds, ChildBoundsUpdates);
}

TEST_F(FActorWorldOffsetTest, RelativePlacementFollowsTheParent)
{
	USceneComponent* Child = NewObject<USceneComponent>(Actor);
	// FRotator takes pitch, yaw, roll, so this is a yaw of 90 degrees.
	Root->SetWorldTransform(FTransform(FRotator(0, 90, 0), FVector(100, 0, 0)));
	ASSERT_TRUE(Child->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform));

	Child->SetRelativeLocationAndRotation(FVector(10, 0, 0), FRotator(0, 45, 0));
	// Rotating (10, 0, 0) by 90 degrees of yaw gives (0, 10, 0), and adding the parent's (100, 0,
	// 0) gives (100, 10, 0). The yaws add up in the same way, 90 + 45 = 135. The tolerance absorbs
	// the rounding of the rotation.
	EXPECT_TRUE(Child->GetComponentLocation().Equals(FVector(100, 10, 0), 1e-9)) << "the parent's yaw turns X into Y";
	EXPECT_NEAR(Child->GetComponentRotation().Yaw, 135, 1e-9);
	EXPECT_TRUE(Child->GetRelativeLocation().Equals(FVector(10, 0, 0), 1e-9));
	EXPECT_NEAR(Child->GetRelativeRotation().Yaw, 45, 1e-9);

	// Unattached, relative is the world placement.
	USceneComponent* Loose = NewObject<USceneComponent>(Actor);
	Loose->SetRelativeLocationAndRotation(FVector(1, 2, 3), FRotator(0, 10, 0));
	EXPECT_EQ(Loose->GetComponentLocation(), FVector(1, 2, 3));
}

TEST(EngineTypeNames, WorldTypesAndNetModes)
{
	// FString makes this a comparison of text; EXPECT_EQ on two character pointers would compare
	// addresses.
	EXPECT_EQ(FString(LexToString(EWorldType::Game)), TEXT("Game"));
	EXPECT_EQ(FString(LexToString(EWorldType::PIE)), TEXT("PIE"));
	EXPECT_EQ(ToString(NM_Standalone), TEXT("Standalone"));
	EXPECT_EQ(ToString(NM_ListenServer), TEXT("ListenServer"));
	// NM_MAX is the end marker of the enumeration and no net mode, so it shows what a value
	// without a name gives.
	EXPECT_EQ(ToString(NM_MAX), TEXT("Unknown"));
}
