#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "GameUserSettings.generated.h"

// The player's own settings, kept in the game-user-settings file. The engine holds one object of
// the project's settings class (GEngine->GetGameUserSettings()); a game subclasses this to add
// its options:
//
//   UGameUserSettings* Settings = UGameUserSettings::GetGameUserSettings();
//   Settings->SetToDefaults();
//   Settings->SaveSettings();
//
// Game thread only. Values the file does not hold keep their defaults.
UCLASS(Config = GameUserSettings, ConfigDoNotCheckDefaults)
class UGameUserSettings : public UObject
{
	GENERATED_BODY()

public:
	UGameUserSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Puts every option back to the engine's defaults; subclasses extend it.
	virtual void SetToDefaults();
	// Reads the config properties from the game-user-settings file.
	virtual void LoadSettings(bool bForceReload = false);
	// Writes them back and flushes the file.
	virtual void SaveSettings();

	// The engine's object; null without an engine.
	static UGameUserSettings* GetGameUserSettings();

	UPROPERTY(Config)
	bool bUseVSync = false;

	UPROPERTY(Config)
	float FrameRateLimit = 0.0f;
};
