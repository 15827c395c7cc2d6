#pragma once

#include "CoreMinimal.h"
#include "Templates/RefCounting.h"
#include "Objects/VoxelObjectPtr.h"
#include "Surface/VoxelSurfaceType.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Sculpt/VoxelSculptChunkCore.h"

struct FVoxelBuffer;
class FVoxelSurfaceTypeBlend;

// The content of one 8 x 8 x 8 chunk of a volume sculpt, at any level: distances (bit-packed, or
// float pairs relative to the layers below), painted surface types and metadata channels. Sample
// (x, y, z) has index x + 8 y + 64 z; distances are in units of the level's sample spacing.
//
//     FVoxelSculptTileList Tile;
//     Tile.Values = FVoxelSculptPackedValues::Pack(Grid, FIntVector(8, 0, 8), GridSize, 0.5f);
//     const float Distance = FVoxelSculptPackedValues::Get(*Tile.GetPacked(), 73);
//
// Blocks are intrusively counted and never modified once shared, so tile lists are read from any
// thread without locks; copying a tile list only adds references. A block that would be empty
// (all-NaN distances, surfaces without entries, a metadata tile whose alphas are all 0) is never
// built: null stands for it.

// The distances of a chunk: packed codes or a float pair, told apart by bIsPacked.
struct FVoxelSculptValueBlock : public FThreadSafeRefCountedObject
{
	uint8 bIsPacked = 0;
};

// 512 distances as a little-endian bit stream of NumBits-bit codes; a code decodes as
// code * Scale + Min.
struct FVoxelSculptPackedValues : public FVoxelSculptValueBlock
{
	static constexpr int32 NumSamples = 512;
	static constexpr int32 MinNumBits = 1;
	static constexpr int32 MaxNumBits = 24;

	int32 NumBits = 0;
	float Min = 0.f;
	float Scale = 1.f;
	uint32 Mask = 0;
	// GetNumBytes(NumBits) bytes and 4 spare bytes, so that any code is one unaligned 32-bit load.
	TArray<uint8> Bits;

	FVoxelSculptPackedValues()
	{
		bIsPacked = 1;
	}

	// The stored code bytes: 4 * ceil(512 * NumBits / 32).
	static int32 GetNumBytes(const int32 InNumBits)
	{
		return 4 * ((NumSamples * InNumBits + 31) / 32);
	}
	uint32 GetCode(const int32 Index) const
	{
		const int32 Bit = Index * NumBits;
		uint32 Word;
		FMemory::Memcpy(&Word, Bits.GetData() + Bit / 8, sizeof(uint32));
		return (Word >> (Bit % 8)) & Mask;
	}

	// The 8 x 8 x 8 window at Origin of a dense grid of Size.X columns and Size.Y rows (index
	// x + Size.X (y + Size.Y z)); null when every value is NaN. NaN packs as the largest encodable
	// distance. ErrorPercentage 0 packs 24 bits.
	static TRefCountPtr<const FVoxelSculptPackedValues> Pack(
		const float* Values,
		const FIntVector& Origin,
		const FIntVector& Size,
		float ErrorPercentage);

	static float Get(const FVoxelSculptPackedValues& Block, int32 Index);
};

// Distances relative to the layers below: AddDistances are united with them, RemoveDistances
// subtracted from them; NaN is a sample without value. A packed v stands for (v, -v).
struct FVoxelVolumeSculptFloatDistances : public FVoxelSculptValueBlock
{
	float AddDistances[512];
	float RemoveDistances[512];

	FVoxelVolumeSculptFloatDistances()
	{
		bIsPacked = 0;
		for (int32 Index = 0; Index < 512; Index++)
		{
			AddDistances[Index] = NAN;
			RemoveDistances[Index] = NAN;
		}
	}
};

// Painted surface types of 512 samples: per layer a palette position and a weight per sample.
struct FVoxelSculptSurfaces : public FThreadSafeRefCountedObject
{
	struct FLayer
	{
		uint8 Index[512];
		uint8 Weight[512];
	};

	// How much of each sample's surface comes from the sculpt, 0 ... 255.
	uint8 Alpha[512] = {};
	TArray<FLayer> Layers;
	// In order of first use; at most 256 entries, as positions are one byte.
	TArray<FVoxelSurfaceType> Palette;

