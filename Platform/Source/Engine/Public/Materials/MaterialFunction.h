#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "MaterialFunction.generated.h"

// A reusable graph of material expressions that materials call. The stand-in is an asset type
// only: references to it can be held and compared, nothing is compiled.
UCLASS(Abstract)
class UMaterialFunctionInterface : public UObject
{
	GENERATED_BODY()
};

UCLASS()
class UMaterialFunction : public UMaterialFunctionInterface
{
	GENERATED_BODY()
};
