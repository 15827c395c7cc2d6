/*
 * Declares four preview handler structures without members of their own. The grayscale one derives
 * from FVoxelGrayscalePreviewHandler and the other three from FVoxelScalarPreviewHandler, so their
 * behaviour comes from those bases and the generated body.
 */
#pragma once

#include "CoreMinimal.h"
#include "VoxelScalarPreviewHandler.h"
#include "VoxelFloatPreviewHandlers.generated.h"

// Handlers of the single-precision value types.

USTRUCT()
struct FVoxelPreviewHandler_Grayscale_Float : public FVoxelGrayscalePreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct FVoxelPreviewHandler_Vector2D : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct FVoxelPreviewHandler_Vector : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct FVoxelPreviewHandler_Color : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
