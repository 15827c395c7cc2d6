#pragma once

// Settings of the render side's level-of-detail selection: the shape an invoker covers and the
// quality range for the game and the editor. Plain values.

#include "CoreMinimal.h"
#include "Math/Interval.h"
#include "VoxelLODQuality.generated.h"

// The shape a level-of-detail volume covers.
UENUM(BlueprintType)
enum class EVoxelLODInvokerType : int32
{
	Sphere,
	Box,
};

// The quality range of the render side's level-of-detail selection, one for the game and one for
// the editor; the render side gives the numbers their meaning.
USTRUCT(BlueprintType)
struct FVoxelLODQuality
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FFloatInterval GameQuality = FFloatInterval(1.0f, 1.0f);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	FFloatInterval EditorQuality = FFloatInterval(1.0f, 1.0f);

	UPROPERTY(EditAnywhere, BlueprintReadWrite, Category = "Voxel")
	bool bAlwaysUseGameQuality = false;

	// The four floats exactly: a NaN never equals.
	bool operator==(const FVoxelLODQuality& Other) const
	{
		return GameQuality == Other.GameQuality &&
			EditorQuality == Other.EditorQuality &&
			bAlwaysUseGameQuality == Other.bAlwaysUseGameQuality;
	}
};
