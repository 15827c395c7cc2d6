#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PhysicalMaterial.generated.h"

// Surface properties a physics body can be given in place of its materials' own; as data only.
UCLASS()
class UPhysicalMaterial : public UObject
{
	GENERATED_BODY()

};
