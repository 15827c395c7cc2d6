/*
 * Keeps a distance field as mips of optional bricks and packs it into the volume data the renderer
 * takes. Initialize sizes the mips and derives their distance range from Bounds, so Bounds must be
 * set before it runs. FindOrAddBrick then creates bricks on demand for a caller to fill, and Build
 * copies them out without changing them. A slot nobody asked for costs only its four-byte table
 * entry.
 */
#include "Render/VoxelSparseDistanceField.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVoxelDistanceField, Log, All);

FVoxelSparseDistanceFieldBrick::FVoxelSparseDistanceFieldBrick()
{
	// Under the scale and bias set in Initialize, 255 read as 1.0 decodes to 2 * MaxDistance -
	// MaxDistance = +MaxDistance, so an unfilled voxel holds the largest positive distance.
	std::memset(Voxels, 255, sizeof(Voxels));
}

bool FVoxelSparseDistanceField::Initialize(const FIntVector& Dims0)
{
	// Resetting first drops the bricks of an earlier call, even when the new size is refused
	// below.
	for (FVoxelSparseDistanceFieldMip& Mip : Mips)
	{
		Mip = FVoxelSparseDistanceFieldMip();
	}
	const int64 NumEntries = int64(Dims0.X) * Dims0.Y * Dims0.Z;
	// The indirection table and the brick bytes of a full mip must fit 32-bit array sizes.
	if (Dims0.X < 1 || Dims0.Y < 1 || Dims0.Z < 1 || NumEntries * (sizeof(uint32) + sizeof(FVoxelSparseDistanceFieldBrick)) >= (int64(1) << 31))
	{
		UE_LOG(LogVoxelDistanceField, Error, TEXT("Cannot make a distance field of %dx%dx%d bricks"), Dims0.X, Dims0.Y, Dims0.Z);
		return false;
	}

	const FVector Extent = Bounds.Max - Bounds.Min;
	for (int32 MipIndex = 0; MipIndex < DistanceField::NumMips; ++MipIndex)
	{
		FVoxelSparseDistanceFieldMip& Mip = Mips[MipIndex];
		// Adding Round before the shift rounds up, so no axis falls to zero: at MipIndex 1, 5
		// bricks become (5 + 1) >> 1 = 3 and 1 brick stays 1.
		const int32 Round = (1 << MipIndex) - 1;
		Mip.IndirectionDimensions = FIntVector((Dims0.X + Round) >> MipIndex, (Dims0.Y + Round) >> MipIndex, (Dims0.Z + Round) >> MipIndex);
		Mip.Bricks.SetNum(Mip.IndirectionDimensions.X * Mip.IndirectionDimensions.Y * Mip.IndirectionDimensions.Z);

		Mip.LocalToVolumeScale = float(1.0 / FMath::Max3(Extent.X / 2, Extent.Y / 2, Extent.Z / 2));
		const FVector Dims(Mip.IndirectionDimensions.X, Mip.IndirectionDimensions.Y, Mip.IndirectionDimensions.Z);
		// The bounds span all but two texels of an axis, one border texel on each side. With 14
		// texels and an extent of 120, Texel is 120 / 12 = 10 and Expanded is 140, so a voxel is
		// 140 / 14 = 10 before scaling.
		const FVector Texel = Extent / (Dims * DistanceField::UniqueDataBrickSize - 2);
		const FVector Expanded = Extent + 2 * Texel;
		const FVector VoxelSize = Expanded * Mip.LocalToVolumeScale / (Dims * DistanceField::UniqueDataBrickSize);
		const float MaxDistance = float(VoxelSize.Size() * DistanceField::BandSizeInVoxels);
		Mip.DistanceFieldToVolumeScaleBias = FVector2d(2 * MaxDistance, -MaxDistance);
	}
	return true;
}

TSharedPtr<FVoxelSparseDistanceFieldBrick> FVoxelSparseDistanceField::FindOrAddBrick(const int32 MipIndex, const int32 X, const int32 Y, const int32 Z)
{
	if (MipIndex < 0 || MipIndex >= DistanceField::NumMips)
	{
		return nullptr;
	}
	FVoxelSparseDistanceFieldMip& Mip = Mips[MipIndex];
	const FIntVector& Dims = Mip.IndirectionDimensions;
	if (X < 0 || Y < 0 || Z < 0 || X >= Dims.X || Y >= Dims.Y || Z >= Dims.Z)
	{
		return nullptr;
	}
	TSharedPtr<FVoxelSparseDistanceFieldBrick>& Brick = Mip.Bricks[X + Dims.X * (Y + Dims.Y * Z)];
	if (!Brick)
	{
		Brick = MakeShared<FVoxelSparseDistanceFieldBrick>();
	}
	return Brick;
}

