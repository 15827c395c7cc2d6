#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "GeneralProjectSettings.generated.h"

// The project's description from the game config, read by the default object: section
// "[/Script/Engine.GeneralProjectSettings]".
UCLASS(Config = Game, DefaultConfig)
class UGeneralProjectSettings : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY(Config)
	FString ProjectName;

	UPROPERTY(Config)
	FString ProjectVersion = TEXT("1.0.0.0");
};
