// Scene components placed under their attach parent: the relative placement is kept and the child
// follows every move of the parent, through any depth.

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// Holds three separate components with the world as their outer. No actor owns them and the
	// tests do not register them, so the attachment arithmetic is exercised on its own.
	class FSceneComponentTransformTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_NE(World, nullptr);
			Parent = NewObject<USceneComponent>(World);
			Child = NewObject<USceneComponent>(World);
			Grandchild = NewObject<USceneComponent>(World);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			CollectGarbage();
		}

		// Compares axis by axis with a small tolerance, because rotations and scales leave
		// rounding errors that an exact comparison would trip over.
		static void ExpectNear(const FVector& Actual, const FVector& Expected)
		{
			EXPECT_NEAR(Actual.X, Expected.X, 1e-6);
			EXPECT_NEAR(Actual.Y, Expected.Y, 1e-6);
			EXPECT_NEAR(Actual.Z, Expected.Z, 1e-6);
		}

		UWorld* World = nullptr;
		USceneComponent* Parent = nullptr;
		USceneComponent* Child = nullptr;
		USceneComponent* Grandchild = nullptr;
	};
}

TEST_F(FSceneComponentTransformTest, AttachingKeepsTheWorldPlacementAndDerivesTheRelativeOne)
{
	Parent->SetWorldLocation(FVector(100, 0, 0));
	Child->SetWorldLocation(FVector(150, 20, 0));
	// The child is expected to stay where it is in the world even with KeepRelativeTransform; its
	// relative location becomes the difference, (150 - 100, 20 - 0, 0).
	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform));
	ExpectNear(Child->GetComponentLocation(), FVector(150, 20, 0));
	ExpectNear(Child->GetRelativeLocation(), FVector(50, 20, 0));
}

TEST_F(FSceneComponentTransformTest, ChildrenFollowEveryMoveOfTheirParentThroughAnyDepth)
{
	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform));
	ASSERT_TRUE(Grandchild->AttachToComponent(Child, FAttachmentTransformRules::KeepRelativeTransform));
	Child->SetRelativeTransform(FTransform(FQuat::Identity, FVector(10, 0, 0), FVector(2)));
	Grandchild->SetRelativeLocation(FVector(0, 5, 0));
	// The child's scale 2 doubles the grandchild's offset.
	ExpectNear(Grandchild->GetComponentLocation(), FVector(10, 10, 0));

	// The parent has no rotation or scale yet, so its move is simply added: the child's 10 becomes
	// 1010.
	Parent->SetWorldLocation(FVector(1000, 0, 0));
	ExpectNear(Child->GetComponentLocation(), FVector(1010, 0, 0));
	ExpectNear(Grandchild->GetComponentLocation(), FVector(1010, 10, 0));

	// A yaw of 90 maps (x, y) to (-y, x). The child's offset (10, 0) turns into (0, 10), and the
	// grandchild's total offset (10, 10) into (-10, 10), giving X 990.
	Parent->SetWorldRotation(FRotator(0, 90, 0));
	ExpectNear(Child->GetComponentLocation(), FVector(1000, 10, 0));
	ExpectNear(Grandchild->GetComponentLocation(), FVector(990, 10, 0));
	ExpectNear(Grandchild->GetRelativeLocation(), FVector(0, 5, 0));

	// The delta is added to the location, while the rotation is the one already set, so just Z
	// changes.
	Parent->MoveComponent(FVector(0, 0, 7), FRotator(0, 90, 0), false);
	ExpectNear(Grandchild->GetComponentLocation(), FVector(990, 10, 7));

	// World scale multiplies down the chain, 3 * 2 = 6, and the relative scale stays 2.
	Parent->SetWorldScale3D(FVector(3));
	ExpectNear(Child->GetComponentScale(), FVector(6));
	ExpectNear(Child->GetRelativeScale3D(), FVector(2));
}

TEST_F(FSceneComponentTransformTest, RelativeSettersPlaceFromTheParentAndDetachingKeepsTheWorldPlacement)
{
	Parent->SetWorldTransform(FTransform(FQuat::Identity, FVector(0, 0, 100), FVector(10)));
	ASSERT_TRUE(Child->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform));
	// The parent's scale 10 applies before its location: (1 * 10, 2 * 10, 100 + 3 * 10) = (10, 20,
	// 130).
	Child->SetRelativeLocation(FVector(1, 2, 3));
	ExpectNear(Child->GetComponentLocation(), FVector(10, 20, 130));
	Child->SetRelativeScale3D(FVector(0.5));
	ExpectNear(Child->GetComponentScale(), FVector(5));
	ExpectNear(Child->Bounds.Origin, FVector(10, 20, 130));

	// Without a parent the relative location equals the world one, so it changes from (1, 2, 3) to
	// (10, 20, 130).
	Child->DetachFromComponent();
	ExpectNear(Child->GetComponentLocation(), FVector(10, 20, 130));
	ExpectNear(Child->GetRelativeLocation(), FVector(10, 20, 130));
	// A leftover link to the old parent would drag the child along here.
	Parent->SetWorldLocation(FVector::ZeroVector);
	ExpectNear(Child->GetComponentLocation(), FVector(10, 20, 130));
}
