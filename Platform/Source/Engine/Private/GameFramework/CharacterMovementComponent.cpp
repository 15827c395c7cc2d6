/*
 * Moves the updated component along Velocity in steps of limited length, and records figures about
 * each tick. It does no collision or floor search.
 */
#include "GameFramework/CharacterMovementComponent.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Character.h"

UCharacterMovementComponent::UCharacterMovementComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	CurrentFloor.bBlockingHit = true;
	CurrentFloor.bWalkableFloor = true;
}

void UCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	++NumMovementUpdates;
	LastSeenMaxSimulationTimeStep = MaxSimulationTimeStep;
	LastDeltaTime = DeltaTime;
	bLastTickHadTickFunction = ThisTickFunction != nullptr;
	if (bForceNextFloorCheck)
	{
		++NumForcedFloorChecks;
		bForceNextFloorCheck = false;
	}
	// The input is taken and discarded, so it does not pile up in the pawn; Velocity alone decides
	// the movement.
	if (CharacterOwner)
	{
		CharacterOwner->ConsumeMovementInputVector();
	}

	// Time left over after the last allowed iteration is dropped, as a real simulation would.
	const float Step = FMath::Max(MaxSimulationTimeStep, 1e-6f);
	float Remaining = FMath::Max(DeltaTime, 0.0f);
	int32 Iterations = 0;
	// A DeltaTime of 0.1 with a step of 0.04 runs as 0.04, 0.04 and 0.02, three iterations. With a
	// limit of two, 0.08 is simulated.
	while (Remaining > 1e-6f && Iterations < FMath::Max(1, MaxSimulationIterations))
	{
		const float TimeTick = FMath::Min(Remaining, Step);
		if (UpdatedComponent)
		{
			UpdatedComponent->SetWorldLocation(UpdatedComponent->GetComponentLocation() + Velocity * TimeTick);
		}
		Remaining -= TimeTick;
		++Iterations;
	}
	LastNumIterations = Iterations;
}
