/*
 * Lists these developer settings under the Game category of the settings editor.
 */
#include "Characters/KavriSignificanceSettings.h"

UKavriSignificanceSettings::UKavriSignificanceSettings(const FObjectInitializer& ObjectInitializer)
	: UDeveloperSettings(ObjectInitializer)
{
	CategoryName = FName(TEXT("Game"));
}
