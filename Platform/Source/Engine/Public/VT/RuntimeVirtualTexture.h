#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "RuntimeVirtualTexture.generated.h"

// A virtual texture that primitives render into at run time. The stand-in has the class only:
// components name the textures they write to, and nothing is rendered headless.
UCLASS()
class URuntimeVirtualTexture : public UObject
{
	GENERATED_BODY()
};
