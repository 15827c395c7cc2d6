#pragma once

// The falloff of a brush or stamp edge: a type and an amount, as edited in the details panel.
// Plain values, read on any thread.

#include "CoreMinimal.h"
#include "VoxelFalloff.generated.h"

UENUM(BlueprintType)
enum class EVoxelFalloffType : uint8
{
	None,
	Linear,
	Smooth,
	Spherical,
	Tip,
};

USTRUCT(BlueprintType)
struct FVoxelFalloff
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	EVoxelFalloffType Type = EVoxelFalloffType::Smooth;

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Config")
	float Amount = 0.5f;
};
