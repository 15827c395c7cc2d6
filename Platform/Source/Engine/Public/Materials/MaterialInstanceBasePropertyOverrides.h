#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "MaterialInstanceBasePropertyOverrides.generated.h"

// The base properties a material instance may override on its parent: each value with the flag
// that says whether it applies.
USTRUCT()
struct FMaterialInstanceBasePropertyOverrides
{
	GENERATED_BODY()

	UPROPERTY()
	bool bOverride_OpacityMaskClipValue = false;
	UPROPERTY()
	bool bOverride_BlendMode = false;
	UPROPERTY()
	bool bOverride_ShadingModel = false;
	UPROPERTY()
	bool bOverride_TwoSided = false;
	UPROPERTY()
	bool bOverride_DitheredLODTransition = false;

	UPROPERTY()
	float OpacityMaskClipValue = 0.3333f;
	UPROPERTY()
	uint8 BlendMode = 0;
	UPROPERTY()
	uint8 ShadingModel = 1;
	UPROPERTY()
	bool TwoSided = false;
	UPROPERTY()
	bool DitheredLODTransition = false;

	bool operator==(const FMaterialInstanceBasePropertyOverrides& Other) const = default;
};
