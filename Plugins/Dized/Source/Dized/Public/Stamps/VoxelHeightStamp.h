#pragma once

#include "CoreMinimal.h"
#include "Stamps/VoxelStamp.h"
#include "Layers/VoxelLayer.h"
#include "VoxelHeightStamp.generated.h"

// A stamp of a height layer: a height field over XY, blended with what the layers below hold.
UENUM()
enum class EVoxelHeightBlendMode : uint8
{
	Max = 0,
	Min = 1,
	Override = 2,
};

USTRUCT()
struct FVoxelHeightStamp : public FVoxelStamp
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// The default height layer.
	FVoxelHeightStamp();

	UPROPERTY(EditAnywhere, Category = "Config")
	TObjectPtr<UVoxelHeightLayer> Layer;

	UPROPERTY(EditAnywhere, Category = "Config")
	EVoxelHeightBlendMode BlendMode = EVoxelHeightBlendMode::Max;

	// Scales the vertical padding of the stamp's height range.
	UPROPERTY(EditAnywhere, Category = "Config")
	float HeightPaddingMultiplier = 1.f;
};
