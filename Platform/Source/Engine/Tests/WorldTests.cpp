/*
 * Exercises a world's whole life: creation, spawning, beginning play, ticking, destroying actors
 * and cleaning up. Most tests use a fixture that makes a fresh game world and destroys it
 * afterwards; the engine loop test starts and stops the real loop instead. Test actors, components
 * and subsystems count their ticks and write to a shared log, and the tests compare that log to
 * pin down call order. Because the log outlives each test, it is reset before every stretch whose
 * entries are compared.
 */
#include "EngineTestTypes.h"

#include "Engine/Engine.h"
#include "Engine/EngineLoopHooks.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMeshActor.h"
#include "Engine/World.h"
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "LatentActions.h"
#include "Tickable.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	class FWorldTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// The log is shared by all tests, so entries left by an earlier one are dropped before
			// the world is made.
			FEngineTestLog::Get().Reset();
			World = UWorld::CreateWorld(EWorldType::Game, false);
			ASSERT_NE(World, nullptr);
		}
		void TearDown() override
		{
			World->DestroyWorld(false);
			CollectGarbage();
		}

		// Counts the log entries equal to Entry, wherever they stand. It suits checks where the
		// number of calls matters and the order does not.
		int32 Count(const TCHAR* Entry) const
		{
			int32 Result = 0;
			for (const FString& Each : FEngineTestLog::Get())
			{
				Result += Each == Entry ? 1 : 0;
			}
			return Result;
		}

		UWorld* World = nullptr;
	};
}

TEST_F(FWorldTest, WorldsKeepTypeNetModeAndOrigin)
{
	EXPECT_TRUE(World->IsGameWorld());
	EXPECT_EQ(World->GetNetMode(), NM_Standalone);
	World->SetNetMode(NM_DedicatedServer);
	EXPECT_TRUE(World->IsNetMode(NM_DedicatedServer));
	// A new world sits on the global origin, and the reflected property addresses the field itself.
	EXPECT_EQ(World->OriginLocation, FIntVector(0, 0, 0));
	World->OriginLocation = FIntVector(100, -200, 300);
	const FProperty* Origin = World->GetClass()->FindPropertyByName(TEXT("OriginLocation"));
	ASSERT_NE(Origin, nullptr);
	// The property finds the value from its offset within the object, so reading back the value
	// just written to the field proves that the reflected offset and type are right.
	EXPECT_EQ(*Origin->ContainerPtrToValuePtr<FIntVector>(World), FIntVector(100, -200, 300));
	// The fixture destroys just its own world, so this second one has to be destroyed at the end
	// of the test.
	UWorld* Editor = UWorld::CreateWorld(EWorldType::Editor, false);
	EXPECT_FALSE(Editor->IsGameWorld());
	EXPECT_NE(Editor->GetSubsystem<UTestTickingSubsystem>(), nullptr);
	EXPECT_EQ(Editor->GetSubsystem<UTestGameOnlySubsystem>(), nullptr) << "the subsystem does not support editor worlds";
	EXPECT_NE(World->GetSubsystem<UTestGameOnlySubsystem>(), nullptr);
	Editor->DestroyWorld(false);
}

