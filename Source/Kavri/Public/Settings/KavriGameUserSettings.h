#pragma once

#include "CoreMinimal.h"
#include "GameFramework/GameUserSettings.h"
#include "KavriGameUserSettings.generated.h"

// The game's user settings: the engine's, plus the two options content reads. The project names
// this class as the engine's settings class; code reaches it through GetCustomGameUserSettings,
// which is null when another class is configured or there is no engine.
UCLASS(Config = GameUserSettings, ConfigDoNotCheckDefaults)
class UKavriGameUserSettings : public UGameUserSettings
{
	GENERATED_BODY()

public:
	UKavriGameUserSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	UFUNCTION(BlueprintPure)
	static UKavriGameUserSettings* GetCustomGameUserSettings();

	void SetToDefaults() override;

	UPROPERTY(Config, BlueprintReadWrite)
	bool bEnableMeshBlend = true;

	// Percent of the output resolution the scene renders at.
	UPROPERTY(Config, BlueprintReadWrite)
	float ResolutionScaling = 100.0f;
};