TSharedRef<FDistanceFieldVolumeData> FVoxelSparseDistanceField::Build() const
{
	const TSharedRef<FDistanceFieldVolumeData> VolumeData = MakeShared<FDistanceFieldVolumeData>();
	TArray<uint8> Streamable;

	for (int32 MipIndex = 0; MipIndex < DistanceField::NumMips; ++MipIndex)
	{
		const FVoxelSparseDistanceFieldMip& Mip = Mips[MipIndex];
		const FIntVector& Dims = Mip.IndirectionDimensions;
		const int32 NumEntries = Dims.X * Dims.Y * Dims.Z;
		int32 NumBricks = 0;
		for (const TSharedPtr<FVoxelSparseDistanceFieldBrick>& Brick : Mip.Bricks)
		{
			NumBricks += Brick ? 1 : 0;
		}

		TArray<uint8> Payload;
		// Can stay uninitialized: the memset below covers the table, and the loop copies exactly
		// the NumBricks bricks counted above.
		Payload.SetNumUninitialized(int64(NumEntries) * sizeof(uint32) + int64(NumBricks) * sizeof(FVoxelSparseDistanceFieldBrick));
		uint8* const Indirection = Payload.GetData();
		uint8* const BrickData = Payload.GetData() + int64(NumEntries) * sizeof(uint32);
		// An entry of 0xFFFFFFFF means that the slot has no brick.
		std::memset(Indirection, 0xFF, int64(NumEntries) * sizeof(uint32));

		uint32 NextBrick = 0;
		for (int32 X = 0; X < Dims.X; ++X)
		{
			for (int32 Y = 0; Y < Dims.Y; ++Y)
			{
				for (int32 Z = 0; Z < Dims.Z; ++Z)
				{
					// Bricks are numbered with Z innermost, while the table runs along X first. In
					// a full 2x2x1 mip the brick at X 0, Y 1 is number 1 but sits at entry 2.
					const int32 Index = X + Dims.X * (Y + Dims.Y * Z);
					const TSharedPtr<FVoxelSparseDistanceFieldBrick>& Brick = Mip.Bricks[Index];
					if (!Brick)
					{
						continue;
					}
					// Stored little-endian, as the renderer reads it.
					const uint8 Bytes[4] = {uint8(NextBrick), uint8(NextBrick >> 8), uint8(NextBrick >> 16), uint8(NextBrick >> 24)};
					std::memcpy(Indirection + int64(Index) * sizeof(uint32), Bytes, 4);
					std::memcpy(BrickData + int64(NextBrick) * sizeof(FVoxelSparseDistanceFieldBrick), Brick->Voxels, sizeof(Brick->Voxels));
					++NextBrick;
				}
			}
		}

		FSparseDistanceFieldMip& OutMip = VolumeData->Mips[MipIndex];
		if (MipIndex < DistanceField::NumMips - 1)
		{
			OutMip.BulkOffset = uint32(Streamable.Num());
			OutMip.BulkSize = 0;
			Streamable.Append(Payload);
		}
		else
		{
			VolumeData->AlwaysLoadedMip = MoveTemp(Payload);
		}
		OutMip.IndirectionDimensions = Dims;
		OutMip.NumDistanceFieldBricks = NumBricks;
		const FVector3f D(float(Dims.X * DistanceField::UniqueDataBrickSize), float(Dims.Y * DistanceField::UniqueDataBrickSize), float(Dims.Z * DistanceField::UniqueDataBrickSize));
		// Maps -1..1 on an axis to the texture without its border. With 14 texels the scale is 6 /
		// 14 and the offset 1 / 14 + 6 / 14 = 0.5, which gives 1 / 14 to 13 / 14.
		const FVector3f Ratio = (D - FVector3f(2.f, 2.f, 2.f)) / D;
		OutMip.VolumeToVirtualUVScale = Ratio * 0.5f;
		OutMip.VolumeToVirtualUVAdd = FVector3f(1.f / D.X, 1.f / D.Y, 1.f / D.Z) + Ratio * 0.5f;
		OutMip.DistanceFieldToVolumeScaleBias = FVector2f(float(Mip.DistanceFieldToVolumeScaleBias.X), float(Mip.DistanceFieldToVolumeScaleBias.Y));
	}

	VolumeData->LocalSpaceMeshBounds = FBox3f(FVector3f(Bounds.Min), FVector3f(Bounds.Max));
	VolumeData->bMostlyTwoSided = true;

	VolumeData->StreamableMips.Lock(LOCK_READ_WRITE);
	if (void* Dest = VolumeData->StreamableMips.Realloc(Streamable.Num()))
	{
		if (Streamable.Num() > 0)
		{
			std::memcpy(Dest, Streamable.GetData(), Streamable.Num());
		}
	}
	VolumeData->StreamableMips.Unlock();
	VolumeData->StreamableMips.SetBulkDataFlags(BULKDATA_Force_NOT_InlinePayload);
	return VolumeData;
}
