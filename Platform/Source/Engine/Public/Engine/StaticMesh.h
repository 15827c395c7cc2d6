#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "StaticMesh.generated.h"

// A rigid mesh asset; the stand-in carries no geometry.
UCLASS()
class UStaticMesh : public UObject
{
	GENERATED_BODY()
};
