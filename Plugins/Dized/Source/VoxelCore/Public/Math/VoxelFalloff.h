#pragma once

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
