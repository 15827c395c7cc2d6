/*
 * Checks that height and weight samples fill their grid, and gathers a heightmap asset into an
 * FVoxelHeightmapRef. The reference takes its scales and default surface type from the asset, then
 * the height data and the usable weight layers.
 */
#include "Stamps/VoxelHeightmap.h"
#include "Metadata/VoxelMetadata.h"
#include "Surface/VoxelSurfaceTypeInterface.h"

namespace
{
	// By division: the product of two sizes and a sample size may not fit 64 bits.
	bool HoldsGrid(const int32 SizeX, const int32 SizeY, const int64 BytesPerSample, const int64 NumBytes)
	{
		// The sizes are tested first because SizeY is a divisor below. A 3 by 2 grid of 2-byte
		// samples needs 12 bytes: 12 / 2 = 6, 6 % 2 = 0 and 6 / 2 = 3, which matches SizeX. With
		// 13 bytes the remainder is 1 and the grid is refused.
		if (SizeX < 1 || SizeY < 1 || NumBytes % BytesPerSample != 0)
		{
			return false;
		}
		// An empty buffer gives 0 samples, and 0 / SizeY cannot equal a SizeX of at least 1, so it
		// is refused.
		const int64 NumSamples = NumBytes / BytesPerSample;
		return NumSamples % SizeY == 0 && NumSamples / SizeY == SizeX;
	}
}

bool FVoxelHeightmapHeightData::IsValid() const
{
	// Samples is counted in bytes: 2 for each 16-bit height, otherwise 4.
	return HoldsGrid(SizeX, SizeY, bIsUInt16 ? 2 : 4, Samples.Num());
}

bool FVoxelHeightmapWeightData::IsValid() const
{
	return HoldsGrid(SizeX, SizeY, 1, Samples.Num());
}

UVoxelHeightmap_Height::UVoxelHeightmap_Height()
{
	ScaleZ = 64000.f;
	OffsetZ = 0.f;
	bUseBicubic = true;
}

UVoxelHeightmap::UVoxelHeightmap()
{
	Height = CreateDefaultSubobject<UVoxelHeightmap_Height>(TEXT("Height"));
}

TOptional<FVoxelHeightmapStampWeightLayer> FVoxelHeightmapStampWeightLayer::Make(const UVoxelHeightmap_Weight* Weight, const FVoxelSurfaceType SurfaceType)
{
	// A null entry, missing data or a size mismatch gives an unset result, which the caller skips.
	if (!Weight || !Weight->Data || !Weight->Data->IsValid())
	{
		return {};
	}
	FVoxelHeightmapStampWeightLayer Layer;
	Layer.SurfaceType = SurfaceType;
	Layer.Type = Weight->Type;
	Layer.Strength = Weight->Strength;
	Layer.Metadata = FVoxelMetadataRef(Weight->Metadata.Get());
	Layer.bUseBicubic = Weight->bUseBicubic;
	Layer.Data = Weight->Data;
	return Layer;
}

FVoxelHeightmapRef FVoxelHeightmapRef::Make(const UVoxelHeightmap& Heightmap)
{
	FVoxelHeightmapRef Ref;
	const UVoxelHeightmap_Height* Height = Heightmap.Height;
	if (!Height)
	{
		return Ref;
	}
	Ref.Heightmap = FVoxelObjectPtr(&Heightmap);
	Ref.ScaleXY = Heightmap.ScaleXY;
	Ref.DefaultSurfaceType = FVoxelSurfaceType(Heightmap.DefaultSurfaceType.Get());
	Ref.ScaleZ = Height->ScaleZ;
	Ref.OffsetZ = Height->OffsetZ;
	// Without valid samples the reference still carries the asset, scales and surface type, but no
	// height data or weights, so users have to test HeightData.
	if (!Height->Data || !Height->Data->IsValid())
	{
		return Ref;
	}
	Ref.HeightData = Height->Data;
	for (const UVoxelHeightmap_Weight* Weight : Heightmap.Weights)
	{
		// The argument is evaluated before Make can test Weight for null, hence the check here as
		// well.
		if (TOptional<FVoxelHeightmapStampWeightLayer> Layer = FVoxelHeightmapStampWeightLayer::Make(Weight, Weight ? FVoxelSurfaceType(Weight->SurfaceType.Get()) : FVoxelSurfaceType()))
		{
			Ref.Weights.Add(MoveTemp(*Layer));
		}
	}
	return Ref;
}
