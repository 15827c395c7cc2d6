#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "MaterialInstanceConstant.generated.h"

// A material instance whose parameter overrides are fixed when it is authored and saved with it.
// The stand-in keeps only the parent; nothing is rendered with it.
UCLASS()
class UMaterialInstanceConstant : public UMaterialInstance
{
	GENERATED_BODY()
};
