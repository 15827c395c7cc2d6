#pragma once

#include "CoreMinimal.h"

class FVoxelVolumeChunkTree;
struct FVoxelDoubleVectorBuffer;
struct FVoxelInt32Buffer;

// Which chunks and weights a trilinear read of each position needs, over the chunks of one level
// of a volume sculpt (keys are sample positions shifted right by 3). A position whose two
// neighbours along an axis stay in one chunk needs that chunk once, so a plan lists 1, 2, 4 or 8
// chunks per position, in corner order (bit 0 of the corner: X, bit 1: Y, bit 2: Z).
//
//     const FVoxelSculptSamplePlan Plan = FVoxelSculptSamplePlan::Build(Tree, Positions, nullptr, 0.);
//     int32 ChunkIndex = 0;
//     for (int32 Entry = 0; Entry < Plan.Num(); Entry++)
//     {
//         const int32 NumChunks = FVoxelSculptSamplePlan::GetNumChunks(Plan.Masks[Entry]);
//         // Plan.Chunks[ChunkIndex ... ChunkIndex + NumChunks), Plan.FracX[Entry], ...
//         ChunkIndex += NumChunks;
//     }
//
// Building only reads the tree; the chunks are whatever the tree maps keys to (null where it has
// no entry), and stay owned by the caller.
struct FVoxelSculptSamplePlan
{
	// From a position to the data's frame: inverse rotation of (P - Translation), per axis divided
	// by Scale.
	struct FTransform
	{
		FVector3d Translation = FVector3d(0, 0, 0);
		FQuat4f Rotation = FQuat4f::Identity;
		FVector3f Scale = FVector3f(1.f, 1.f, 1.f);
	};

	// Bits 0 ... 2: the two neighbours along X, Y, Z lie in different chunks. Bits 3 ... 5: the
	// position needs two samples along X, Y, Z.
	enum EMask : uint8
	{
		SplitX = 1 << 0,
		SplitY = 1 << 1,
		SplitZ = 1 << 2,
		TwoX = 1 << 3,
		TwoY = 1 << 4,
		TwoZ = 1 << 5,
	};

	TArray<const void*> Chunks;
	TArray<uint8> Masks;
	TArray<int32> Indices;
	TArray<float> FracX;
	TArray<float> FracY;
	TArray<float> FracZ;
	TArray<int32> BaseX;
	TArray<int32> BaseY;
	TArray<int32> BaseZ;

	int32 Num() const
	{
		return Masks.Num();
	}
	static int32 GetNumChunks(const uint8 Mask)
	{
		return 1 << ((Mask & 1) + ((Mask >> 1) & 1) + ((Mask >> 2) & 1));
	}

	// Positions of a query; Indices (optional) gives each position's output index.
	static FVoxelSculptSamplePlan Build(
		const FVoxelVolumeChunkTree& Map,
		const FVoxelDoubleVectorBuffer& Positions,
		const FVoxelInt32Buffer* Indices,
		const FTransform& Transform,
		double Offset);

	// Positions already in the data's frame.
	static FVoxelSculptSamplePlan Build(
		const FVoxelVolumeChunkTree& Map,
		const FVoxelDoubleVectorBuffer& Positions,
		const FVoxelInt32Buffer* Indices,
		double Offset);
};
