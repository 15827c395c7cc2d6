#pragma once

#include "CoreMinimal.h"
#include "DisplacementFadeRange.generated.h"

// The screen sizes over which tessellated displacement fades out: full at StartSizePixels, none
// at EndSizePixels. Carried as settings only: nothing is tessellated headless.
USTRUCT(BlueprintType)
struct FDisplacementFadeRange
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float StartSizePixels = 0.0f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	float EndSizePixels = 0.0f;
};
