#include "Preview/VoxelFloatPreviewHandlers.h"
#include "Preview/VoxelScalarPreviewTraits.h"

namespace
{
	struct FFloatTraits : TVoxelScalarPreviewTraits<float, 1, EVoxelPreviewTextForm::Number>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("") };
	};
	struct FVector2DTraits : TVoxelScalarPreviewTraits<float, 2, EVoxelPreviewTextForm::Number>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("X="), TEXT("Y=") };
	};
	struct FVectorTraits : TVoxelScalarPreviewTraits<float, 3, EVoxelPreviewTextForm::Number>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("X="), TEXT("Y="), TEXT("Z=") };
	};
	struct FColorTraits : TVoxelScalarPreviewTraits<float, 4, EVoxelPreviewTextForm::Number>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("R="), TEXT("G="), TEXT("B="), TEXT("A=") };
	};
}

VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Grayscale_Float, FFloatTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Vector2D, FVector2DTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Vector, FVectorTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Color, FColorTraits)
