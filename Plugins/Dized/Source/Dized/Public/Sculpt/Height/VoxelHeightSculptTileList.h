#pragma once

#include "CoreMinimal.h"
#include "Templates/RefCounting.h"
#include "Objects/VoxelObjectPtr.h"
#include "Surface/VoxelSurfaceType.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Sculpt/VoxelSculptChunkCore.h"

struct FVoxelBuffer;
class FVoxelSurfaceTypeBlend;

// The content of one 16 x 16 tile of a height sculpt, at any level: bit-packed heights, painted
// surface types and metadata channels. Sample (x, y) of a tile has index y * 16 + x.
//
//     FVoxelHeightSculptTileList Tile;
//     Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Grid, Origin, Stride, false, 1.f);
//     const float Height = FVoxelSculptHeightUtilities::DecodeHeight(*Tile.Heights, 17);   // NaN: void
//
// Parts are intrusively counted and never modified once shared, so tiles are read from any
// thread without locks; copying a tile list only adds references. A part that would be empty
// (all-void heights, a surface tile without layers, a metadata tile whose alphas are all 0) is
// never built: null stands for it.

// 256 heights as a little-endian bit stream of codes; code Mask is a void sample.
struct FVoxelSculptPackedHeights : public FThreadSafeRefCountedObject
{
	bool bRelative = false;
	int32 BitsPerValue = 0;
	float Offset = 0.f;
	float Step = 1.f;
	uint32 Mask = 0;
	// NumWords(BitsPerValue) words and one word of slack, so that any code is one unaligned
	// 32-bit load.
	TArray<uint32> Codes;

	static constexpr int32 MinBitsPerValue = 1;
	static constexpr int32 MaxBitsPerValue = 25;

	static int32 GetNumWords(const int32 Bits)
	{
		return (Bits * 256 + 31) / 32;
	}
	uint32 GetCode(const int32 Index) const
	{
		const int32 Bit = Index * BitsPerValue;
		uint32 Word;
		FMemory::Memcpy(&Word, reinterpret_cast<const uint8*>(Codes.GetData()) + Bit / 8, sizeof(uint32));
		return (Word >> (Bit % 8)) & Mask;
	}
};

// Painted surface types of 256 samples: per layer a palette position and a weight per sample.
struct FVoxelSculptSurfaceTile : public FThreadSafeRefCountedObject
{
	struct FLayer
	{
		uint8 Index[256];
		uint8 Weight[256];
	};

	uint8 Coverage[256] = {};
	TArray<FLayer> Layers;
	// At most 256 entries: positions are one byte.
	TArray<FVoxelSurfaceType> Palette;
};

// One metadata channel over 256 samples.
using FVoxelHeightSculptMetadataTile = TVoxelSculptMetadataTile<256>;
using FVoxelHeightSculptMetadataEntry = TVoxelSculptMetadataEntry<256>;

struct FVoxelHeightSculptTileList
{
	static constexpr int32 LatestVersion = 3;

	TRefCountPtr<const FVoxelSculptPackedHeights> Heights;
	TRefCountPtr<const FVoxelSculptSurfaceTile> SurfaceTypes;
	// At most one entry per channel.
	TArray<FVoxelHeightSculptMetadataEntry> Metadata;

	bool IsEmpty() const
	{
		return !Heights && !SurfaceTypes && Metadata.Num() == 0;
	}
	const FVoxelHeightSculptMetadataTile* FindMetadata(const FVoxelMetadataRef& Ref) const;

	// Refuses (archive error, tile left empty) what this code would not write: a bit count
	// outside 1 ... 25, a weighted layer position past the palette, metadata values that are not
	// 256 of the channel's type, a channel twice.
	void Serialize(FArchive& Ar);
	// While loading, bOutReadAsWritten tells whether writing the tile back gives exactly the bytes
	// read: the latest layout with heights only (surface types and metadata hold references,
	// which a load may resolve differently).
	void Serialize(FArchive& Ar, bool& bOutReadAsWritten);
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;
};

namespace FVoxelSculptHeightUtilities
{
	// clamp(floor(Value * 255.999), 0, 255).
	uint8 Quantize255(float Value);

	// NaN for a void sample.
	float DecodeHeight(const FVoxelSculptPackedHeights& Heights, int32 Index);
	// The 256 codes in sample order (Mask for a void sample), GetCode's values: for decoding a
	// whole tile, one pass unrolled for its bit count instead of a shift computed per sample.
	void DecodeCodes(const FVoxelSculptPackedHeights& Heights, uint32 (&OutCodes)[256]);

	// The 16 x 16 window at Origin of a grid of RowStride columns; null when every value is NaN.
	// Precision 0 packs 25 bits.
	TRefCountPtr<const FVoxelSculptPackedHeights> BuildPackedHeights(
		const float* Values,
		FIntPoint Origin,
		int32 RowStride,
		bool bRelative,
		float Precision);

	// Null when no sample has a blend layer. A tile keeps its 256 strongest surface types.
	TRefCountPtr<const FVoxelSculptSurfaceTile> BuildSurfaceTile(
		const float* Coverage,
		const FVoxelSurfaceTypeBlend* Blends,
		FIntPoint Origin,
		int32 RowStride);

	// Values holds the grid's values (index as the alphas); null when every alpha is 0.
	TRefCountPtr<const FVoxelHeightSculptMetadataTile> BuildMetadataTile(
		const float* Alphas,
		const FVoxelBuffer& Values,
		FIntPoint Origin,
		int32 RowStride);

	// Children in visiting order, each with its child index.
	FVoxelHeightSculptTileList BuildParentTile(
		TConstArrayView<TPair<uint8, FVoxelHeightSculptTileList>> Children,
		float Precision);

	// Coverage / 255 and the blend of the sample's weighted layers, in layer order.
	void SampleSurface(
		const FVoxelSculptSurfaceTile& Tile,
		int32 Index,
		float& OutCoverage,
		FVoxelSurfaceTypeBlend& OutBlend);
}
