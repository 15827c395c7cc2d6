#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Preview/VoxelScalarPreviewHandler.h"
#include "VoxelIntegerPreviewHandlers.generated.h"

// Handlers of the integer value types. 32-bit values and buffers are widened to 64 bits once,
// when they are set.

// Bytes without an enumeration: grey, texts without a sign space.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Byte : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelByteBuffer, uint8)
};

// Int32 or Int64: grey.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Integer : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelInt64Buffer, int64)
};

// FIntPoint or FInt64Point: (X, Y, 0).
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_IntPoint : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelInt64PointBuffer, FInt64Point)
};

// FIntVector or FInt64Vector: (X, Y, Z).
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_IntVector : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelInt64VectorBuffer, FInt64Vector)
};

// FIntVector4 or FInt64Vector4: (X, Y, Z); W is only shown as text.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_IntVector4 : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelInt64Vector4Buffer, FInt64Vector4)
};
