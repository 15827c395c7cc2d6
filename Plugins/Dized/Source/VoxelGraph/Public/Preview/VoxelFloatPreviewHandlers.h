#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelScalarPreviewHandler.h"
#include "VoxelFloatPreviewHandlers.generated.h"

// Handlers of the single-precision value types.

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Grayscale_Float : public FVoxelGrayscalePreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Vector2D : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Vector : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Color : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
