#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "MorphTarget.generated.h"

// A blend shape of a skeletal mesh, known by its object name; the stand-in keeps no vertex deltas.
UCLASS()
class UMorphTarget : public UObject
{
	GENERATED_BODY()
};
