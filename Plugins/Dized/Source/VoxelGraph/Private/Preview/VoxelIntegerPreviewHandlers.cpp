/*
 * Defines the byte and integer preview handlers from traits. The integer ones store and show int64
 * components, and their narrow types let them take 32-bit values too, widened when the value is
 * set.
 */
#include "Preview/VoxelIntegerPreviewHandlers.h"
#include "Preview/VoxelScalarPreviewTraits.h"

namespace
{
	using FByteTraits = TVoxelScalarPreviewTraits<uint8, EVoxelPreviewTextForm::Byte, FVoxelPreviewPrefixes::Single>;

	// A single int32 7 becomes an int64 7 in a one-element buffer; an int32 buffer is converted
	// into a new int64 one.
	struct FIntegerTraits : TVoxelScalarPreviewTraits<int64, EVoxelPreviewTextForm::Integer, FVoxelPreviewPrefixes::Single>
	{
		using FNarrowValue = int32;
		using FNarrowBuffer = FVoxelInt32Buffer;
	};
	struct FIntPointTraits : TVoxelScalarPreviewTraits<int64, EVoxelPreviewTextForm::Integer, FVoxelPreviewPrefixes::XY>
	{
		using FNarrowValue = FIntPoint;
		using FNarrowBuffer = FVoxelIntPointBuffer;
	};
	struct FIntVectorTraits : TVoxelScalarPreviewTraits<int64, EVoxelPreviewTextForm::Integer, FVoxelPreviewPrefixes::XYZ>
	{
		using FNarrowValue = FIntVector;
		using FNarrowBuffer = FVoxelIntVectorBuffer;
	};
	// The narrow value is read as consecutive int32 components, so its layout must match the
	// prefixes in number and order.
	struct FIntVector4Traits : TVoxelScalarPreviewTraits<int64, EVoxelPreviewTextForm::Integer, FVoxelPreviewPrefixes::XYZW>
	{
		using FNarrowValue = FIntVector4;
		using FNarrowBuffer = FVoxelIntVector4Buffer;
	};
}

VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Byte, FByteTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_Integer, FIntegerTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_IntPoint, FIntPointTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_IntVector, FIntVectorTraits)
VOXEL_DEFINE_SCALAR_PREVIEW_HANDLER(FVoxelPreviewHandler_IntVector4, FIntVector4Traits)
