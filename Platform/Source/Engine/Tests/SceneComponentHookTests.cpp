/*
 * Checks when and how often a scene component's hooks run, by driving a spawned actor and reading
 * the counters on its root component. The fixture gives each test a fresh game world and actor.
 * The definitions above the tests close the save and restore loop: the component makes a record of
 * itself, and the record writes its value back once the user construction script has run.
 */
#include "SceneComponentHookTestTypes.h"

#include "Engine/World.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TUniquePtr<FActorComponentInstanceData> UTestHookedSceneComponent::GetComponentInstanceData() const
{
	return MakeUnique<FTestHookedSceneComponentInstanceData>(*this);
}

void FTestHookedSceneComponentInstanceData::ApplyToComponent(UActorComponent* Component, const ECacheApplyPhase Phase)
{
	// Only after the user script: a second application would show as a second increment.
	if (Phase == ECacheApplyPhase::PostUserConstructionScript)
	{
		// The added one tells a restored value from an untouched one: a recorded 41 comes back as
		// 42.
		CastChecked<UTestHookedSceneComponent>(Component)->Kept = Kept + 1;
	}
}

ATestHookedActor::ATestHookedActor()
{
	Hooked = CreateDefaultSubobject<UTestHookedSceneComponent>(TEXT("Hooked"));
	// As the root, the component also receives moves and visibility changes made through the
	// actor.
	SetRootComponent(Hooked);
}

namespace
{
	class FSceneComponentHookTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_NE(World, nullptr);
			Actor = World->SpawnActor<ATestHookedActor>();
			ASSERT_NE(Actor, nullptr);
			Hooked = Actor->Hooked;
			ASSERT_NE(Hooked, nullptr);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			// Collect after the world is destroyed, so that what it held can be reclaimed before
			// the next test.
			CollectGarbage();
		}

		UWorld* World = nullptr;
		ATestHookedActor* Actor = nullptr;
		UTestHookedSceneComponent* Hooked = nullptr;
	};
}

TEST_F(FSceneComponentHookTest, SpawningCreatesTheComponentsOnceBeforeTheyRegister)
{
	EXPECT_EQ(Hooked->NumCreated, 1);
	EXPECT_EQ(Hooked->NumRegisteredWhenCreated, 0);
	EXPECT_TRUE(Hooked->HasBeenCreated());
	EXPECT_TRUE(Hooked->IsRegistered());

	Hooked->UnregisterComponent();
	EXPECT_FALSE(Hooked->bRegisteredAfterBaseUnregister) << "an override that asks after the base hears it is gone";
}

TEST_F(FSceneComponentHookTest, VisibilityHooksRunOnlyOnAChange)
{
	EXPECT_TRUE(Hooked->IsVisible());
	// The component starts visible and not hidden, so both calls set the value already held and
	// must stay silent.
	Hooked->SetVisibility(true);
	Hooked->SetHiddenInGame(false);
	EXPECT_EQ(Hooked->NumVisibilityChanged, 0);
	EXPECT_EQ(Hooked->NumHiddenInGameChanged, 0);

	Hooked->SetVisibility(false);
	EXPECT_FALSE(Hooked->IsVisible());
	EXPECT_EQ(Hooked->NumVisibilityChanged, 1);
	Hooked->SetVisibility(true);
	Hooked->SetHiddenInGame(true);
	EXPECT_FALSE(Hooked->IsVisible()) << "hidden in game hides a visible component";
	EXPECT_TRUE(Hooked->GetVisibleFlag());
	// Two real changes, to false and back to true; hiding in game goes to its own counter.
	EXPECT_EQ(Hooked->NumVisibilityChanged, 2);
	EXPECT_EQ(Hooked->NumHiddenInGameChanged, 1);

	Actor->SetActorHiddenInGame(true);
	// The repeated call changes nothing, so the count below stays at 1.
	Actor->SetActorHiddenInGame(true);
	EXPECT_TRUE(Actor->IsHidden());
	EXPECT_EQ(Hooked->NumActorVisibilityChanged, 1);
}

TEST_F(FSceneComponentHookTest, VisibilityPropagatesToAttachedChildren)
{
	UTestHookedSceneComponent* Child = NewObject<UTestHookedSceneComponent>(Actor);
	ASSERT_TRUE(Child->AttachToComponent(Hooked, FAttachmentTransformRules::KeepRelativeTransform));
	// The second argument asks for propagation; the SetHiddenInGame call below leaves it out.
	Hooked->SetVisibility(false, true);
	EXPECT_FALSE(Child->IsVisible());
	Hooked->SetHiddenInGame(true);
	EXPECT_EQ(Child->NumHiddenInGameChanged, 0) << "not propagated unless asked";
}

TEST_F(FSceneComponentHookTest, EveryWorldTransformChangeUpdatesTheBounds)
{
	// Spawning may already have updated the bounds, so the test measures from here.
	const int32 Before = Hooked->NumUpdateBounds;
	Hooked->SetWorldLocation(FVector(10, 0, 0));
	Hooked->SetWorldRotation(FRotator(0, 90, 0));
	Hooked->SetWorldScale3D(FVector(2));
	Hooked->SetWorldTransform(FTransform(FVector(30, 0, 0)));
	Hooked->MoveComponent(FVector(5, 0, 0), FRotator::ZeroRotator, false);
	Actor->SetActorLocation(FVector(50, 0, 0));
	// Six calls, each giving a transform that differs from the last, must add exactly six updates.
	EXPECT_EQ(Hooked->NumUpdateBounds, Before + 6);
	EXPECT_EQ(Hooked->Bounds.Origin, FVector(50, 0, 0));
}

TEST_F(FSceneComponentHookTest, ARerunHandsEachComponentItsOwnRecordAfterBothScripts)
{
	Hooked->Kept = 41;
	// This record is only inspected for its source name; the rerun is not given it.
	const TUniquePtr<FActorComponentInstanceData> Data = Hooked->GetComponentInstanceData();
	ASSERT_TRUE(Data);
	EXPECT_EQ(Data->GetSourceComponentName(), Hooked->GetFName());
	Actor->RerunConstructionScripts();
	EXPECT_EQ(Hooked->Kept, 42);

	UActorComponent* Plain = NewObject<USceneComponent>(Actor);
	EXPECT_FALSE(Plain->GetComponentInstanceData()) << "a component without a record of its own hands over nothing";
}
