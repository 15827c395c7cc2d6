#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelPreviewHandler.h"
#include "VoxelScalarPreviewHandler.generated.h"

// The base of the handlers that paint each component of a value between the previewed minimum
// and maximum.
USTRUCT()
struct VOXELGRAPH_API FVoxelScalarPreviewHandler : public FVoxelPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Stretch the previewed range to the whole colour range; off, values are painted as they are.
	UPROPERTY(EditAnywhere)
	bool bNormalize = true;
};

// The base of the handlers that paint one component as a shade of grey.
USTRUCT()
struct VOXELGRAPH_API FVoxelGrayscalePreviewHandler : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
