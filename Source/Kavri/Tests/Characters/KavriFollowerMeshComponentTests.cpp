/*
 * Checks that a follower mesh runs a reduced, pose-only tick while cloth is off and the full tick
 * while it is on. The component is created unregistered, so each test decides whether a change
 * comes before or after registration. Engine-side counters show which kind of tick ran and how
 * often cloth was released or rebuilt.
 */
#include "Characters/KavriFollowerMeshComponent.h"

#include "Engine/SkeletalMesh.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class FKavriFollowerMeshTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			World->BeginPlay();
			Actor = World->SpawnActor<AActor>();
			Follower = NewObject<UKavriFollowerMeshComponent>(Actor);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			CollectGarbage();
		}

		// Ticks the component directly, so one call is exactly one tick in the counters.
		void Tick() { Follower->TickComponent(0.1f, LEVELTICK_All, &Follower->PrimaryComponentTick); }

		UWorld* World = nullptr;
		AActor* Actor = nullptr;
		UKavriFollowerMeshComponent* Follower = nullptr;
	};

	TEST_F(FKavriFollowerMeshTest, NeverCollidesAndStartsWithoutCloth)
	{
		EXPECT_EQ(Follower->GetCollisionProfileName(), FName(TEXT("NoCollision")));
		EXPECT_FALSE(Follower->GetGenerateOverlapEvents());
		EXPECT_EQ(Follower->CanCharacterStepUpOn, ECB_No);
		EXPECT_FALSE(Follower->CanEverAffectNavigation());
		EXPECT_FALSE(Follower->bAllowClothActors);
		EXPECT_TRUE(Follower->bDisableClothSimulation);
	}

	TEST_F(FKavriFollowerMeshTest, WithoutClothOnlyThePoseTicks)
	{
		Follower->RegisterComponent();
		Follower->bForceRefpose = true;
		Tick();
		Tick();
		EXPECT_EQ(Follower->NumFullTicks, 0);
		EXPECT_EQ(Follower->NumSkinnedTicks, 2);
		EXPECT_EQ(Follower->NumPoseTicks, 2);
		EXPECT_EQ(Follower->NumBoneRefreshes, 2);
		EXPECT_TRUE(Follower->bOldForceRefPose) << "carried over as the full tick would";
	}

	TEST_F(FKavriFollowerMeshTest, SwitchingClothRebuildsItAndTicksFullOnce)
	{
		Follower->RegisterComponent();
		Follower->SetClothEnabled(true);
		EXPECT_TRUE(Follower->bAllowClothActors);
		EXPECT_FALSE(Follower->bDisableClothSimulation);
		// Switching on releases whatever cloth exists and then recreates it, hence one of each.
		EXPECT_EQ(Follower->NumClothReleases, 1);
		EXPECT_EQ(Follower->NumClothRecreates, 1);
		Tick();
		Tick();
		EXPECT_EQ(Follower->NumFullTicks, 2) << "cloth on: every tick is full";

		Follower->SetClothEnabled(false);
		EXPECT_EQ(Follower->NumClothReleases, 2);
		EXPECT_EQ(Follower->NumClothRecreates, 1) << "released, not recreated";
		Tick();
		Tick();
		Tick();
		EXPECT_EQ(Follower->NumFullTicks, 3) << "one full tick after switching off, then the reduced tick";
		// Both kinds of tick pass through the skinned tick: two with cloth on and three after
		// switching off make five, of which 2 + 1 = 3 were full.
		EXPECT_EQ(Follower->NumSkinnedTicks, 5);

		// Setting the value it already has returns without another release.
		Follower->SetClothEnabled(false);
		EXPECT_EQ(Follower->NumClothReleases, 2) << "unchanged";
	}

	TEST_F(FKavriFollowerMeshTest, UnregisteredSwitchOnlySetsFlagsAndRegistrationReadsEdits)
	{
		Follower->SetClothEnabled(true);
		// Before registration there is nothing to rebuild, so no release happens and no full tick
		// is requested.
		EXPECT_EQ(Follower->NumClothReleases, 0);
		EXPECT_FALSE(Follower->bNeedsFullTick);

		UKavriFollowerMeshComponent* Edited = NewObject<UKavriFollowerMeshComponent>(Actor);
		// Writes the property directly, bypassing the setter; registration has to carry it over to
		// the two engine flags.
		Edited->bEnableCloth = true;
		Edited->RegisterComponent();
		EXPECT_TRUE(Edited->bAllowClothActors);
		EXPECT_FALSE(Edited->bDisableClothSimulation);
	}

	TEST_F(FKavriFollowerMeshTest, FollowerMeshKeepsThePose)
	{
		USkeletalMesh* Mesh = NewObject<USkeletalMesh>();
		Follower->SetFollowerMesh(Mesh);
		EXPECT_EQ(Follower->GetSkeletalMeshAsset(), Mesh);
		// Swapping the mesh must not reset the pose, which the reset counter would show.
		EXPECT_EQ(Follower->NumPoseResets, 0);
		Follower->SetFollowerMesh(nullptr);
		EXPECT_EQ(Follower->GetSkeletalMeshAsset(), nullptr);
	}
}
