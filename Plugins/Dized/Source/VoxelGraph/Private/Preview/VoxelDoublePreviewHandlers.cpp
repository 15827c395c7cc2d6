#include "Preview/VoxelDoublePreviewHandlers.h"
#include "Preview/VoxelScalarPreviewTraits.h"

namespace
{
	using FDoubleTraits = TVoxelScalarPreviewTraits<double, EVoxelPreviewTextForm::Number, FVoxelPreviewPrefixes::Single>;
	using FDoubleVector2DTraits = TVoxelScalarPreviewTraits<double, EVoxelPreviewTextForm::Number, FVoxelPreviewPrefixes::XY>;
	using FDoubleVectorTraits = TVoxelScalarPreviewTraits<double, EVoxelPreviewTextForm::Number, FVoxelPreviewPrefixes::XYZ>;
	using FDoubleColorTraits = TVoxelScalarPreviewTraits<double, EVoxelPreviewTextForm::Number, FVoxelPreviewPrefixes::RGBA>;
}

VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Grayscale_Double, FDoubleTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_DoubleVector2D, FDoubleVector2DTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_DoubleVector, FDoubleVectorTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_DoubleColor, FDoubleColorTraits)
