#pragma once

#include "CoreMinimal.h"
#include "Settings/KavriPBDTypes.h"
#include "KavriPBDSubsystemTypes.generated.h"

// Types the subsystem hands to Blueprints: a fluid particle that came to rest (FKavriPBDSettleEvent)
// and the simulation's stats. Plain values, delivered on the game thread.
USTRUCT(BlueprintType)
struct FKavriPBDSettleEvent
{
	GENERATED_BODY()

	// World position.
	UPROPERTY(BlueprintReadOnly)
	FVector Position = FVector(0.0, 0.0, 0.0);
	// Unit surface normal at the position.
	UPROPERTY(BlueprintReadOnly)
	FVector Normal = FVector(0.0, 0.0, 1.0);
	UPROPERTY(BlueprintReadOnly)
	EKavriPBDFluidType FluidType = EKavriPBDFluidType::Urine;
	// The character slot that emitted it, -1 for none.
	UPROPERTY(BlueprintReadOnly)
	int32 OwnerSlot = -1;
};

// What the solver subsystem did. Values the frame gather writes keep their last value in
// frames without a step.
USTRUCT(BlueprintType)
struct FKavriPBDStats
{
	GENERATED_BODY()

	UPROPERTY(BlueprintReadOnly)
	int32 NumCharacters = 0;
	// Characters whose flesh is simulated this frame.
	UPROPERTY(BlueprintReadOnly)
	int32 NumSimulatedCharacters = 0;
	// Of the last slot rebuild.
	UPROPERTY(BlueprintReadOnly)
	int32 NumFleshParticles = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 NumClusters = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 NumEmitters = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 NumWorldColliders = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 EmittedThisFrame = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 StepsThisFrame = 0;
	// From the latest debug readback; changes only while "kavri.pbd.Debug" is above 0.
	UPROPERTY(BlueprintReadOnly)
	int32 AliveFluidParticles = 0;
	UPROPERTY(BlueprintReadOnly)
	int32 SettledThisFrame = 0;
	UPROPERTY(BlueprintReadOnly)
	FVector SimOrigin = FVector(0.0, 0.0, 0.0);
};
