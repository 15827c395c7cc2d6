#pragma once

#include "CoreMinimal.h"
#include "Metadata/VoxelMetadataRef.h"
#include "VoxelTypedMetadataRefs.generated.h"

// The reference of a float channel, as graphs carry it.
USTRUCT()
struct FVoxelFloatMetadataRef : public FVoxelMetadataRef
{
	GENERATED_BODY()
};

// The reference of a linear colour channel, as graphs carry it.
USTRUCT()
struct FVoxelLinearColorMetadataRef : public FVoxelMetadataRef
{
	GENERATED_BODY()
};

// The reference of a normal channel, as graphs carry it.
USTRUCT()
struct FVoxelNormalMetadataRef : public FVoxelMetadataRef
{
	GENERATED_BODY()
};
