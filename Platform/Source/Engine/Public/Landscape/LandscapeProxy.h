#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "LandscapeProxy.generated.h"

// A piece of terrain: the stand-in keeps only the class, so code can tell landscapes apart.
UCLASS(Abstract)
class ALandscapeProxy : public AActor
{
	GENERATED_BODY()
};

UCLASS()
class ALandscape : public ALandscapeProxy
{
	GENERATED_BODY()
};
