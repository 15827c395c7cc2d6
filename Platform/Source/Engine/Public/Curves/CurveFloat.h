#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "Curves/RichCurve.h"
#include "CurveFloat.generated.h"

// A float curve asset: one rich curve.
UCLASS()
class UCurveFloat : public UObject
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FRichCurve FloatCurve;
};
