/*
 * Declares the types that engine tests spawn and drive in order to observe lifecycle, ticking and
 * latent actions. What happens is visible in two ways: in the shared log, which gives the order
 * across objects, and in public counters and flags on each object, which give its own state. The
 * test actor creates its ticking component itself, and serves as the callback target for latent
 * actions such as the one the function library starts.
 */
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Engine/LatentActionManager.h"
#include "GameFramework/Actor.h"
#include "Kismet/BlueprintFunctionLibrary.h"
#include "Subsystems/EngineSubsystem.h"
#include "Subsystems/WorldSubsystem.h"
#include "EngineTestTypes.generated.h"

// Records what happened, in order, so tests can compare sequences.
struct FEngineTestLog
{
	// Returned by mutable reference, so a test can empty the log before the part it wants to
	// compare.
	static TArray<FString>& Get();
	static void Add(const FString& Entry) { Get().Add(Entry); }
};

UCLASS()
class UTestTickingSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	void Tick(float DeltaTime) override;
	void OnWorldBeginPlay(UWorld& InWorld) override;

	int32 NumTicks = 0;
	float LastDeltaTime = 0.0f;
	bool bBegunPlay = false;
};

// Only for game worlds.
UCLASS()
class UTestGameOnlySubsystem : public UWorldSubsystem
{
	GENERATED_BODY()

protected:
	// Tests for exactly the Game type, so a play-in-editor world, which has the type PIE, does not
	// get this subsystem.
	bool DoesSupportWorldType(EWorldType::Type WorldType) const override { return WorldType == EWorldType::Game; }
};

UCLASS()
class UTestEngineSubsystem : public UEngineSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override { bInitialized = true; }
	// Starts false and is set by Initialize alone, so true proves that the subsystem was
	// initialised.
	bool bInitialized = false;
};

UCLASS()
class UTestTickComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UTestTickComponent();

	void OnRegister() override;
	void OnUnregister() override;
	void BeginPlay() override;
	void EndPlay(EEndPlayReason::Type EndPlayReason) override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	int32 NumTicks = 0;
};

UCLASS()
class ATestActor : public AActor
{
	GENERATED_BODY()

public:
	ATestActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	void Destroyed() override;
	void PostRegisterAllComponents() override;
	void PostUnregisterAllComponents() override;

	// The UPROPERTY makes the reference known to the garbage collector, which would not see a bare
	// pointer.
	UPROPERTY()
	TObjectPtr<UTestTickComponent> Component;

	int32 NumTicks = 0;

	// Called back by latent actions.
	UFUNCTION()
	void OnLatentDone(int32 Linkage);

	// INDEX_NONE means that no callback has come yet, which keeps that case apart from a callback
	// with linkage 0.
	int32 LastLinkage = INDEX_NONE;
};

// A test actor that destroys another actor when it ticks.
UCLASS()
class ATestDestroyingActor : public ATestActor
{
	GENERATED_BODY()

public:
	ATestDestroyingActor(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	void Tick(float DeltaSeconds) override;

	// Set by the test before the tick that should destroy it; null again afterwards, so it does
	// not keep pointing at a destroyed actor.
	UPROPERTY()
	TObjectPtr<AActor> Victim;
};

UCLASS()
class UTestFunctionLibrary : public UBlueprintFunctionLibrary
{
	GENERATED_BODY()

public:
	// The metadata names the parameters that a Blueprint graph fills in by itself: the world
	// context and the latent info that says where to resume.
	UFUNCTION(BlueprintCallable, meta = (WorldContext = "WorldContextObject", Latent, LatentInfo = "LatentInfo"))
	static void DelayFrames(UObject* WorldContextObject, int32 Frames, FLatentActionInfo LatentInfo);
};
