#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "DeveloperSettings.generated.h"

// Project settings held by a class default object. A subclass names its ini with Config=...;
// its config properties are read, when the default object is made, from the section named by
// the class path ("[/Script/Module.ClassName]").
UCLASS(Abstract)
class UDeveloperSettings : public UObject
{
	GENERATED_BODY()

public:
	UDeveloperSettings(const FObjectInitializer& ObjectInitializer = FObjectInitializer::Get());

	// Where the settings are listed: container "Project", category, section (the class name).
	virtual FName GetContainerName() const;
	virtual FName GetCategoryName() const;
	virtual FName GetSectionName() const;

protected:
	UPROPERTY()
	FName CategoryName;

	UPROPERTY()
	FName SectionName;
};
