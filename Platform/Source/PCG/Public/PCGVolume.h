#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "PCGVolume.generated.h"

// A volume that runs a procedural graph over its bounds. The stand-in has only the class, so code
// that reacts to procedural actors can be tried.
UCLASS()
class APCGVolume : public AActor
{
	GENERATED_BODY()
};
