#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Preview/VoxelScalarPreviewHandler.h"
#include "VoxelFloatPreviewHandlers.generated.h"

// Handlers of the single-precision value types. A value that is not finite (NaN is the graph's
// void value) paints magenta; the minimum and maximum skip such values.

// Float, single or buffer: grey.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Grayscale_Float : public FVoxelGrayscalePreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelFloatBuffer, float)
};

// FVector2D: (X, Y, 0).
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Vector2D : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelVector2DBuffer, FVector2f)
};

// FVector: (X, Y, Z).
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Vector : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelVectorBuffer, FVector3f)
};

// FLinearColor: (R, G, B); alpha is only shown as text.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Color : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelLinearColorBuffer, FLinearColor)
};
