/*
 * Declares four preview handlers that get their members from one shared macro: a buffer starting
 * as one zeroed element, the per-component range and the overrides. SetValue must run first, since
 * painting and texts read what it stored.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Preview/VoxelScalarPreviewHandler.h"
#include "VoxelDoublePreviewHandlers.generated.h"

// Handlers of the double-precision value types, painted like their single-precision forms.
// Used by the graph preview in the editor only.

USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_Grayscale_Double : public FVoxelGrayscalePreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelDoubleBuffer, double)
};

// Painted as (X, Y, 0), so blue carries no data.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DoubleVector2D : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelDoubleVector2DBuffer, FVoxelDoubleVector2D)
};

// Painted as (X, Y, Z), with a minimum and maximum kept per component.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DoubleVector : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelDoubleVectorBuffer, FVoxelDoubleVector)
};

// Painted as (R, G, B); alpha appears only in the texts.
USTRUCT()
struct VOXELGRAPH_API FVoxelPreviewHandler_DoubleColor : public FVoxelScalarPreviewHandler
{
	GENERATED_VIRTUAL_STRUCT_BODY()
	VOXEL_SCALAR_PREVIEW_HANDLER_BODY(FVoxelDoubleLinearColorBuffer, FVoxelDoubleLinearColor)
};
