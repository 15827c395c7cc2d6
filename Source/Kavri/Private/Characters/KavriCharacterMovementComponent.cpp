/*
 * Skips movement ticks for a character that stands still, and lets a shared tick with a long time
 * step be simulated whole. TickComponent asks IsIdle first: while that holds, time adds up in
 * IdleTime and nothing is simulated until the recheck interval is reached, when one full tick with
 * a forced floor check runs. A tick that is not idle resets the timer.
 */
#include "Characters/KavriCharacterMovementComponent.h"

#include "Components/SceneComponent.h"
#include "GameFramework/Character.h"
#include "GameFramework/Controller.h"

#include <emmintrin.h>

namespace
{
	// The single-precision value nearest 0.0001, compared in double precision.
	constexpr double IdleTolerance = double(1e-4f);

	// All lanes set where both components of the pair are within the tolerance (a NaN is not).
	__m128d WithinTolerance(const FVector& V)
	{
		const __m128d AbsMask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
		const __m128d Tolerance = _mm_set1_pd(IdleTolerance);
		const __m128d XY = _mm_and_pd(_mm_set_pd(V.Y, V.X), AbsMask);
		const __m128d ZZ = _mm_and_pd(_mm_set1_pd(V.Z), AbsMask);
		// The low lane joins X with Z and the high lane Y with Z, so both lanes must be set for
		// the vector to pass.
		return _mm_and_pd(_mm_cmple_pd(XY, Tolerance), _mm_cmple_pd(ZZ, Tolerance));
	}

	// Every component of every vector within the tolerance. The compares are joined without
	// branches: a standing character passes all of them, so stopping at the first failure would
	// only add a branch per component.
	template<typename... TVectors>
	bool AreNearlyZero(const TVectors&... Vectors)
	{
		__m128d Within = _mm_castsi128_pd(_mm_set1_epi64x(-1));
		((Within = _mm_and_pd(Within, WithinTolerance(Vectors))), ...);
		return _mm_movemask_pd(Within) == 3;
	}
}

UKavriCharacterMovementComponent::UKavriCharacterMovementComponent()
{
	// With this off, a character at rest does not have its floor checked on every tick;
	// TickComponent asks for a check through bForceNextFloorCheck.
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
	// A null tick function means a shared tick, whose DeltaTime may span several frames. The step
	// limit is raised so that the allowed iterations cover it: 0.8 s with 8 iterations needs steps
	// of 0.1 s. The old limit is put back afterwards for ordinary ticks.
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
	const FVector PendingInput = Owner->GetPendingMovementInputVector();
	if (!AreNearlyZero(Velocity, Acceleration, PendingInput, PendingLaunchVelocity, PendingImpulseToApply, PendingForceToApply) || bHasRequestedVelocity)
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
	// A dynamic base can move under a character that has no velocity of its own.
	if (MovementBaseUtility::IsDynamicBase(Owner->GetMovementBase()))
	{
		return false;
	}
	if (bUseControllerDesiredRotation)
	{
		if (const AController* Controller = Owner->GetController())
		{
			// Brings the yaw difference into the range -180 to 180 to measure the short way round:
			// 350 against -5 gives 355, then -5, which is more than 1 degree off and so not idle.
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
