#include "Preview/VoxelDoublePreviewHandlers.h"
#include "Preview/VoxelScalarPreviewTraits.h"

namespace
{
	struct FDoubleTraits : TVoxelScalarPreviewTraits<double, 1, EVoxelPreviewTextForm::Number>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("") };
	};
	struct FDoubleVector2DTraits : TVoxelScalarPreviewTraits<double, 2, EVoxelPreviewTextForm::Number>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("X="), TEXT("Y=") };
	};
	struct FDoubleVectorTraits : TVoxelScalarPreviewTraits<double, 3, EVoxelPreviewTextForm::Number>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("X="), TEXT("Y="), TEXT("Z=") };
	};
	struct FDoubleColorTraits : TVoxelScalarPreviewTraits<double, 4, EVoxelPreviewTextForm::Number>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("R="), TEXT("G="), TEXT("B="), TEXT("A=") };
	};
}

VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Grayscale_Double, FDoubleTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_DoubleVector2D, FDoubleVector2DTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_DoubleVector, FDoubleVectorTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_DoubleColor, FDoubleColorTraits)
