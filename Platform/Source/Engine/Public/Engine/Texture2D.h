#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Texture2D.generated.h"

// Textures as assets: what the game code names and loads; their pixels stay with the renderer.
UCLASS(Abstract)
class UTexture : public UObject
{
	GENERATED_BODY()
};

UCLASS()
class UTexture2D : public UTexture
{
	GENERATED_BODY()
};

UCLASS()
class UTexture2DArray : public UTexture
{
	GENERATED_BODY()
};