TEST_F(FWorldTest, StaticMeshActorsSpawnTransientWithTheirMeshAsRoot)
{
	FActorSpawnParameters Parameters;
	// The flag is added with an or, which keeps whatever flags the parameters start with.
	Parameters.ObjectFlags |= RF_Transient;
	AStaticMeshActor* Actor = World->SpawnActor<AStaticMeshActor>(AStaticMeshActor::StaticClass(), Parameters);
	ASSERT_NE(Actor, nullptr);
	EXPECT_TRUE(Actor->HasAnyFlags(RF_Transient));
	UStaticMeshComponent* Mesh = Actor->GetStaticMeshComponent();
	ASSERT_NE(Mesh, nullptr);
	EXPECT_EQ(Actor->GetRootComponent(), Mesh);
	EXPECT_TRUE(Mesh->IsRegistered());
	EXPECT_EQ(Mesh->Mobility, EComponentMobility::Static);
	// The actor has to pass its mobility on to the mesh component, which is where the value is
	// read back.
	Actor->SetMobility(EComponentMobility::Movable);
	EXPECT_EQ(Mesh->Mobility, EComponentMobility::Movable);

	// The placement setters all act on the root and keep what they do not set.
	EXPECT_TRUE(Actor->GetActorEnableCollision());
	Actor->SetActorEnableCollision(false);
	EXPECT_FALSE(Actor->GetActorEnableCollision());
	EXPECT_TRUE(Actor->SetActorLocation(FVector(1, 2, 3), false, nullptr, ETeleportType::None));
	Actor->SetActorScale3D(FVector(2));
	EXPECT_TRUE(Actor->SetActorRotation(FRotator(0, 90, 0)));
	// Location was set before scale and rotation, so reading it now shows that the later setters
	// did not reset it.
	EXPECT_EQ(Actor->GetActorLocation(), FVector(1, 2, 3));
	EXPECT_EQ(Actor->GetActorScale3D(), FVector(2));
	// Rotations are compared with a tolerance, since converting between rotator and quaternion
	// rounds.
	EXPECT_TRUE(Actor->GetActorRotation().Equals(FRotator(0, 90, 0)));
	EXPECT_TRUE(Actor->SetActorTransform(FTransform(FRotator(10, 0, 0), FVector(4, 5, 6), FVector(3))));
	EXPECT_TRUE(Actor->GetActorTransform().Equals(FTransform(FRotator(10, 0, 0), FVector(4, 5, 6), FVector(3))));

	// Without a root nothing moves, and the setters say so.
	AActor* Bare = World->SpawnActor<AActor>();
	// A plain actor has no root component, so there is nothing to hold a placement and its
	// location reads as zero.
	EXPECT_FALSE(Bare->SetActorLocation(FVector(1, 0, 0)));
	EXPECT_FALSE(Bare->SetActorRotation(FQuat::Identity));
	EXPECT_EQ(Bare->GetActorTransform().GetLocation(), FVector::ZeroVector);
}

TEST_F(FWorldTest, TickableSubsystemsTickOncePerFrame)
{
	UTestTickingSubsystem* Subsystem = World->GetSubsystem<UTestTickingSubsystem>();
	ASSERT_NE(Subsystem, nullptr);
	EXPECT_EQ(Subsystem->GetWorld(), World);
	EXPECT_TRUE(Subsystem->IsInitialized());
	World->BeginPlay();
	EXPECT_TRUE(Subsystem->bBegunPlay);
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		World->Tick(LEVELTICK_All, 0.25f);
	}
	EXPECT_EQ(Subsystem->NumTicks, 3);
	EXPECT_FLOAT_EQ(Subsystem->LastDeltaTime, 0.25f);
	// Three steps of 0.25 add up to 0.75 with no rounding, as these values are exact in binary.
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 0.75);
	// The default object of the subsystem class never ticks.
	EXPECT_EQ(GetDefault<UTestTickingSubsystem>()->NumTicks, 0);

	// Another world's ticks do not reach this world's subsystem.
	UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false);
	// This world never begins play, yet its subsystem is expected to tick; the fixture's subsystem
	// must stay at 3.
	Other->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Subsystem->NumTicks, 3);
	EXPECT_EQ(Other->GetSubsystem<UTestTickingSubsystem>()->NumTicks, 1);
	Other->DestroyWorld(false);
}

