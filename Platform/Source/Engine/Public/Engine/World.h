#pragma once

#include "CoreMinimal.h"
#include "CollisionQueryParams.h"
#include "CollisionShape.h"
#include "Containers/EnumAsByte.h"
#include "Engine/CollisionTypes.h"
#include "Engine/EngineBaseTypes.h"
#include "Engine/LatentActionManager.h"
#include "Subsystems/WorldSubsystem.h"
#include "UObject/Object.h"
#include "World.generated.h"

class AActor;
class APlayerController;
class FPhysScene;
struct FHitResult;
class UGameInstance;
class UNetDriver;
class ULevel;
class UWorld;

struct FActorSpawnParameters
{
	FName Name;
	UObject* Template = nullptr;
	// The level the actor joins; the persistent level when null.
	ULevel* OverrideLevel = nullptr;
	EObjectFlags ObjectFlags = RF_Transactional;
	bool bDeferConstruction = false;
};

// Notifications about every world.
struct FWorldDelegates
{
	DECLARE_MULTICAST_DELEGATE_ThreeParams(FWorldTickStart, UWorld*, ELevelTick, float);
	DECLARE_MULTICAST_DELEGATE_OneParam(FWorldEvent, UWorld*);
	DECLARE_MULTICAST_DELEGATE_TwoParams(FOnLevelChanged, ULevel*, UWorld*);
	// First thing of every world tick.
	static FWorldTickStart OnWorldTickStart;
	static FWorldEvent OnPostWorldInitialization;
	static FWorldEvent OnWorldCleanup;
	// A level joined a world (UWorld::AddToWorld).
	static FOnLevelChanged LevelAddedToWorld;
};

// A world: its actors, subsystems, latent actions and time.
UCLASS()
class UWorld : public UObject
{
	GENERATED_BODY()

public:
	// A world in its own package, initialized (subsystems made) and kept alive until destroyed.
	static UWorld* CreateWorld(EWorldType::Type InWorldType, bool bInformEngineOfWorld = true, FName WorldName = NAME_None, UPackage* InWorldPackage = nullptr);
	// Ends play, tears subsystems down and lets the collector free the world.
	void DestroyWorld(bool bInformEngineOfWorld = true);

	void InitWorld();
	void BeginPlay();
	void CleanupWorld();
	// One frame: tick-start event, actors and components, tickable objects and subsystems of
	// this world, then latent actions.
	void Tick(ELevelTick TickType, float DeltaSeconds);

	UWorld* GetWorld() const override { return const_cast<UWorld*>(this); }
	bool IsGameWorld() const { return WorldType == EWorldType::Game || WorldType == EWorldType::PIE || WorldType == EWorldType::GamePreview || WorldType == EWorldType::GameRPC; }
	bool IsEditorWorld() const { return WorldType == EWorldType::Editor || WorldType == EWorldType::EditorPreview || WorldType == EWorldType::PIE; }
	bool IsPreviewWorld() const { return WorldType == EWorldType::EditorPreview || WorldType == EWorldType::GamePreview; }
	bool HasBegunPlay() const { return bBegunPlay; }
	bool IsTearingDown() const { return bIsTearingDown; }
	bool IsPaused() const { return bPaused; }
	void SetPaused(bool bInPaused) { bPaused = bInPaused; }
	ENetMode GetNetMode() const { return NetMode; }
	void SetNetMode(ENetMode InNetMode) { NetMode = InNetMode; }
	bool IsNetMode(ENetMode Mode) const { return NetMode == Mode; }
	// The game instance that owns the world (none for worlds made outside a game).
	UGameInstance* GetGameInstance() const { return OwningGameInstance; }
	void SetGameInstance(UGameInstance* GameInstance) { OwningGameInstance = GameInstance; }
	// Ticked by the world: receives before the frame's ticking, sends after it.
	UNetDriver* GetNetDriver() const { return NetDriver; }
	void SetNetDriver(UNetDriver* Driver) { NetDriver = Driver; }
	double GetTimeSeconds() const { return TimeSeconds; }
	float GetDeltaSeconds() const { return DeltaTimeSeconds; }
	FLatentActionManager& GetLatentActionManager() { return LatentActionManager; }

	AActor* SpawnActor(UClass* Class, const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters());
	template<typename T>
	T* SpawnActor(UClass* Class = T::StaticClass(), const FActorSpawnParameters& SpawnParameters = FActorSpawnParameters())
	{
		return static_cast<T*>(SpawnActor(Class, SpawnParameters));
	}
	bool DestroyActor(AActor* Actor);

	// Called after every spawned actor has its components registered (and begun play).
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnActorSpawned, AActor*);
	FDelegateHandle AddOnActorSpawnedHandler(const FOnActorSpawned::FDelegate& InHandler) { return OnActorSpawned.Add(InHandler); }
	void RemoveOnActorSpawnedHandler(FDelegateHandle InHandle) { OnActorSpawned.Remove(InHandle); }

	// The persistent level and the levels added to the world, in order.
	ULevel* PersistentLevel = nullptr;
	const TArray<ULevel*>& GetLevels() const { return Levels; }
	// Makes the level one of the world's (once) and tells FWorldDelegates::LevelAddedToWorld.
	void AddToWorld(ULevel* Level);

	// Where the views of the last rendered frame looked from; the renderer (or a test) fills it.
	TArray<FVector> ViewLocationsRenderedLastFrame;
	const TArray<AActor*>& GetActors() const { return Actors; }
	// The world's player controllers in spawn order, without scanning the actors.
	const TArray<APlayerController*>& GetPlayerControllers() const { return PlayerControllers; }

	template<typename T>
	T* GetSubsystem() const
	{
		return static_cast<T*>(Subsystems.GetSubsystemInternal(T::StaticClass()));
	}
	USubsystem* GetSubsystemBase(UClass* SubsystemClass) const { return Subsystems.GetSubsystemInternal(SubsystemClass); }

	static void AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector);

	// The world's physics scene, made on first use (see FPhysScene).
	FPhysScene* GetPhysicsScene() const;
	// The first blocking hit on the segment from Start to End: bodies blocking TraceChannel, or of
	// the object types asked for. False (and OutHit without a blocking hit) when none.
	bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam, const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	// The first blocking contact of Shape (a capsule upright in Rot) moved from Start to End.
	bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam, const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;

	TEnumAsByte<EWorldType::Type> WorldType = EWorldType::None;
	// The offset of this world's origin from the global origin (origin rebasing).
	UPROPERTY()
	FIntVector OriginLocation = FIntVector(0, 0, 0);

private:
	TArray<AActor*> Actors;
	TArray<ULevel*> Levels;
	FOnActorSpawned OnActorSpawned;
	// Also in Actors, which keeps them alive.
	TArray<APlayerController*> PlayerControllers;
	FSubsystemCollection<UWorldSubsystem> Subsystems;
	FLatentActionManager LatentActionManager;
	ENetMode NetMode = NM_Standalone;
	UGameInstance* OwningGameInstance = nullptr;
	UNetDriver* NetDriver = nullptr;
	double TimeSeconds = 0.0;
	float DeltaTimeSeconds = 0.0f;
	bool bInitialized = false;
	bool bBegunPlay = false;
	bool bIsTearingDown = false;
	bool bPaused = false;
	// Shared, so that the object's generated destructor needs no complete type.
	mutable TSharedPtr<FPhysScene> PhysicsScene;
};
