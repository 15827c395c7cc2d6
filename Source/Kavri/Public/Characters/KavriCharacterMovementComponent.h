#pragma once

#include "CoreMinimal.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "KavriCharacterMovementComponent.generated.h"

// Character movement that skips whole ticks while an AI character stands still on walkable
// ground (one real update with a forced floor check every IdleFloorRecheckInterval seconds), and
// that can be ticked without a tick function by the significance shared tick, widening its step
// so one large delta time fits in MaxSimulationIterations. Game thread only.
UCLASS(Config = Engine, DefaultToInstanced)
class UKavriCharacterMovementComponent : public UCharacterMovementComponent
{
	GENERATED_BODY()

public:
	UKavriCharacterMovementComponent();

	// A null tick function marks a shared tick.
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	bool bSkipIdleTicks = true;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float IdleFloorRecheckInterval = 1.0f;

	// Idle time accumulated since the last real tick.
	float IdleTime = 0.0f;

	bool IsIdle() const;
};
