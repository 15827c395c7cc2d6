/*
 * Takes a world from creation to teardown and keeps the list of actors in it. CreateWorld roots
 * the object, and InitWorld gives it a persistent level and its subsystems. BeginPlay then starts
 * the actors, Tick advances them between the net driver's TickDispatch and TickFlush, and
 * DestroyWorld runs CleanupWorld before it lets go of the actors and the root entry. Spawning adds
 * to Actors and destroying removes from it, so the loops that run actor code walk a copy.
 */
#include "Engine/World.h"

#include "Components/ActorComponent.h"
#include "GameFramework/Controller.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/NetDriver.h"
#include "Engine/Level.h"
#include "UObject/Class.h"
#include "GameFramework/Actor.h"
#include "Tickable.h"
#include "UObject/GCObject.h"
#include "UObject/Package.h"

DEFINE_LOG_CATEGORY_STATIC(LogWorld, Log, All);

FWorldDelegates::FWorldTickStart FWorldDelegates::OnWorldTickStart;
FWorldDelegates::FWorldEvent FWorldDelegates::OnPostWorldInitialization;
FWorldDelegates::FWorldEvent FWorldDelegates::OnWorldCleanup;
FWorldDelegates::FOnLevelChanged FWorldDelegates::LevelAddedToWorld;

// With no package given, a new one is created. Either way the package is marked transient,
// including one the caller passed in.
UWorld* UWorld::CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld, FName WorldName, UPackage* InWorldPackage)
{
	UPackage* Package = InWorldPackage ? InWorldPackage : CreatePackage(nullptr);
	Package->SetFlags(RF_Transient);
	const FName Name = WorldName.IsNone() ? FName(TEXT("Untitled")) : WorldName;
	UWorld* World = NewObject<UWorld>(Package, Name, EObjectFlags(RF_Transactional | RF_Public | RF_Standalone));
	if (!World)
	{
		UE_LOG(LogWorld, Error, TEXT("cannot create world %s in %s"), *Name.ToString(), *Package->GetName());
		return nullptr;
	}
	World->WorldType = InWorldType;
	// The root entry keeps the world from being collected until DestroyWorld removes it. It is in
	// place before InitWorld runs subsystem and listener code.
	World->AddToRoot();
	World->InitWorld();
	if (bInformEngineOfWorld && GEngine)
	{
		GEngine->AddWorld(World);
	}
	return World;
}

void UWorld::InitWorld()
{
	if (bInitialized)
	{
		return;
	}
	// Set before any outside code runs, so a subsystem or listener that calls InitWorld again
	// returns at once instead of adding a second persistent level.
	bInitialized = true;
	PersistentLevel = NewObject<ULevel>(this, FName(TEXT("PersistentLevel")));
	PersistentLevel->OwningWorld = this;
	Levels.Add(PersistentLevel);
	Subsystems.Initialize(this);
	// A second pass, so PostInitialize runs only after Initialize has returned for the whole
	// collection.
	for (USubsystem* Subsystem : Subsystems.GetSubsystems())
	{
		static_cast<UWorldSubsystem*>(Subsystem)->PostInitialize();
	}
	FWorldDelegates::OnPostWorldInitialization.Broadcast(this);
}

void UWorld::BeginPlay()
{
	if (bBegunPlay)
	{
		return;
	}
	for (USubsystem* Subsystem : Subsystems.GetSubsystems())
	{
		static_cast<UWorldSubsystem*>(Subsystem)->OnWorldBeginPlay(*this);
	}
	// Set between the subsystems and the actors. An actor spawned by OnWorldBeginPlay is not begun
	// by SpawnActor but is in the copy below; one spawned by another actor's BeginPlay misses the
	// copy, and SpawnActor begins it because the flag is already set.
	bBegunPlay = true;
	const TArray<AActor*> Snapshot = Actors;
	for (AActor* Actor : Snapshot)
	{
		if (Actor && !Actor->IsActorBeingDestroyed())
		{
			Actor->DispatchBeginPlay();
		}
	}
}

AActor* UWorld::SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters)
{
	if (!Class || !Class->IsChildOf(AActor::StaticClass()))
	{
		UE_LOG(LogWorld, Error, TEXT("SpawnActor: %s is not an actor class"), Class ? *Class->GetName() : TEXT("null"));
		return nullptr;
	}
	if (bIsTearingDown)
	{
		UE_LOG(LogWorld, Warning, TEXT("SpawnActor: %s is tearing down"), *GetName());
		return nullptr;
	}
	AActor* Actor = static_cast<AActor*>(NewObject<UObject>(this, Class, SpawnParameters.Name, SpawnParameters.ObjectFlags, SpawnParameters.Template));
	if (!Actor)
	{
		return nullptr;
	}
	Actors.Add(Actor);
	if (ULevel* Level = SpawnParameters.OverrideLevel ? SpawnParameters.OverrideLevel : PersistentLevel)
	{
		Level->Actors.Add(Actor);
	}
	if (Actor->IsA(APlayerController::StaticClass()))
	{
		PlayerControllers.Add(static_cast<APlayerController*>(Actor));
	}
	// Walks a copy because OnComponentCreated may change the actor's components. The creation
	// hooks come before registration, and registration before BeginPlay, which skips unregistered
	// components.
	for (UActorComponent* Component : TArray<UActorComponent*>(Actor->GetComponents()))
	{
		if (Component && !Component->HasBeenCreated())
		{
			Component->OnComponentCreated();
		}
	}
	Actor->RegisterAllComponents();
	if (bBegunPlay)
	{
		Actor->DispatchBeginPlay();
	}
	OnActorSpawned.Broadcast(Actor);
	return Actor;
}

