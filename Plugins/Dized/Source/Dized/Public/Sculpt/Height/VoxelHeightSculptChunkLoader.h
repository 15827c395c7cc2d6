#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Stamps/VoxelStamp.h"
#include "Stamps/VoxelHeightStamp.h"
#include "Stamps/VoxelStampTransforms.h"

class FVoxelBulkLoader;
class FVoxelHeightChunkTree;
struct FVoxelHeightSparseQuery;
struct FVoxelSculptHeightData;

// Per query position, where it falls among the tiles of one chunk tree at one level: the cell
// (floor of the level position), the fractions inside it, and the 1, 2 or 4 tiles its corners touch,
// appended to Tiles in the order (floor x, floor y), (ceil x, floor y), (floor x, ceil y), (ceil x,
// ceil y), null where the tree has none.
//
//	FVoxelHeightChunkTreeIterator Iterator;
//	Iterator.Build(Tree, Query, LevelTransform, -0.5);
//	for (int32 Point = 0, Tile = 0; Point < Iterator.Num(); Tile += Iterator.GetNumTiles(Point++)) { ... }
//
// Consecutive positions in one tile look the tree up once.
struct FVoxelHeightChunkTreeIterator
{
	enum EFlags : uint8
	{
		CrossesX = 1,
		CrossesY = 2,
		FractionalX = 4,
		FractionalY = 8,
	};

	TArray<uint8> Flags;
	TArray<int32> Indices;
	TArray<float> FracX;
	TArray<float> FracY;
	TArray<int32> CellX;
	TArray<int32> CellY;
	TArray<const void*> Tiles;

	int32 Num() const
	{
		return Flags.Num();
	}
	static int32 GetNumTiles(const uint8 PointFlags)
	{
		return ((PointFlags & CrossesX) ? 2 : 1) * ((PointFlags & CrossesY) ? 2 : 1);
	}

	// World positions of a sparse query, through the inverse of LevelTransform's 2D part, plus Offset.
	void Build(const FVoxelHeightChunkTree& Tree, const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& LevelTransform, double Offset);
	// Positions already in cells of the level.
	void Build(const FVoxelHeightChunkTree& Tree, TConstArrayView<double> X, TConstArrayView<double> Y);

private:
	void Reset(int32 NumPositions);
	void Add(const FVoxelHeightChunkTree& Tree, int32 Index, double X, double Y, FIntPoint& CachedKey, const void*& CachedTile);
};

// Answers one sparse height query of a height sculpt stamp from the sculpt's chunks at one level (2
// near, 1 mid, 0 far), on the evaluating worker. Chunks that are not in memory are requested
// through Loader with a hint naming them, and the query samples the next coarser level that is
// complete; when the loads end, the "Sculpt Chunk Loader" dependency it adds to the query is
// invalidated so that the world computes again with them. It never waits on a load.
//
// A chunk whose load gave no data (the loader did not know it) counts as absent without asking
// again: it would complete at once and have the world recompute every frame. It is reported once.
struct FVoxelHeightSculptChunkLoader
{
	static void Load(
		const FVoxelSculptHeightData& SculptData,
		const TSharedPtr<FVoxelBulkLoader>& Loader,
		const FVoxelHeightSparseQuery& Query,
		const FVoxelHeightTransform& Transform,
		EVoxelStampBehavior Behavior,
		EVoxelHeightBlendMode BlendMode,
		float ScaleXY,
		bool bApplyOnVoid,
		int32 Level,
		const FVoxelBulkHash& RootHash);

	// For cell bounds [Lo, Hi] of one axis, the inclusive key ranges a call examines, by level (2 near,
	// 1 mid, 0 far).
	static void GetKeyRanges(int32 Lo, int32 Hi, int32 (&OutMin)[3], int32 (&OutMax)[3]);
};
