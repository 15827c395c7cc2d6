#include "KavriCharacterMovementComponent.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"

namespace
{
	// The single-precision value nearest 0.0001, compared in double precision.
	constexpr double IdleTolerance = double(1e-4f);

	bool IsNearlyZeroVector(const FVector& V)
	{
		return FMath::Abs(V.X) <= IdleTolerance && FMath::Abs(V.Y) <= IdleTolerance && FMath::Abs(V.Z) <= IdleTolerance;
	}
}

UKavriCharacterMovementComponent::UKavriCharacterMovementComponent()
{
	bAlwaysCheckFloor = false;
}

void UKavriCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	if (bSkipIdleTicks && IsIdle())
	{
		IdleTime += DeltaTime;
		if (IdleTime < IdleFloorRecheckInterval)
		{
			return;
		}
		IdleTime = 0.0f;
		bForceNextFloorCheck = true;
	}
	else
	{
		IdleTime = 0.0f;
	}

	if (ThisTickFunction)
	{
		Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
		return;
	}
	const float PreviousStep = MaxSimulationTimeStep;
	MaxSimulationTimeStep = FMath::Max(PreviousStep, DeltaTime / float(FMath::Max(1, MaxSimulationIterations)));
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	MaxSimulationTimeStep = PreviousStep;
}

bool UKavriCharacterMovementComponent::IsIdle() const
{
	const ACharacter* Owner = CharacterOwner;
	if (!Owner || !UpdatedComponent || Owner->GetLocalRole() != ROLE_Authority)
	{
		return false;
	}
	if (Owner->IsPlayerControlled() || !IsMovingOnGround())
	{
		return false;
	}
	if (!CurrentFloor.bBlockingHit || !CurrentFloor.IsWalkableFloor())
	{
		return false;
	}
	if (!IsNearlyZeroVector(Velocity) || !IsNearlyZeroVector(Acceleration) || !IsNearlyZeroVector(Owner->GetPendingMovementInputVector()))
	{
		return false;
	}
	if (bHasRequestedVelocity)
	{
		return false;
	}
	if (!IsNearlyZeroVector(PendingLaunchVelocity) || !IsNearlyZeroVector(PendingImpulseToApply) || !IsNearlyZeroVector(PendingForceToApply))
	{
		return false;
	}
	if (RootMotionParams.bHasRootMotion || CurrentRootMotion.HasAnySources())
	{
		return false;
	}
	if (Owner->bPressedJump || bWantsToCrouch != Owner->bIsCrouched)
	{
		return false;
	}
	if (MovementBaseUtility::IsDynamicBase(Owner->GetMovementBase()))
	{
		return false;
	}
	if (bUseControllerDesiredRotation)
	{
		if (const AController* Controller = Owner->GetController())
		{
			double Delta = FMath::Fmod(Controller->GetControlRotation().Yaw - UpdatedComponent->GetComponentRotation().Yaw, 360.0);
			if (Delta < 0.0)
			{
				Delta += 360.0;
			}
			if (Delta > 180.0)
			{
				Delta -= 360.0;
			}
			if (FMath::Abs(Delta) > 1.0)
			{
				return false;
			}
		}
	}
	return true;
}
