/*
 * Checks which component AVoxelCharacter::SetBase ends up using as the movement base. A component
 * of the voxel world actor is swapped for that actor's root if the root is a primitive; the other
 * bases tried here, null included, go through as given. The fixture spawns the character into the
 * test world, and NumBaseChanges shows whether the notify flag got through.
 */
#include "World/VoxelCharacter.h"

#include "Components/SceneComponent.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "World/VoxelWorldActorTest.h"

#include <gtest/gtest.h>

namespace
{
	class VoxelCharacterTest : public FVoxelWorldActorTest
	{
	protected:
		AVoxelCharacter* Character = nullptr;

		void SetUp() override
		{
			FVoxelWorldActorTest::SetUp();
			Character = World->SpawnActor<AVoxelCharacter>();
			// A fatal failure in SetUp makes gtest skip the test body, so the tests can use
			// Character without a null check.
			ASSERT_TRUE(Character);
		}
	};
}

TEST_F(VoxelCharacterTest, AComponentOfAVoxelWorldBasesTheCharacterOnTheWorldsRoot)
{
	UPrimitiveComponent* Chunk = NewObject<UPrimitiveComponent>(Actor, TEXT("Chunk"));
	UPrimitiveComponent* Root = Cast<UPrimitiveComponent>(Actor->GetRootComponent());
	ASSERT_TRUE(Root);

	// Only the component is swapped: the bone name is kept, and with the notify flag false the
	// change count stays 0.
	Character->SetBase(Chunk, TEXT("Bone"), false);
	EXPECT_EQ(Character->GetMovementBase(), Root);
	EXPECT_EQ(Character->GetBasedMovementBoneName(), FName(TEXT("Bone")));
	EXPECT_EQ(Character->NumBaseChanges, 0);

	// The root itself stays the root; the notify flag reaches the engine.
	Character->SetBase(Root, NAME_None, true);
	EXPECT_EQ(Character->GetMovementBase(), Root);
	EXPECT_EQ(Character->GetBasedMovementBoneName(), FName(NAME_None));
	EXPECT_EQ(Character->NumBaseChanges, 1);
}

TEST_F(VoxelCharacterTest, OtherBasesPassUnchanged)
{
	AActor* Other = World->SpawnActor<AActor>();
	UPrimitiveComponent* OtherBase = NewObject<UPrimitiveComponent>(Other, TEXT("Floor"));
	UPrimitiveComponent* Ownerless = NewObject<UPrimitiveComponent>(World, TEXT("Loose"));

	Character->SetBase(OtherBase, NAME_None, true);
	EXPECT_EQ(Character->GetMovementBase(), OtherBase);
	Character->SetBase(Ownerless, NAME_None, true);
	EXPECT_EQ(Character->GetMovementBase(), Ownerless);
	Character->SetBase(nullptr, NAME_None, true);
	EXPECT_EQ(Character->GetMovementBase(), nullptr);
	// Each of the three calls above asked for a notification and changed the base.
	EXPECT_EQ(Character->NumBaseChanges, 3);

	// A component on its way out is passed as it is, not looked through.
	UPrimitiveComponent* Dying = NewObject<UPrimitiveComponent>(Actor, TEXT("Dying"));
	// Dying belongs to the voxel world actor just as Chunk does in the first test, so the garbage
	// mark alone keeps it from being replaced by the root.
	Dying->MarkAsGarbage();
	Character->SetBase(Dying, NAME_None, false);
	EXPECT_EQ(Character->GetMovementBase(), Dying);
}

TEST_F(VoxelCharacterTest, AVoxelWorldWithoutAPrimitiveRootPassesTheBaseUnchanged)
{
	UPrimitiveComponent* Chunk = NewObject<UPrimitiveComponent>(Actor, TEXT("Chunk"));
	USceneComponent* SceneRoot = NewObject<USceneComponent>(Actor, TEXT("SceneRoot"));
	// A plain scene component cannot serve as a movement base, so there is nothing to swap Chunk
	// for.
	Actor->SetRootComponent(SceneRoot);
	Character->SetBase(Chunk, NAME_None, false);
	EXPECT_EQ(Character->GetMovementBase(), Chunk);
}
