#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "PhysicalMaterial.generated.h"

// Surface properties a physics body can be given in place of its materials' own; as data only.
UCLASS()
class UPhysicalMaterial : public UObject
{
	GENERATED_BODY()

public:
	// What a surface without a physical material of its own answers with; made on first use and
	// kept for the process.
	static UPhysicalMaterial* GetDefaultPhysicalMaterial();
};
