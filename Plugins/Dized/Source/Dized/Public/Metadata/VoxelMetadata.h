#pragma once

#include "CoreMinimal.h"
#include "Objects/VoxelAsset.h"
#include "VoxelMetadata.generated.h"

// A metadata channel: values that stamps write beside the terrain's shape. The channels' values
// and buffers are not built yet; the assets exist to be named and registered.
UCLASS(Abstract)
class UVoxelMetadata : public UVoxelAsset
{
	GENERATED_BODY()
};

// A channel of one float per position.
UCLASS()
class UVoxelFloatMetadata : public UVoxelMetadata
{
	GENERATED_BODY()
};

// A channel of one linear colour per position.
UCLASS()
class UVoxelLinearColorMetadata : public UVoxelMetadata
{
	GENERATED_BODY()
};
