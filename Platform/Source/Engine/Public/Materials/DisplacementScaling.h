#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectMacros.h"
#include "DisplacementScaling.generated.h"

// How a material's displacement output is scaled and centred.
USTRUCT()
struct FDisplacementScaling
{
	GENERATED_BODY()

	UPROPERTY()
	float Magnitude = 0.f;
	UPROPERTY()
	float Center = 0.5f;

	bool operator==(const FDisplacementScaling& Other) const = default;
};
