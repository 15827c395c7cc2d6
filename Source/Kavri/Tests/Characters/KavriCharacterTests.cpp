/*
 * Checks how a character's actor, components and controller trade their own ticks for the shared
 * tick when its significance drops, and get them back when it rises. Tests move a character along
 * X, tick the world until the level settles, and compare tick counters before and after. Tags and
 * extra components go on while the character is Near, because the demotion to Far is the step that
 * sorts them.
 */
#include "Characters/KavriCharacter.h"
#include "Characters/KavriCharacterMovementComponent.h"
#include "Characters/KavriSignificanceSubsystem.h"
#include "Characters/KavriCharacterTestTypes.h"

#include "Components/SkeletalMeshComponent.h"
#include "Engine/World.h"
#include "GameFramework/Controller.h"
#include "UObject/Class.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	using EKS = EKavriSignificance;

	// One viewer at the origin; characters are moved to rank them.
	class FKavriCharacterTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// This is the class default object, shared by the whole process, so a changed value
			// would leak into later tests unless TearDown puts it back.
			Settings = GetMutableDefault<UKavriSignificanceSettings>();
			bSavedDegrade = Settings->bDegradeWhenNotRendered;
			Settings->bDegradeWhenNotRendered = false;
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_NE(World, nullptr);
			World->BeginPlay();
			Significance = World->GetSubsystem<UKavriSignificanceSubsystem>();
			APlayerController* Player = World->SpawnActor<APlayerController>();
			Player->Possess(World->SpawnActor<ACharacter>());
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			Settings->bDegradeWhenNotRendered = bSavedDegrade;
			CollectGarbage();
		}

		void Frames(int32 Count, float DeltaTime = 0.05f)
		{
			for (int32 Index = 0; Index < Count; ++Index)
			{
				World->Tick(LEVELTICK_All, DeltaTime);
			}
		}

		template<typename T = AKavriEventTestCharacter>
		T* SpawnNear()
		{
			T* Character = World->SpawnActor<T>();
			// Six frames of 0.05 s make 0.3 s, which has to outlast one evaluation interval and
			// the pass that applies the new level.
			Frames(6);
			// EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot
			// be used in a function that returns one.
			EXPECT_EQ(Character->GetSignificance(), EKS::Near);
			return Character;
		}

		void MakeFar(AKavriCharacter& Character)
		{
			Character.SetActorLocation(FVector(8000.0, 0, 0));
			Frames(6);
			// A failed ASSERT leaves only this helper; the calling test goes on.
			ASSERT_EQ(Character.GetSignificance(), EKS::Far);
		}

		template<typename T>
		T* AddComponent(AActor& Owner, FName Tag = NAME_None)
		{
			T* Component = NewObject<T>(&Owner);
			if (!Tag.IsNone())
			{
				// The tag goes on before registration, so code that reads it from then on finds
				// it.
				Component->ComponentTags.Add(Tag);
			}
			Component->RegisterComponent();
			return Component;
		}

		UKavriSignificanceSettings* Settings = nullptr;
		bool bSavedDegrade = true;
		UWorld* World = nullptr;
		UKavriSignificanceSubsystem* Significance = nullptr;
	};

	TEST_F(FKavriCharacterTest, DormantBeforeBeginPlayAndMovementIsReplaced)
	{
		const AKavriCharacter* Default = GetDefault<AKavriCharacter>();
		EXPECT_EQ(Default->GetSignificance(), EKS::Dormant);
		AKavriCharacter* Character = World->SpawnActor<AKavriCharacter>();
		EXPECT_NE(Character->GetKavriMovement(), nullptr);
		// The viewer's pawn is a plain ACharacter and is not counted.
		EXPECT_EQ(Significance->GetNumRegisteredCharacters(), 1);
	}

	TEST_F(FKavriCharacterTest, DisabledSystemStartsNearAndStillRegisters)
	{
		// Switched off only around the spawn, which is when the starting level is chosen. TearDown
		// does not restore this flag, so it is set back before the expectations.
		Settings->bEnabled = false;
		AKavriCharacter* Character = World->SpawnActor<AKavriCharacter>();
		Settings->bEnabled = true;
		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
		EXPECT_EQ(Significance->GetNumRegisteredCharacters(), 1);
	}

	// Plain actor components join the shared tick unless tagged NoSharedTick, while scene
	// components stay out unless tagged SharedTick.
	TEST_F(FKavriCharacterTest, TagsDecideWhichComponentsMoveIntoTheSharedTick)
	{
		AKavriEventTestCharacter* Character = SpawnNear();
		UKavriCountingComponent* Plain = AddComponent<UKavriCountingComponent>(*Character);
		UKavriCountingComponent* OptedOut = AddComponent<UKavriCountingComponent>(*Character, FName(TEXT("NoSharedTick")));
		UKavriCountingSceneComponent* Scene = AddComponent<UKavriCountingSceneComponent>(*Character);
		UKavriCountingSceneComponent* OptedIn = AddComponent<UKavriCountingSceneComponent>(*Character, FName(TEXT("SharedTick")));
		MakeFar(*Character);
		// Drops the ticks counted while Near. The shared counters of OptedOut and Scene are left
		// alone, so their zero checks below cover the whole life of the component.
		Plain->NumOwnTicks = Plain->NumSharedTicks = OptedOut->NumOwnTicks = Scene->NumOwnTicks = OptedIn->NumOwnTicks = OptedIn->NumSharedTicks = 0;
		Frames(20);

		EXPECT_EQ(Plain->NumOwnTicks, 0);
		EXPECT_GT(Plain->NumSharedTicks, 0);
		// A component that keeps its own tick runs once per frame, hence exactly 20. Shared ticks
		// come at the reduced rate, so those checks ask only for more than zero.
		EXPECT_EQ(OptedOut->NumOwnTicks, 20);
		EXPECT_EQ(OptedOut->NumSharedTicks, 0);
		EXPECT_EQ(Scene->NumOwnTicks, 20);
		EXPECT_EQ(Scene->NumSharedTicks, 0);
		EXPECT_EQ(OptedIn->NumOwnTicks, 0);
		EXPECT_GT(OptedIn->NumSharedTicks, 0);
	}

	TEST_F(FKavriCharacterTest, MovementTaggedNoSharedTickKeepsItsOwnTick)
	{
		AKavriEventTestCharacter* Character = SpawnNear();
		UKavriCharacterMovementComponent* Movement = Character->GetKavriMovement();
		Movement->ComponentTags.Add(FName(TEXT("NoSharedTick")));
		// With idle skipping on, a standing character would skip most of these short frames, and
		// updates could not stand in for ticks.
		Movement->bSkipIdleTicks = false;
		MakeFar(*Character);
		EXPECT_TRUE(Movement->IsComponentTickEnabled());
		const int32 Before = Movement->NumMovementUpdates;
		Frames(10);
		EXPECT_EQ(Movement->NumMovementUpdates, Before + 10);
		EXPECT_TRUE(Movement->bLastTickHadTickFunction);
	}

	TEST_F(FKavriCharacterTest, FarMeshRunsOnlyItsPoseThroughTheSharedTick)
	{
		AKavriEventTestCharacter* Character = SpawnNear();
		USkeletalMeshComponent* Mesh = Character->GetMesh();
		MakeFar(*Character);
		const int32 FullTicks = Mesh->NumFullTicks;
		const int32 PoseTicks = Mesh->NumPoseTicks;
		const int32 Refreshes = Mesh->NumBoneRefreshes;
		Frames(10);
		EXPECT_EQ(Mesh->NumFullTicks, FullTicks);
		EXPECT_GT(Mesh->NumPoseTicks, PoseTicks);
		// Compared as differences, so ticks from the Near phase do not matter: each pose tick
		// since the snapshot brought exactly one bone refresh.
		EXPECT_EQ(Mesh->NumBoneRefreshes - Refreshes, Mesh->NumPoseTicks - PoseTicks);
	}

	TEST_F(FKavriCharacterTest, MeshThatStartsSimulatingIsHandedBackAndPromoted)
	{
		AKavriEventTestCharacter* Character = SpawnNear();
		MakeFar(*Character);
		Character->GetMesh()->SetSimulatePhysics(true);
		// Three frames are half of what the helpers allow for a change by distance. The character
		// still stands at 8000, so only the simulating mesh can raise it to Near.
		Frames(3);
		EXPECT_EQ(Character->GetSignificance(), EKS::Near);
		EXPECT_TRUE(Character->GetMesh()->IsComponentTickEnabled());
	}

	TEST_F(FKavriCharacterTest, ControllerTaggedNoSharedTickKeepsItsTick)
	{
		AAIController* AI = World->SpawnActor<AAIController>();
		// A controller is an actor, so the tag goes into Tags and not ComponentTags.
		AI->Tags.Add(FName(TEXT("NoSharedTick")));
		AKavriEventTestCharacter* Character = SpawnNear();
		// Possessed before the demotion, which is the step that would switch the controller's tick
		// off.
		AI->Possess(Character);
		MakeFar(*Character);
		EXPECT_TRUE(AI->IsActorTickEnabled());
	}

	TEST_F(FKavriCharacterTest, FarToDormantFiresTheEventAndChangesNoTicks)
	{
		AKavriEventTestCharacter* Character = SpawnNear();
		MakeFar(*Character);
		// Forgets the changes recorded on the way to Far, so the single entry checked below is the
		// step to Dormant.
		Character->Changes.Reset();
		Character->SetActorLocation(FVector(30000.0, 0, 0));
		Frames(6);
		ASSERT_EQ(Character->GetSignificance(), EKS::Dormant);
		ASSERT_EQ(Character->Changes.Num(), 1);
		EXPECT_EQ(Character->Changes[0].Old, EKS::Far);
		EXPECT_EQ(Character->Changes[0].New, EKS::Dormant);
		// Far had already switched this tick off, and Dormant leaves it off.
		EXPECT_FALSE(Character->IsActorTickEnabled());
		Character->SetActorLocation(FVector(0, 0, 0));
		Frames(6);
		EXPECT_TRUE(Character->IsActorTickEnabled());
		EXPECT_TRUE(Character->GetKavriMovement()->IsComponentTickEnabled());
	}

	TEST_F(FKavriCharacterTest, SharedTickThatSpawnsCharactersGrowsTheRegistrySafely)
	{
		AKavriActingTestCharacter* Character = SpawnNear<AKavriActingTestCharacter>();
		MakeFar(*Character);
		// Enough to move the registry's storage while the shared-tick pass walks it.
		Character->NumToSpawn = 64;
		Frames(4);
		// The 64 spawned characters plus the one that spawned them.
		EXPECT_EQ(Significance->GetNumRegisteredCharacters(), 65);
		Frames(20);
		// The new ones stand at 9000 and start Dormant; these frames give the evaluation time to
		// rank them Far beside the first at 8000.
		EXPECT_EQ(Significance->GetNumCharactersAt(EKS::Far), 65);
	}

	TEST_F(FKavriCharacterTest, SharedTickThatDestroysTheCharacterStopsAtOnce)
	{
		AKavriActingTestCharacter* Character = SpawnNear<AKavriActingTestCharacter>();
		UKavriCountingComponent* Plain = AddComponent<UKavriCountingComponent>(*Character);
		MakeFar(*Character);
		Plain->NumSharedTicks = 0;
		Character->bDestroyOnTick = true;
		Frames(4);
		EXPECT_TRUE(Character->IsActorBeingDestroyed());
		// The actor ticks ahead of its components, so once it destroys itself the pass must not go
		// on to this one.
		EXPECT_EQ(Plain->NumSharedTicks, 0);
		// The registry entry outlives the actor until a later evaluation removes it.
		Frames(6);
		EXPECT_EQ(Significance->GetNumRegisteredCharacters(), 0);
	}
}
