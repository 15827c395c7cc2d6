#pragma once

#include "CoreMinimal.h"
#include "Mesher/VoxelChunkMesh.h"

class FDistanceFieldVolumeData;

// The mesh distance field of a render chunk, in the engine's sparse brick form (one byte per
// texel, bricks of 8³ texels of which 7 per axis are unique), filled from the raw samples the cell
// generator kept. It covers the chunk's box [0, ChunkSize]³ in cell units.
//
//     const TSharedPtr<FDistanceFieldVolumeData> Field = FVoxelChunkDistanceFieldBuilder::Build(
//         LOD, ChunkKey, VoxelSize, ChunkSize, BricksPerChunk, Bias, ChunkSize + 4, Input);
//
// Runs on the chunk's worker task. Bricks whose texels are all equal are dropped, so uniform space
// costs nothing.
struct FVoxelChunkDistanceFieldBuilder
{
	// Bricks per axis: (ChunkSize / 32) × BricksPerChunk, at most ChunkSize / 8 (finer texels than
	// cells add nothing), never below 0. The count comes from a saved world property, so a large
	// one is bounded rather than trusted; the first bounded count of the run is reported.
	[[nodiscard]] static int32 GetNumBricks(int32 ChunkSize, int32 BricksPerChunk);

	// Null when there is no brick grid (a count of 0: chunks below 32 cells or BricksPerChunk 0) and
	// for a level of detail outside 0 ... 60.
	[[nodiscard]] static TSharedPtr<FDistanceFieldVolumeData> Build(
		int32 LOD,
		const FInt64Vector& ChunkKey,
		int32 VoxelSize,
		int32 ChunkSize,
		int32 DistanceFieldBricksPerChunk,
		float DistanceFieldBias,
		int32 SampleSize,
		const FVoxelChunkDistanceFieldInput& DistanceFieldInput);
};
