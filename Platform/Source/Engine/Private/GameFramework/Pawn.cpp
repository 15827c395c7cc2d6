/*
 * Holds a pawn's links to its controller and player state and gathers movement input until
 * something consumes it. The controller calls PossessedBy and UnPossessed, and both update the
 * links before they notify.
 */
#include "GameFramework/Pawn.h"

#include "GameFramework/Controller.h"
#include "UObject/GCObject.h"

APawn::APawn(const FObjectInitializer& ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
}

bool APawn::IsPlayerControlled() const
{
	return PlayerState && !PlayerState->IsABot();
}

void APawn::PossessedBy(AController* NewController)
{
	Controller = NewController;
	NotifyControllerChanged();
}

void APawn::UnPossessed()
{
	Controller = nullptr;
	PlayerState = nullptr;
	NotifyControllerChanged();
}

void APawn::AddMovementInput(FVector WorldDirection, float ScaleValue, bool bForce)
{
	// Calls add up: two of (1,0,0) scaled by 0.5 leave (1,0,0).
	ControlInputVector += WorldDirection * ScaleValue;
}

// Reads and resets in one step, so no input is applied twice.
FVector APawn::ConsumeMovementInputVector()
{
	const FVector Input = ControlInputVector;
	ControlInputVector = FVector::ZeroVector;
	return Input;
}

void APawn::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	APawn* This = static_cast<APawn*>(InThis);
	Collector.AddReferencedObject(This->Controller, This);
	Collector.AddReferencedObject(This->PlayerState, This);
}
