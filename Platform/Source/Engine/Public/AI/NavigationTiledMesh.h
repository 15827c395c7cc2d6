#pragma once

#include "CoreMinimal.h"

#include <unordered_map>
#include <vector>

// A navigation mesh cut into square tiles on the XY plane: geometry sources (world-space triangle
// soups keyed by an id) go in, walkable triangles linked by shared edges come out.
//
//     FNavTiledMesh Mesh(1000.0);
//     Mesh.SetSource(Id, Vertices, Indices);   // dirties the tiles under the old and new bounds
//     Mesh.Rebuild();                          // redoes the dirty tiles only
//     TArray<FVector> Points;
//     if (Mesh.FindPath(Start, End, Points)) {...}
//
// A triangle belongs to the tile holding its centroid. A tile rebuild welds vertices on a 1 cm
// grid, drops degenerate and duplicate triangles and those steeper than the walkable slope (either
// winding), and links its triangles to those of any tile through shared welded edges. Not thread
// safe: one owner (the navigation system, on the game thread) drives it.
class ENGINE_API FNavTiledMesh
{
public:
	explicit FNavTiledMesh(double InTileSize = 1000.0, double InMaxSlopeDegrees = 44.0);
	~FNavTiledMesh();

	double GetTileSize() const { return TileSize; }

	// Replaces the source's triangles; indices past the vertices and partial triples are ignored.
	void SetSource(uint64 Id, TConstArrayView<FVector> Vertices, TConstArrayView<int32> Indices);
	void RemoveSource(uint64 Id);
	bool HasSource(uint64 Id) const;

	// Rebuilds the dirty tiles; returns how many.
	int32 Rebuild();
	// Marks every tile that holds a source dirty and rebuilds them all.
	int32 RebuildAll();

	int32 NumDirtyTiles() const { return int32(DirtyTiles.size()); }
	int32 NumTiles() const { return int32(Tiles.size()); }
	int32 NumPolygons() const;
	// Tiles rebuilt since construction.
	int64 NumTilesRebuilt = 0;

	// The nearest point on a walkable triangle within Extent of Point (per axis), on built tiles.
	bool ProjectPoint(const FVector& Point, const FVector& Extent, FVector& OutLocation) const;
	// A* over the triangles from the one under Start to the one under End (both projected within
	// Extent); OutPoints runs from Start's projection through the crossed edges' midpoints to End's.
	bool FindPath(const FVector& Start, const FVector& End, TArray<FVector>& OutPoints, const FVector& Extent = FVector(50, 50, 250)) const;

	struct FPolyRef
	{
		uint64 Tile = 0;
		int32 Index = 0;
		bool operator==(const FPolyRef& Other) const { return Tile == Other.Tile && Index == Other.Index; }
	};

private:
	struct FSource
	{
		FBox Bounds;
		std::vector<FVector> Vertices;
		std::vector<int32> Indices;
	};
	struct FPoly
	{
		FVector Points[3];
		// Welded vertex keys (cm grid).
		FInt64Vector Keys[3];
	};
	struct FTile
	{
		std::vector<FPoly> Polys;
	};
	struct FEdgeKeyHash
	{
		size_t operator()(const std::pair<FInt64Vector, FInt64Vector>& Edge) const;
	};
	struct FPolyRefHash
	{
		size_t operator()(const FPolyRef& Ref) const;
	};

	double TileSize;
	double MinWalkableNormalZ;
	std::unordered_map<uint64, FSource> Sources;
	std::unordered_map<uint64, FTile> Tiles;
	std::unordered_map<uint64, bool> DirtyTiles;
	std::unordered_map<std::pair<FInt64Vector, FInt64Vector>, std::vector<FPolyRef>, FEdgeKeyHash> Edges;

	uint64 GetTileKey(int64 X, int64 Y) const;
	void DirtyTilesUnder(const FBox& Bounds);
	void RebuildTile(uint64 Key);
	void UnlinkTile(uint64 Key, const FTile& Tile);
	const FPoly* FindPoly(const FPolyRef& Ref) const;
	bool FindNearestPoly(const FVector& Point, const FVector& Extent, FPolyRef& OutRef, FVector& OutLocation) const;
};