TEST_F(FWorldTest, ActorsAndComponentsRegisterBeginTickAndEnd)
{
	ATestActor* Early = World->SpawnActor<ATestActor>();
	ASSERT_NE(Early, nullptr);
	ASSERT_NE(Early->Component, nullptr);
	EXPECT_EQ(Early->Component->GetOwner(), Early);
	EXPECT_TRUE(Early->Component->IsRegistered());
	EXPECT_EQ(Early->GetWorld(), World);
	// Spawning registers the components at once, but begin play waits for the world. Early covers
	// an actor that is there before play begins, Late one that joins afterwards.
	EXPECT_FALSE(Early->HasActorBegunPlay()) << "play has not begun yet";
	World->BeginPlay();
	EXPECT_TRUE(Early->HasActorBegunPlay());
	EXPECT_TRUE(Early->Component->HasBegunPlay());
	ATestActor* Late = World->SpawnActor<ATestActor>();
	EXPECT_TRUE(Late->HasActorBegunPlay()) << "spawned into a playing world";

	World->Tick(LEVELTICK_All, 0.1f);
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Early->NumTicks, 2);
	EXPECT_EQ(Early->Component->NumTicks, 2);
	// Actor and component ticks are switched off separately, so both are disabled; their counts
	// then stay at 2 through the third tick.
	Late->SetActorTickEnabled(false);
	Late->Component->SetComponentTickEnabled(false);
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Late->NumTicks, 2);
	EXPECT_EQ(Late->Component->NumTicks, 2);

	// A weak pointer does not keep the actor alive, so it can show whether the collection below
	// really reclaimed it.
	TWeakObjectPtr<ATestActor> WeakEarly(Early);
	FEngineTestLog::Get().Reset();
	EXPECT_TRUE(Early->Destroy());
	// Play ends for the actor and then its component, while the component is still registered.
	// Unregistering follows, the actor hears that all components are gone, and Destroyed comes
	// last.
	const TArray<FString> Expected = {TEXT("Actor.EndPlay"), TEXT("Component.EndPlay"), TEXT("Component.OnUnregister"), TEXT("Actor.PostUnregisterAllComponents"), TEXT("Actor.Destroyed")};
	EXPECT_EQ(FEngineTestLog::Get(), Expected);
	EXPECT_FALSE(World->GetActors().Contains(Early));
	// One more tick runs after the destruction, to show that the world no longer relies on the
	// actor before it is collected.
	World->Tick(LEVELTICK_All, 0.1f);
	CollectGarbage();
	EXPECT_FALSE(WeakEarly.IsValid());
	// Late is still in the world, so the same collection must leave it alone.
	EXPECT_TRUE(IsValid(Late));
}

// An actor hears once all its components are registered (spawned) or unregistered: when it is
// destroyed, and when its world is cleaned up, whether or not it played.
TEST_F(FWorldTest, ActorsHearWhenAllTheirComponentsRegisterOrUnregister)
{
	FEngineTestLog::Get().Reset();
	ATestActor* Destroyed = World->SpawnActor<ATestActor>();
	ATestActor* Kept = World->SpawnActor<ATestActor>();
	// The same pair appears twice because each spawn finishes before the next: the component
	// registers first and the actor hears of it afterwards.
	const TArray<FString> Spawned = {
		TEXT("Component.OnRegister"), TEXT("Actor.PostRegisterAllComponents"),
		TEXT("Component.OnRegister"), TEXT("Actor.PostRegisterAllComponents")};
	EXPECT_EQ(FEngineTestLog::Get(), Spawned);

	FEngineTestLog::Get().Reset();
	// Unregistering and registering by hand must notify the actor just as spawning and destroying
	// do.
	Kept->UnregisterAllComponents();
	Kept->RegisterAllComponents();
	const TArray<FString> Reregistered = {
		TEXT("Component.OnUnregister"), TEXT("Actor.PostUnregisterAllComponents"),
		TEXT("Component.OnRegister"), TEXT("Actor.PostRegisterAllComponents")};
	EXPECT_EQ(FEngineTestLog::Get(), Reregistered);

	FEngineTestLog::Get().Reset();
	ASSERT_TRUE(Destroyed->Destroy());
	// Kept is still registered, so one entry means that just the destroyed actor heard.
	EXPECT_EQ(Count(TEXT("Actor.PostUnregisterAllComponents")), 1);

	FEngineTestLog::Get().Reset();
	// Destroyed has already left, so Kept alone should hear the cleanup. TearDown destroys the
	// world after this, so DestroyWorld has to work on a world that was already cleaned up.
	World->CleanupWorld();
	EXPECT_EQ(Count(TEXT("Actor.EndPlay")), 0) << "it never played";
	EXPECT_EQ(Count(TEXT("Actor.PostUnregisterAllComponents")), 1);
}

