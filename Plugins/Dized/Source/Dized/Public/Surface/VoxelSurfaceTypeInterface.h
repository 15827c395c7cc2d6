#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "VoxelSurfaceTypeInterface.generated.h"

// What a surface type of the table stands for: a plain surface-type asset or a smart one that
// resolves to others by position. The assets themselves are not built yet; queries name the class
// in their results.
UCLASS(Abstract, BlueprintType)
class UVoxelSurfaceTypeInterface : public UVoxelAsset
{
	GENERATED_BODY()
};
