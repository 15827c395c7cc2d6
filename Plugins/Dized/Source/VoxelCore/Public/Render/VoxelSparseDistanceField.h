#pragma once

#include "CoreMinimal.h"
#include "DistanceFieldAtlas.h"

// Builds a mesh's sparse distance field in the renderer's brick layout. Set Bounds, Initialize
// the brick grid, let the distance kernels write the bricks they need (a byte b decodes to the
// volume-space distance b / 255 × ScaleBias.X + ScaleBias.Y), then Build.
//
// 	FVoxelSparseDistanceField Field;
// 	Field.Bounds = FBox(FVector(0), FVector(ChunkSize));
// 	Field.Initialize(FIntVector(Bricks));
// 	WriteDistances(*Field.FindOrAddBrick(0, 1, 2, 3));
// 	const TSharedRef<FDistanceFieldVolumeData> VolumeData = Field.Build();
//
// A plain value: one thread at a time. Bricks are shared so callers may keep or drop them.
struct FVoxelSparseDistanceFieldBrick
{
	uint8 Voxels[DistanceField::BrickSize * DistanceField::BrickSize * DistanceField::BrickSize];

	FVoxelSparseDistanceFieldBrick();
};
static_assert(sizeof(FVoxelSparseDistanceFieldBrick) == 512);

struct FVoxelSparseDistanceFieldMip
{
	float LocalToVolumeScale = 0.f;
	FVector2d DistanceFieldToVolumeScaleBias = FVector2d(0, 0);
	FIntVector IndirectionDimensions = FIntVector(0, 0, 0);
	// Brick (x, y, z) at x + X * (y + Y * z); null: no brick.
	TArray<TSharedPtr<FVoxelSparseDistanceFieldBrick>> Bricks;
};

struct FVoxelSparseDistanceField
{
	FBox Bounds;
	FVoxelSparseDistanceFieldMip Mips[DistanceField::NumMips];

	// Mip m gets ceil(Dims0 / 2^m) bricks per axis, all null, and the scales of Bounds. Dimensions
	// below 1, or a table too large for 32-bit sizes, are refused with an error and leave the mips empty.
	bool Initialize(const FIntVector& Dims0);

	// The brick at (X, Y, Z) of the mip, made (all 255) when absent; null for coordinates outside the grid.
	TSharedPtr<FVoxelSparseDistanceFieldBrick> FindOrAddBrick(int32 MipIndex, int32 X, int32 Y, int32 Z);

	// Bricks numbered x outermost, z innermost; mip 2 always loaded, mips 0 and 1 streamable with BulkSize 0.
	TSharedRef<FDistanceFieldVolumeData> Build() const;
};
