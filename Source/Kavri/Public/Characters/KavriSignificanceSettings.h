#pragma once

#include "CoreMinimal.h"
#include "Engine/DeveloperSettings.h"
#include "KavriSignificanceSettings.generated.h"

// Character significance levels and their tuning, read from the class default object at every
// use. A lower level is more significant.
UENUM(BlueprintType)
enum class EKavriSignificance : uint8
{
	Near = 0,
	Far = 1,
	Dormant = 2,
};

// Tuning of character significance, read from the class default object at every use, so an edit
// takes effect on the next frame:
//
//   const UKavriSignificanceSettings* Settings = GetDefault<UKavriSignificanceSettings>();
//   if (Settings->bEnabled) { ... }
UCLASS(Config = Game, DefaultConfig)
class UKavriSignificanceSettings : public UDeveloperSettings
{
	GENERATED_BODY()

public:
	UKavriSignificanceSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UPROPERTY(Config, EditAnywhere)
	bool bEnabled = true;
	UPROPERTY(Config, EditAnywhere)
	float NearDistance = 5000.0f;
	UPROPERTY(Config, EditAnywhere)
	float DormantDistance = 15000.0f;
	UPROPERTY(Config, EditAnywhere)
	float Hysteresis = 0.1f;
	UPROPERTY(Config, EditAnywhere)
	bool bDegradeWhenNotRendered = true;
	UPROPERTY(Config, EditAnywhere)
	float NotRenderedMinDistance = 1500.0f;
	UPROPERTY(Config, EditAnywhere)
	float NotRenderedGracePeriod = 1.0f;
	UPROPERTY(Config, EditAnywhere)
	float EvaluationInterval = 0.25f;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxTransitionsPerFrame = 8;
	UPROPERTY(Config, EditAnywhere)
	float FarTickInterval = 0.1f;
	UPROPERTY(Config, EditAnywhere)
	float DormantTickInterval = 0.5f;
	UPROPERTY(Config, EditAnywhere)
	float SharedTickBudgetMs = 1.0f;
	UPROPERTY(Config, EditAnywhere)
	int32 MaxSharedTicksPerFrame = 0;
	UPROPERTY(Config, EditAnywhere)
	int32 FarBatchSize = 0;
	UPROPERTY(Config, EditAnywhere)
	int32 DormantBatchSize = 0;
	UPROPERTY(Config, EditAnywhere)
	bool bSharedTickMovement = true;
	UPROPERTY(Config, EditAnywhere)
	float MaxSharedDeltaTime = 1.0f;
};
