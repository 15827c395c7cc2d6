/*
 * Loads, saves and resets the user's game settings through the config system.
 */
#include "GameFramework/GameUserSettings.h"

#include "Engine/Engine.h"
#include "Misc/ConfigCacheIni.h"

UGameUserSettings::UGameUserSettings(const FObjectInitializer& ObjectInitializer)
	: UObject(ObjectInitializer)
{
}

void UGameUserSettings::SetToDefaults()
{
	bUseVSync = false;
	FrameRateLimit = 0.0f;
}

void UGameUserSettings::LoadSettings(bool bForceReload)
{
	if (bForceReload && GConfig)
	{
		// Dropping the cached file makes LoadConfig read it afresh instead of reusing values in
		// memory.
		GConfig->UnloadFile(GGameUserSettingsIni);
	}
	LoadConfig();
}

void UGameUserSettings::SaveSettings()
{
	SaveConfig();
	if (GConfig)
	{
		// SaveConfig updates the config cache; the flush writes it to the file.
		GConfig->Flush(false, GGameUserSettingsIni);
	}
}

UGameUserSettings* UGameUserSettings::GetGameUserSettings()
{
	return GEngine ? GEngine->GetGameUserSettings() : nullptr;
}