// An actor destroyed by another's tick during a frame is not ticked in it, whether it came before
// or after its destroyer; the others all are.
TEST_F(FWorldTest, ActorsDestroyedDuringATickAreNotTickedInIt)
{
	World->BeginPlay();
	// The expected counts rest on actors ticking in the order they are spawned here: Before,
	// Destroyer, After, Bystander.
	ATestActor* Before = World->SpawnActor<ATestActor>();
	ATestDestroyingActor* Destroyer = World->SpawnActor<ATestDestroyingActor>();
	ATestActor* After = World->SpawnActor<ATestActor>();
	ATestActor* Bystander = World->SpawnActor<ATestActor>();
	// The victim sits right after its destroyer and right before Bystander. A loop that skipped an
	// entry when the list shrank would leave Bystander at 0 ticks.
	Destroyer->Victim = After;
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Before->NumTicks, 1);
	EXPECT_EQ(Destroyer->NumTicks, 1);
	EXPECT_EQ(After->NumTicks, 0) << "destroyed before its turn";
	EXPECT_EQ(Bystander->NumTicks, 1);
	EXPECT_FALSE(World->GetActors().Contains(After));

	// Now the victim has already had its turn, so its second tick counts and the next frame must
	// not add a third.
	Destroyer->Victim = Before;
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Before->NumTicks, 2) << "destroyed after its turn";
	EXPECT_EQ(Destroyer->NumTicks, 2);
	EXPECT_EQ(Bystander->NumTicks, 2);
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Before->NumTicks, 2);
	// Four actors were spawned and two destroyed, which leaves Destroyer and Bystander.
	EXPECT_EQ(World->GetActors().Num(), 2);
}

TEST_F(FWorldTest, WorldTickOrder)
{
	World->BeginPlay();
	World->SpawnActor<ATestActor>();
	int32 TickStarts = 0;
	// The delegate is shared by all worlds, hence the check against this one. The lambda refers to
	// a local variable and to the fixture, so it must be removed before the test ends or a later
	// world's tick would call into dead memory.
	FDelegateHandle Handle = FWorldDelegates::OnWorldTickStart.AddLambda([&TickStarts, this](UWorld* InWorld, ELevelTick, float)
	{
		if (InWorld == World)
		{
			++TickStarts;
			FEngineTestLog::Add(TEXT("TickStart"));
		}
	});
	// Reset after spawning and begin play, so that the log holds a single frame.
	FEngineTestLog::Get().Reset();
	World->Tick(LEVELTICK_All, 0.1f);
	FWorldDelegates::OnWorldTickStart.Remove(Handle);
	// The start delegate runs before anything ticks, an actor ticks before its component, and
	// subsystems come after both.
	const TArray<FString> Expected = {TEXT("TickStart"), TEXT("Actor.Tick"), TEXT("Component.Tick"), TEXT("Subsystem.Tick")};
	EXPECT_EQ(FEngineTestLog::Get(), Expected);
	EXPECT_EQ(TickStarts, 1);
}

TEST_F(FWorldTest, LatentActionsUpdateEachFrameAndCallBack)
{
	World->BeginPlay();
	ATestActor* Actor = World->SpawnActor<ATestActor>();
	// 7 is the linkage handed back to the callback, and 1234 is the UUID that identifies the
	// action on its object.
	const FLatentActionInfo Info(7, 1234, TEXT("OnLatentDone"), Actor);
	UTestFunctionLibrary::DelayFrames(Actor, 3, Info);
	FLatentActionManager& Manager = World->GetLatentActionManager();
	EXPECT_NE(Manager.FindExistingAction<FPendingLatentAction>(Actor, 1234), nullptr);
	// The lookup needs both the object and the UUID to match, so an unused UUID finds nothing.
	EXPECT_EQ(Manager.FindExistingAction<FPendingLatentAction>(Actor, 999), nullptr);
	EXPECT_EQ(Manager.GetNumActionsForObject(Actor), 1);
	// Calling again with the same UUID does not add a second action.
	UTestFunctionLibrary::DelayFrames(Actor, 3, Info);
	EXPECT_EQ(Manager.GetNumActionsForObject(Actor), 1);

	World->Tick(LEVELTICK_All, 0.1f);
	World->Tick(LEVELTICK_All, 0.1f);
	// Two of the three frames have passed, so the callback has not run and the linkage still has
	// its unset value. The third tick delivers 7 and removes the action.
	EXPECT_EQ(Actor->LastLinkage, INDEX_NONE);
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_EQ(Actor->LastLinkage, 7);
	EXPECT_EQ(Manager.GetNumActionsForObject(Actor), 0);

	// An action whose object is gone is told so and dropped.
	struct FWatch : FPendingLatentAction
	{
		// Points at a flag in the test, because the manager owns the action and deletes it; a
		// result stored inside would be gone by the time it is checked.
		bool* bDestroyed;
		explicit FWatch(bool* InDestroyed) : bDestroyed(InDestroyed) {}
		// Never finishes the action, so the loss of its object is the one thing that can remove
		// it.
		void UpdateOperation(FLatentResponse& Response) override {}
		void NotifyObjectDestroyed() override { *bDestroyed = true; }
	};
	bool bDestroyed = false;
	ATestActor* Doomed = World->SpawnActor<ATestActor>();
	Manager.AddNewAction(Doomed, 1, new FWatch(&bDestroyed));
	Doomed->Destroy();
	// The test reads the flag after a tick, so the manager has until the end of this update to
	// notice the lost object.
	World->Tick(LEVELTICK_All, 0.1f);
	EXPECT_TRUE(bDestroyed);
	// This is the total over all objects, so it also confirms that the finished delay is gone.
	EXPECT_EQ(Manager.GetNumActions(), 0);
}

