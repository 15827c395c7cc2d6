#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VoxelAsset.generated.h"

// Base of every voxel asset class: its primary asset id is {its class's name, its own name}, so the
// asset manager can list voxel assets by class.
UCLASS()
class UVoxelAsset : public UObject
{
	GENERATED_BODY()

public:
	// Invalid for the class default object.
	virtual FPrimaryAssetId GetPrimaryAssetId() const override;
};
