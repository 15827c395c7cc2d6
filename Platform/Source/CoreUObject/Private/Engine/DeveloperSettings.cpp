/*
 * Places a settings object in the "Project" container, under the category "Game" and a section
 * named after its own class, as set at construction.
 */
#include "Engine/DeveloperSettings.h"

#include "UObject/Class.h"

UDeveloperSettings::UDeveloperSettings(const FObjectInitializer& ObjectInitializer)
	: UObject(ObjectInitializer)
{
	CategoryName = FName(TEXT("Game"));
	SectionName = GetClass() ? GetClass()->GetFName() : FName();
}

FName UDeveloperSettings::GetContainerName() const
{
	return FName(TEXT("Project"));
}

FName UDeveloperSettings::GetCategoryName() const
{
	return CategoryName;
}

FName UDeveloperSettings::GetSectionName() const
{
	return SectionName;
}