TEST_F(FWorldTest, WorldFromContextObject)
{
	ATestActor* Actor = World->SpawnActor<ATestActor>();
	// A separate engine object is enough, since the world is found through the context object and
	// not through a list the engine holds.
	UEngine* Engine = NewObject<UEngine>();
	EXPECT_EQ(Engine->GetWorldFromContextObject(Actor, EGetWorldErrorMode::ReturnNull), World);
	EXPECT_EQ(Engine->GetWorldFromContextObject(Actor->Component, EGetWorldErrorMode::ReturnNull), World);
	EXPECT_EQ(Engine->GetWorldFromContextObject(World, EGetWorldErrorMode::ReturnNull), World);
	EXPECT_EQ(Engine->GetWorldFromContextObject(nullptr, EGetWorldErrorMode::ReturnNull), nullptr);
	// This component has no owning actor and no world around it, so the lookup fails; the mode
	// asks for a log entry and null.
	EXPECT_EQ(Engine->GetWorldFromContextObject(NewObject<UTestTickComponent>(), EGetWorldErrorMode::LogAndReturnNull), nullptr);
	EXPECT_TRUE(UTestFunctionLibrary::StaticClass()->IsChildOf(UBlueprintFunctionLibrary::StaticClass()));
	// Finding the function by name shows that it is known to reflection and not just callable from
	// C++.
	EXPECT_NE(UTestFunctionLibrary::StaticClass()->FindFunctionByName(TEXT("DelayFrames")), nullptr);
}

namespace
{
	// A tickable object whose answers are fixed by its constructor, so each case differs just in
	// world, tick type and flag. The base class constructor adds the object to the tick list and
	// its destructor removes it, so merely declaring one as a local is enough.
	class FTestTickable : public FTickableGameObject
	{
	public:
		FTestTickable(UWorld* InWorld, ETickableTickType InType, bool bInTickable)
			: World(InWorld)
			, Type(InType)
			, bTickable(bInTickable)
		{
		}
		void Tick(float DeltaTime) override { ++NumTicks; }
		bool IsTickable() const override { return bTickable; }
		ETickableTickType GetTickableTickType() const override { return Type; }
		// Null means that the object belongs to no world and is ticked by the engine itself.
		UWorld* GetTickableGameObjectWorld() const override { return World; }
		TStatId GetStatId() const override { return TStatId(); }

		UWorld* World;
		ETickableTickType Type;
		bool bTickable;
		int32 NumTicks = 0;
	};
}

