/*
 * Defines four float preview handlers by pairing each with traits that give its element type, text
 * form and prefixes. The number of prefixes sets the number of components handled.
 */
#include "Preview/VoxelFloatPreviewHandlers.h"
#include "Preview/VoxelScalarPreviewTraits.h"

namespace
{
	using FFloatTraits = TVoxelScalarPreviewTraits<float, EVoxelPreviewTextForm::Number, FVoxelPreviewPrefixes::Single>;
	using FVector2DTraits = TVoxelScalarPreviewTraits<float, EVoxelPreviewTextForm::Number, FVoxelPreviewPrefixes::XY>;
	using FVectorTraits = TVoxelScalarPreviewTraits<float, EVoxelPreviewTextForm::Number, FVoxelPreviewPrefixes::XYZ>;
	using FColorTraits = TVoxelScalarPreviewTraits<float, EVoxelPreviewTextForm::Number, FVoxelPreviewPrefixes::RGBA>;
}

// A colour's alpha appears only in the texts, yet a NaN or infinite alpha still turns its pixel
// magenta.
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Grayscale_Float, FFloatTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Vector2D, FVector2DTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Vector, FVectorTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Color, FColorTraits)
