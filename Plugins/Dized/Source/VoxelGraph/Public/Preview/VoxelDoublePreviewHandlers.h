#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelScalarPreviewHandler.h"
#include "VoxelDoublePreviewHandlers.generated.h"

// Handlers of the double-precision value types.

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Grayscale_Double : public FVoxelGrayscalePreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DoubleVector2D : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DoubleVector : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DoubleColor : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
