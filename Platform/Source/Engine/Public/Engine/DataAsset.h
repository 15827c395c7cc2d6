#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "DataAsset.generated.h"

// An asset that is nothing but its properties.
UCLASS(Abstract)
class UDataAsset : public UObject
{
	GENERATED_BODY()
};
