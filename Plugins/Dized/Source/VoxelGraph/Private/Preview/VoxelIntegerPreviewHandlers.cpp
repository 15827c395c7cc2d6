#include "Preview/VoxelIntegerPreviewHandlers.h"
#include "Preview/VoxelScalarPreviewTraits.h"

namespace
{
	struct FByteTraits : TVoxelScalarPreviewTraits<uint8, 1, EVoxelPreviewTextForm::Byte>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("") };
	};
	struct FIntegerTraits : TVoxelScalarPreviewTraits<int64, 1, EVoxelPreviewTextForm::Integer>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("") };
		using FNarrowValue = int32;
		using FNarrowBuffer = FVoxelInt32Buffer;
	};
	struct FIntPointTraits : TVoxelScalarPreviewTraits<int64, 2, EVoxelPreviewTextForm::Integer>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("X="), TEXT("Y=") };
		using FNarrowValue = FIntPoint;
		using FNarrowBuffer = FVoxelIntPointBuffer;
	};
	struct FIntVectorTraits : TVoxelScalarPreviewTraits<int64, 3, EVoxelPreviewTextForm::Integer>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("X="), TEXT("Y="), TEXT("Z=") };
		using FNarrowValue = FIntVector;
		using FNarrowBuffer = FVoxelIntVectorBuffer;
	};
	struct FIntVector4Traits : TVoxelScalarPreviewTraits<int64, 4, EVoxelPreviewTextForm::Integer>
	{
		static constexpr const TCHAR* Prefixes[] = { TEXT("X="), TEXT("Y="), TEXT("Z="), TEXT("W=") };
		using FNarrowValue = FIntVector4;
		using FNarrowBuffer = FVoxelIntVector4Buffer;
	};
}

VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Byte, FByteTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Integer, FIntegerTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_IntPoint, FIntPointTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_IntVector, FIntVectorTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_IntVector4, FIntVector4Traits)
