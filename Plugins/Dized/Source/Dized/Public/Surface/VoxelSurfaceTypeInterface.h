#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "VoxelSurfaceTypeInterface.generated.h"

// What a surface type of the table stands for: a plain surface-type asset or a smart one that
// resolves to others by position. An FVoxelSurfaceType made from one registers it.
UCLASS(Abstract, BlueprintType)
class UVoxelSurfaceTypeInterface : public UVoxelAsset
{
	GENERATED_BODY()

public:
	// Smart types take the odd raw values of FVoxelSurfaceType.
	virtual bool IsSmartSurfaceType() const
	{
		return false;
	}
};

// A plain surface type: what a piece of terrain is made of.
UCLASS(BlueprintType)
class UVoxelSurfaceTypeAsset : public UVoxelSurfaceTypeInterface
{
	GENERATED_BODY()
};
