#pragma once

// The brush a height modifier carries: how strongly an edit acts across its disc. Only the
// circular falloff exists: the edit's weight fades from full strength inside (1 - Falloff) * Radius
// to zero at Radius, with a smooth step.

#include "CoreMinimal.h"
#include "VoxelToolBrush.generated.h"

USTRUCT(BlueprintType)
struct FVoxelToolBrush
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	float Falloff = 0.5f;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVector HitNormal = FVector(0, 0, 1);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Brush")
	FVector StrokeDirection = FVector(1, 0, 0);

	// Weight in [0, 1] at Distance from the centre of a disc of Radius.
	float GetWeight(double Distance, float Radius) const;
};