TEST_F(FWorldTest, TickableObjectsTickOncePerFrameWithTheirWorldOrTheEngine)
{
	UWorld* Other = UWorld::CreateWorld(EWorldType::Game, false);
	// The flag contradicts the type here and in Never, which shows that just Conditional consults
	// IsTickable.
	FTestTickable Always(nullptr, ETickableTickType::Always, false);
	FTestTickable Conditional(nullptr, ETickableTickType::Conditional, true);
	FTestTickable ConditionalOff(nullptr, ETickableTickType::Conditional, false);
	FTestTickable Never(nullptr, ETickableTickType::Never, true);
	// Two worlds tick in every frame, so an object ticked by both would reach 6 in place of 3.
	FTestTickable InWorld(World, ETickableTickType::Always, true);
	UEngine* Engine = NewObject<UEngine>();
	Engine->AddWorld(World);
	Engine->AddWorld(Other);
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		Engine->Tick(0.1f, false);
	}
	// Both worlds leave the engine before they are destroyed, Other at the end of this test and
	// World in TearDown, so the engine is not left holding a destroyed world.
	Engine->RemoveWorld(World);
	Engine->RemoveWorld(Other);
	struct FCase
	{
		const FTestTickable* Tickable;
		int32 Expected;
		// Printed with a failed expectation, to tell which row of the table it came from.
		const char* What;
	};
	const FCase Cases[] = {
		{&Always, 3, "always, whatever IsTickable says"},
		{&Conditional, 3, "conditional and tickable"},
		{&ConditionalOff, 0, "conditional and not tickable"},
		{&Never, 0, "never"},
		{&InWorld, 3, "with its own world only, although two worlds ticked"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Case.Tickable->NumTicks, Case.Expected) << Case.What;
	}
	Other->DestroyWorld(false);
}

// Uses no fixture, because the loop creates its own engine and world. Init must come first and
// Exit last, as GEngine is set just between the two.
TEST(EngineLoop, OpensAGameWorldAndTicksItEveryFrame)
{
	ASSERT_TRUE(FEngineLoopHooks::Init());
	ASSERT_NE(GEngine, nullptr);
	EXPECT_NE(GEngine->GetEngineSubsystem<UTestEngineSubsystem>(), nullptr);
	EXPECT_TRUE(GEngine->GetEngineSubsystem<UTestEngineSubsystem>()->bInitialized);
	UWorld* GameWorld = GEngine->GetGameWorld();
	ASSERT_NE(GameWorld, nullptr);
	EXPECT_TRUE(GameWorld->IsGameWorld());
	// The test never calls BeginPlay, so Init has to have started play.
	EXPECT_TRUE(GameWorld->HasBegunPlay());
	UTestTickingSubsystem* Subsystem = GameWorld->GetSubsystem<UTestTickingSubsystem>();
	ASSERT_NE(Subsystem, nullptr);
	for (int32 Frame = 0; Frame < 4; ++Frame)
	{
		FEngineLoopHooks::Tick(1.0f / 30.0f);
	}
	EXPECT_EQ(Subsystem->NumTicks, 4);
	CollectGarbage();
	TWeakObjectPtr<UWorld> WeakWorld(GameWorld);
	EXPECT_TRUE(WeakWorld.IsValid()) << "the engine keeps its worlds";
	FEngineLoopHooks::Exit();
	EXPECT_EQ(GEngine, nullptr);
	// The test does not collect garbage after Exit, so Exit itself has to let go of the world and
	// reclaim it.
	EXPECT_FALSE(WeakWorld.IsValid());
}

TEST_F(FWorldTest, OnlyPlacedOrAddressableActorsHaveNetworkStableNames)
{
	// A name is stable if both ends of a connection can rely on it to mean the same object, which
	// a name made up at run time does not offer.
	ATestActor* Spawned = World->SpawnActor<ATestActor>();
	EXPECT_FALSE(Spawned->IsNameStableForNetworking()) << "spawned at run time";
	EXPECT_FALSE(Spawned->bReplicates);
	Spawned->SetNetStartup(true);
	EXPECT_TRUE(Spawned->IsNameStableForNetworking()) << "placed in its level";

	ATestActor* Forced = World->SpawnActor<ATestActor>();
	// Forced is not marked as placed, so being addressable has to be enough on its own.
	Forced->SetNetAddressable();
	EXPECT_TRUE(Forced->IsNameStableForNetworking());
	// The default object comes with its class and not from spawning, so it needs neither mark.
	EXPECT_TRUE(GetDefault<ATestActor>()->IsNameStableForNetworking()) << "class default";
}
