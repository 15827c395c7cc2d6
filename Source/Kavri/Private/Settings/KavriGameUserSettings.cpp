/*
 * Fetches the engine's settings object as this class and resets its two added options with the
 * engine's own.
 */
#include "Settings/KavriGameUserSettings.h"

#include "Engine/Engine.h"
#include "Templates/Casts.h"

UKavriGameUserSettings::UKavriGameUserSettings(const FObjectInitializer& ObjectInitializer)
	: UGameUserSettings(ObjectInitializer)
{
}

UKavriGameUserSettings* UKavriGameUserSettings::GetCustomGameUserSettings()
{
	return GEngine ? Cast<UKavriGameUserSettings>(GEngine->GetGameUserSettings()) : nullptr;
}

void UKavriGameUserSettings::SetToDefaults()
{
	// The base resets first, so the values below, equal to the header's initialisers, stand.
	Super::SetToDefaults();
	bEnableMeshBlend = true;
	ResolutionScaling = 100.0f;
}
