#pragma once

#include "CoreMinimal.h"
#include "Preview/VoxelScalarPreviewHandler.h"
#include "VoxelIntegerPreviewHandlers.generated.h"

// Handlers of the integer value types.

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Byte : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Integer : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_IntPoint : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_IntVector : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_IntVector4 : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
