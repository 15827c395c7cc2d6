#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Characters/KavriCharacter.h"
#include "World/VoxelCharacter.h"
#include "KavriCharacterTestTypes.generated.h"

// A voxel character that asks for the idle-skipping movement through the initializer, as the
// game character does.
UCLASS()
class AKavriMovementTestCharacter : public AVoxelCharacter
{
	GENERATED_BODY()

public:
	AKavriMovementTestCharacter(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());
};

// Records the significance events the character fires (they have no native body).
UCLASS()
class AKavriEventTestCharacter : public AKavriCharacter
{
	GENERATED_BODY()

public:
	void ProcessEvent(UFunction* Function, void* Parms) override;

	struct FChange
	{
		EKavriSignificance Old;
		EKavriSignificance New;
	};
	TArray<FChange> Changes;
};

// Counts its ticks and whether they came with a tick function.
UCLASS()
class UKavriCountingComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UKavriCountingComponent();
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	int32 NumOwnTicks = 0;
	int32 NumSharedTicks = 0;
};

// The same, with a transform.
UCLASS()
class UKavriCountingSceneComponent : public USceneComponent
{
	GENERATED_BODY()

public:
	UKavriCountingSceneComponent();
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	int32 NumOwnTicks = 0;
	int32 NumSharedTicks = 0;
};

// On its first tick spawns more characters (which register during the shared tick) or
// destroys itself, as gameplay code may.
UCLASS()
class AKavriActingTestCharacter : public AKavriEventTestCharacter
{
	GENERATED_BODY()

public:
	void Tick(float DeltaSeconds) override;

	int32 NumToSpawn = 0;
	bool bDestroyOnTick = false;
	// Acted on at the next tick, once: another actor destroyed, another moved to the origin.
	TWeakObjectPtr<AActor> ActorToDestroy;
	TWeakObjectPtr<AActor> ActorToMove;
};
