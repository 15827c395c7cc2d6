#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Containers/EnumAsByte.h"
#include "CharacterMovementComponent.generated.h"

class ACharacter;
class USceneComponent;

enum EMovementMode : int
{
	MOVE_None,
	MOVE_Walking,
	MOVE_NavWalking,
	MOVE_Falling,
	MOVE_Swimming,
	MOVE_Flying,
	MOVE_Custom,
};

struct FFindFloorResult
{
	bool bBlockingHit = false;
	bool bWalkableFloor = false;
	bool IsWalkableFloor() const { return bBlockingHit && bWalkableFloor; }
};

struct FRootMotionMovementParams
{
	bool bHasRootMotion = false;
};

// Root-motion sources are only counted: the stand-in applies none.
struct FRootMotionSourceGroup
{
	int32 NumActiveSources = 0;
	int32 NumPendingSources = 0;
	bool HasActiveRootMotionSources() const { return NumActiveSources > 0; }
	bool HasAnySources() const { return NumActiveSources > 0 || NumPendingSources > 0; }
};

// Character movement without physics: a tick moves the updated component by Velocity in steps of
// at most MaxSimulationTimeStep (at most MaxSimulationIterations of them) and records what it
// saw, so that callers that skip or widen ticks can be checked. There is no collision: the floor
// found is whatever CurrentFloor holds (a walkable floor unless a caller says otherwise).
UCLASS(Config = Engine)
class UCharacterMovementComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	UCharacterMovementComponent();

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	ACharacter* GetCharacterOwner() const { return CharacterOwner; }
	bool IsMovingOnGround() const { return (MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking) && UpdatedComponent; }

	ACharacter* CharacterOwner = nullptr;
	USceneComponent* UpdatedComponent = nullptr;

	TEnumAsByte<EMovementMode> MovementMode = MOVE_Walking;
	FFindFloorResult CurrentFloor;
	FVector Velocity = FVector::ZeroVector;
	FVector Acceleration = FVector::ZeroVector;
	bool bHasRequestedVelocity = false;
	FVector PendingLaunchVelocity = FVector::ZeroVector;
	FVector PendingImpulseToApply = FVector::ZeroVector;
	FVector PendingForceToApply = FVector::ZeroVector;
	FRootMotionMovementParams RootMotionParams;
	FRootMotionSourceGroup CurrentRootMotion;
	bool bWantsToCrouch = false;
	bool bUseControllerDesiredRotation = false;
	bool bAlwaysCheckFloor = true;
	bool bForceNextFloorCheck = false;
	float MaxSimulationTimeStep = 0.05f;
	int32 MaxSimulationIterations = 8;

	// Observations of the base tick.
	int32 NumMovementUpdates = 0;
	int32 NumForcedFloorChecks = 0;
	int32 LastNumIterations = 0;
	float LastSeenMaxSimulationTimeStep = 0.0f;
	float LastDeltaTime = 0.0f;
	bool bLastTickHadTickFunction = false;
};