	// The window at Origin of dense grids as in Pack; null when no blend has an entry. Past 256
	// surface types the weakest are dropped and their weight goes to the rest of their samples.
	static TRefCountPtr<const FVoxelSculptSurfaces> Build(
		const float* Alphas,
		const FVoxelSurfaceTypeBlend* Blends,
		const FIntVector& Origin,
		const FIntVector& Size);

	// Alpha / 255 and the blend of the sample's weighted layers.
	void Sample(int32 Index, float& OutAlpha, FVoxelSurfaceTypeBlend& OutBlend) const;
	// The summary of this whole chunk as one parent sample: mean alpha and weighted blend.
	void DownsampleChild(float& OutAlpha, FVoxelSurfaceTypeBlend& OutBlend) const;
};

// One metadata channel over 512 samples.
struct FVoxelSculptMetadataTile : public TVoxelSculptMetadataTile<512>
{
	// The window at Origin of dense grids as in Pack; Values holds one value per grid sample (or
	// one constant). Null when every alpha rounds to 0.
	static TRefCountPtr<const FVoxelSculptMetadataTile> Build(
		const float* Alphas,
		const FVoxelBuffer& Values,
		const FVoxelMetadataRef& Metadata,
		const FIntVector& Origin,
		const FIntVector& Size);

	// The summary of this whole tile as one parent sample: writes the value at SampleIndex of
	// OutValues (a buffer of the channel's type) and returns the alpha.
	float DownsampleChild(const FVoxelMetadataRef& Metadata, int32 SampleIndex, FVoxelBuffer& OutValues) const;
};

struct FVoxelSculptMetadataEntry
{
	// -1 in an entry not yet filled.
	FVoxelMetadataRef Metadata;
	TRefCountPtr<const FVoxelSculptMetadataTile> Tile;
};

struct FVoxelSculptTileList
{
	static constexpr int32 LatestVersion = 3;

	TRefCountPtr<const FVoxelSculptValueBlock> Values;
	TRefCountPtr<const FVoxelSculptSurfaces> Surfaces;
	// At most one entry per channel.
	TArray<FVoxelSculptMetadataEntry> Metadata;

	bool IsEmpty() const
	{
		return !Values && !Surfaces && Metadata.Num() == 0;
	}
	// Null unless the values are packed (or float pairs).
	const FVoxelSculptPackedValues* GetPacked() const
	{
		return Values && Values->bIsPacked ? static_cast<const FVoxelSculptPackedValues*>(Values.GetReference()) : nullptr;
	}
	const FVoxelVolumeSculptFloatDistances* GetFloatDistances() const
	{
		return Values && !Values->bIsPacked ? static_cast<const FVoxelVolumeSculptFloatDistances*>(Values.GetReference()) : nullptr;
	}
	const FVoxelSculptMetadataTile* FindMetadata(const FVoxelMetadataRef& Ref) const;

	// Writes version 3; reads versions 0 to 3 (0 and 1 through the legacy distance reader).
	// Refuses (archive error, tile list left empty) what this code would not write: NumBits
	// outside 1 ... 24, a weighted layer position past the palette, metadata values that are not
	// 512 of the channel's type, a channel twice.
	void Serialize(FArchive& Ar);
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;

	// The 512 values of the window at Origin of a dense grid as in Pack, in sample order.
	static void CopyWindow(const float* Values, const FIntVector& Origin, const FIntVector& Size, float* OutValues);

	// The parent of the given children (child index, child tile list), in ascending child index.
	static FVoxelSculptTileList Downsample(TConstArrayView<TPair<uint16, const FVoxelSculptTileList*>> Children, float ErrorPercentage);
};

// Reads the distance block of a tile list of version 0 or 1 (its kind byte and payload); false
// when the payload is refused, true with a null block for one without values. Set by the legacy
// format reader; without one, such blocks are refused.
using FVoxelSculptLegacyValuesReader = bool (*)(FArchive& Ar, int32 TileListVersion, TRefCountPtr<const FVoxelSculptValueBlock>& OutValues);
extern DIZED_API FVoxelSculptLegacyValuesReader GVoxelSculptLegacyValuesReader;
