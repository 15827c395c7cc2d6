#pragma once

#include "CoreMinimal.h"
#include "Serialization/BulkData.h"

// A mesh's sparse signed distance field as the renderer reads it: per mip an indirection grid
// of bricks, mips 0 and 1 in a streamable payload, the coarsest mip always loaded. A plain record
// in our own layout; it is built once and then only read (any thread).
//
// 	const FSparseDistanceFieldMip& Mip = VolumeData->Mips[DistanceField::NumMips - 1];
// 	const uint32* Indirection = reinterpret_cast<const uint32*>(VolumeData->AlwaysLoadedMip.GetData());
namespace DistanceField
{
	inline constexpr int32 BrickSize = 8;
	inline constexpr int32 UniqueDataBrickSize = 7;
	inline constexpr int32 MeshDistanceFieldObjectBorder = 1;
	inline constexpr int32 BandSizeInVoxels = 4;
	inline constexpr int32 NumMips = 3;
	inline constexpr uint32 InvalidBrickIndex = 0xFFFFFFFF;
	// 8-bit unsigned normalised: one byte per brick voxel.
	inline constexpr int32 BrickVoxelBytes = 1;
}

struct FSparseDistanceFieldMip
{
	FIntVector IndirectionDimensions = FIntVector(0, 0, 0);
	int32 NumDistanceFieldBricks = 0;
	FVector3f VolumeToVirtualUVScale = FVector3f(0.f, 0.f, 0.f);
	FVector3f VolumeToVirtualUVAdd = FVector3f(0.f, 0.f, 0.f);
	FVector2f DistanceFieldToVolumeScaleBias = FVector2f(0.f, 0.f);
	uint32 BulkOffset = 0;
	uint32 BulkSize = 0;
};

class FDistanceFieldVolumeData
{
public:
	FBox3f LocalSpaceMeshBounds;
	bool bMostlyTwoSided = false;
	FSparseDistanceFieldMip Mips[DistanceField::NumMips];
	// The coarsest mip's indirection table followed by its brick bytes.
	TArray<uint8> AlwaysLoadedMip;
	// The other mips, each at its BulkOffset.
	FByteBulkData StreamableMips;
};
