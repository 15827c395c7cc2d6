/*
 * Implements the helpers of the character tests: they swap in the movement class, record
 * significance events, count ticks by kind, and change the world from inside a character's tick.
 */
#include "Characters/KavriCharacterTestTypes.h"

#include "Characters/KavriCharacterMovementComponent.h"
#include "Engine/World.h"
#include "UObject/Class.h"

AKavriMovementTestCharacter::AKavriMovementTestCharacter(const FObjectInitializer& ObjectInitializer)
	: AVoxelCharacter(ObjectInitializer.SetDefaultSubobjectClass<UKavriCharacterMovementComponent>(ACharacter::CharacterMovementComponentName))
{
}

void AKavriEventTestCharacter::ProcessEvent(UFunction* Function, void* Parms)
{
	if (Function && Function->GetFName() == FName(TEXT("OnSignificanceChanged")))
	{
		// The event's parameters are read as two adjacent levels, the old one first.
		const EKavriSignificance* Levels = static_cast<const EKavriSignificance*>(Parms);
		Changes.Add(FChange{Levels[0], Levels[1]});
	}
	Super::ProcessEvent(Function, Parms);
}

UKavriCountingComponent::UKavriCountingComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void UKavriCountingComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	// The conditional picks the counter itself, so one increment serves both cases; a null tick
	// function means a shared tick.
	++(ThisTickFunction ? NumOwnTicks : NumSharedTicks);
}

UKavriCountingSceneComponent::UKavriCountingSceneComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void UKavriCountingSceneComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	++(ThisTickFunction ? NumOwnTicks : NumSharedTicks);
}

void AKavriActingTestCharacter::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	UWorld* World = GetWorld();
	for (; NumToSpawn > 0; --NumToSpawn)
	{
		AKavriCharacter* Spawned = World->SpawnActor<AKavriCharacter>();
		Spawned->SetActorLocation(FVector(9000.0, 0, 0));
	}
	if (AActor* Other = ActorToDestroy.Get())
	{
		// Cleared before acting, so the request is carried out once.
		ActorToDestroy = nullptr;
		Other->Destroy();
	}
	if (AActor* Other = ActorToMove.Get())
	{
		ActorToMove = nullptr;
		Other->SetActorLocation(FVector::ZeroVector);
	}
	// Destroying itself comes last, after the requests that concern other actors.
	if (bDestroyOnTick)
	{
		bDestroyOnTick = false;
		Destroy();
	}
}