bool UWorld::DestroyActor(AActor* Actor)
{
	if (!Actor || Actor->GetWorld() != this || Actor->IsActorBeingDestroyed())
	{
		return false;
	}
	// Set before any hook runs, so a Destroy call made from EndPlay or Destroyed returns false
	// instead of starting over.
	Actor->bActorIsBeingDestroyed = true;
	Actor->RouteEndPlay(EEndPlayReason::Destroyed);
	Actor->UnregisterAllComponents();
	Actor->Destroyed();
	Actor->bRemovedFromWorld = true;
	Actors.Remove(Actor);
	// OverrideLevel may have put the actor in a level other than the persistent one, so every
	// level is searched.
	for (ULevel* Level : Levels)
	{
		Level->Actors.Remove(Actor);
	}
	if (Actor->IsA(APlayerController::StaticClass()))
	{
		PlayerControllers.Remove(static_cast<APlayerController*>(Actor));
	}
	for (UActorComponent* Component : Actor->GetComponents())
	{
		if (Component)
		{
			Component->MarkAsGarbage();
		}
	}
	Actor->MarkAsGarbage();
	return true;
}

void UWorld::AddToWorld(ULevel* Level)
{
	if (!Level || Levels.Contains(Level))
	{
		return;
	}
	Level->OwningWorld = this;
	Levels.Add(Level);
	FWorldDelegates::LevelAddedToWorld.Broadcast(Level, this);
}

void UWorld::Tick(ELevelTick TickType, float DeltaSeconds)
{
	FWorldDelegates::OnWorldTickStart.Broadcast(this, TickType, DeltaSeconds);
	if (NetDriver)
	{
		NetDriver->TickDispatch(DeltaSeconds);
	}
	// Pausing stops the world clock but not the reported step: at TimeSeconds 10 with a step of
	// 0.5, a paused tick leaves 10 and still stores 0.5 in DeltaTimeSeconds.
	if (!bPaused)
	{
		TimeSeconds += DeltaSeconds;
	}
	DeltaTimeSeconds = DeltaSeconds;
	if (bBegunPlay && !bPaused)
	{
		// The actors of the frame's start; one that a tick destroys, or whose world a tick tears
		// down, is marked as it goes and skipped.
		const TArray<AActor*> Snapshot = Actors;
		for (AActor* Actor : Snapshot)
		{
			if (Actor && !Actor->bRemovedFromWorld && Actor->HasActorBegunPlay() && !Actor->IsActorBeingDestroyed())
			{
				Actor->TickActorAndComponents(DeltaSeconds, TickType);
			}
		}
	}
	FTickableGameObject::TickObjects(this, TickType, bPaused, DeltaSeconds);
	LatentActionManager.ProcessLatentActions(nullptr, DeltaSeconds);
	if (NetDriver)
	{
		NetDriver->TickFlush(DeltaSeconds);
	}
}

void UWorld::CleanupWorld()
{
	if (bIsTearingDown)
	{
		return;
	}
	// From here on SpawnActor refuses, so the end-play hooks below cannot add actors, and a second
	// CleanupWorld does nothing.
	bIsTearingDown = true;
	const TArray<AActor*> Snapshot = Actors;
	for (AActor* Actor : Snapshot)
	{
		if (Actor)
		{
			Actor->RouteEndPlay(EEndPlayReason::RemovedFromWorld);
			Actor->UnregisterAllComponents();
		}
	}
	// Listeners run when the actors have ended play but the net driver and the subsystems are
	// still up.
	FWorldDelegates::OnWorldCleanup.Broadcast(this);
	if (NetDriver)
	{
		NetDriver->Shutdown();
	}
	Subsystems.Deinitialize();
}

void UWorld::DestroyWorld(bool bInformEngineOfWorld)
{
	CleanupWorld();
	for (AActor* Actor : Actors)
	{
		if (Actor)
		{
			Actor->bRemovedFromWorld = true;
			Actor->MarkAsGarbage();
		}
	}
	Actors.Empty();
	PlayerControllers.Empty();
	if (bInformEngineOfWorld && GEngine)
	{
		GEngine->RemoveWorld(this);
	}
	RemoveFromRoot();
	MarkAsGarbage();
}

void UWorld::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	UWorld* This = static_cast<UWorld*>(InThis);
	for (AActor*& Actor : This->Actors)
	{
		Collector.AddReferencedObject(Actor, This);
	}
	// The collector takes each pointer by reference and can null it, so emptied entries are
	// dropped afterwards.
	This->Actors.RemoveAll([](AActor* Actor) { return Actor == nullptr; });
	Collector.AddReferencedObject(This->OwningGameInstance, This);
	Collector.AddReferencedObject(This->NetDriver, This);
	for (ULevel*& Level : This->Levels)
	{
		Collector.AddReferencedObject(Level, This);
	}
	This->Levels.RemoveAll([](ULevel* Level) { return Level == nullptr; });
	// PersistentLevel is kept alive only through its entry in Levels. Once that entry is gone, the
	// pointer is cleared so that it does not dangle.
	if (!This->Levels.Contains(This->PersistentLevel))
	{
		This->PersistentLevel = nullptr;
	}
	This->Subsystems.AddReferencedObjects(Collector);
}
