#pragma once

#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Characters/KavriCharacter.h"
#include "World/VoxelCharacter.h"
#include "KavriTestTypes.generated.h"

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

USTRUCT()
struct FKavriSaveTestStruct
{
	GENERATED_BODY()

	UPROPERTY(SaveGame)
	int32 Score = 0;

	UPROPERTY(SaveGame)
	FString Name;

	UPROPERTY(SaveGame)
	TArray<float> Values;

	// Not for save games: a load keeps the variable's value.
	UPROPERTY()
	int32 Session = 0;
};

// Holds the variables the property-file tests save and load.
UCLASS()
class UKavriSaveTestHolder : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FKavriSaveTestStruct Data;

	UPROPERTY()
	int32 Number = 0;
};

// The frames a Blueprint call of the property-file functions makes once its wildcard is resolved
// to the test structure: the same parameters, the structure in place of the placeholder.
UCLASS()
class UKavriWildcardCallSite : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	static bool SaveStruct(FString FullPath, const FKavriSaveTestStruct& AnyStruct) { return false; }

	UFUNCTION()
	static bool LoadStruct(FString FullPath, FKavriSaveTestStruct& AnyStruct) { return false; }
};
