#pragma once

#include "CoreMinimal.h"
#include "Materials/MaterialInterface.h"
#include "Material.generated.h"

UCLASS()
class UMaterial : public UMaterialInterface
{
	GENERATED_BODY()

public:
	// One per domain, made on first use and kept for the process.
	static UMaterial* GetDefaultMaterial(EMaterialDomain Domain);
};
