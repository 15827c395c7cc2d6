// The tiled navigation mesh: which tiles an update dirties and a rebuild redoes, welding and the
// dropping of duplicates, degenerates and steep triangles, paths across tiles, and the system's
// octree updates from a relevant component.

#include "AI/NavigationTiledMesh.h"
#include "AI/NavigationSystemBase.h"

#include <gtest/gtest.h>

namespace
{
	// A flat grid of Cells x Cells quads of Size units from Origin, two triangles per quad.
	void MakeGrid(const FVector& Origin, const int32 Cells, const double Size, TArray<FVector>& Vertices, TArray<int32>& Indices)
	{
		for (int32 Y = 0; Y <= Cells; Y++)
		{
			for (int32 X = 0; X <= Cells; X++)
			{
				Vertices.Add(Origin + FVector(X * Size, Y * Size, 0));
			}
		}
		for (int32 Y = 0; Y < Cells; Y++)
		{
			for (int32 X = 0; X < Cells; X++)
			{
				const int32 A = X + Y * (Cells + 1);
				const int32 B = A + 1;
				const int32 C = A + Cells + 1;
				const int32 D = C + 1;
				Indices.Append({A, B, D, A, D, C});
			}
		}
	}
}

TEST(NavTiledMesh, AnUpdateRebuildsOnlyTheTilesUnderTheOldAndNewBounds)
{
	FNavTiledMesh Mesh(1000.0);
	// Sixteen sources of 1000 x 1000 side by side, one per tile.
	for (int32 Index = 0; Index < 16; Index++)
	{
		TArray<FVector> Vertices;
		TArray<int32> Indices;
		MakeGrid(FVector((Index % 4) * 1000.0 + 0.5, (Index / 4) * 1000.0 + 0.5, 0), 4, 249.0, Vertices, Indices);
		Mesh.SetSource(uint64(Index + 1), Vertices, Indices);
	}
	EXPECT_EQ(Mesh.Rebuild(), 16);
	EXPECT_EQ(Mesh.NumTiles(), 16);
	EXPECT_EQ(Mesh.Rebuild(), 0) << "nothing dirty";

	// Moving source 1 from tile (0, 0) to tile (1, 0): both tiles, no other.
	TArray<FVector> Vertices;
	TArray<int32> Indices;
	MakeGrid(FVector(1000.5, 0.5, 10), 4, 249.0, Vertices, Indices);
	Mesh.SetSource(1, Vertices, Indices);
	EXPECT_EQ(Mesh.NumDirtyTiles(), 2);
	EXPECT_EQ(Mesh.Rebuild(), 2);
	EXPECT_EQ(Mesh.NumTilesRebuilt, 18);

	Mesh.RemoveSource(1);
	EXPECT_EQ(Mesh.Rebuild(), 1);
	EXPECT_EQ(Mesh.RebuildAll(), 15) << "tile (0, 0) is empty now";
}

TEST(NavTiledMesh, WeldingDropsDuplicatesDegeneratesAndSteepTriangles)
{
	FNavTiledMesh Mesh(1000.0, 44.0);
	const TArray<FVector> Vertices = {
		{0, 0, 0}, {100, 0, 0}, {0, 100, 0},
		// The first triangle again, within half a centimetre.
		{0.3, 0.2, 0}, {100.2, 0, 0.1}, {0, 99.8, 0},
		// A wall.
		{0, 0, 0}, {100, 0, 0}, {0, 0, 100},
		// Two points welded together.
		{500, 500, 0}, {500.2, 500.1, 0}, {600, 500, 0},
	};
	const TArray<int32> Indices = {0, 1, 2, 5, 4, 3, 6, 7, 8, 9, 10, 11, 0, 1};
	Mesh.SetSource(1, Vertices, Indices);
	Mesh.Rebuild();
	EXPECT_EQ(Mesh.NumPolygons(), 1);

	FVector Projected;
	EXPECT_TRUE(Mesh.ProjectPoint(FVector(20, 20, 100), FVector(50, 50, 250), Projected));
	EXPECT_NEAR(Projected.Z, 0.0, 1e-9);
	EXPECT_FALSE(Mesh.ProjectPoint(FVector(20, 20, 1000), FVector(50, 50, 250), Projected)) << "out of the extent";
}

TEST(NavTiledMesh, PathsCrossTilesThroughSharedEdges)
{
	FNavTiledMesh Mesh(1000.0);
	// Two sources, one per half, meeting on X = 2000 with the same vertices.
	TArray<FVector> Vertices;
	TArray<int32> Indices;
	MakeGrid(FVector(0, 0, 0), 8, 250.0, Vertices, Indices);
	Mesh.SetSource(1, Vertices, Indices);
	Vertices.Reset();
	Indices.Reset();
	MakeGrid(FVector(2000, 0, 0), 8, 250.0, Vertices, Indices);
	Mesh.SetSource(2, Vertices, Indices);
	Mesh.Rebuild();

	TArray<FVector> Points;
	ASSERT_TRUE(Mesh.FindPath(FVector(100, 100, 50), FVector(3900, 1900, 50), Points));
	ASSERT_GE(Points.Num(), 2);
	EXPECT_TRUE(Points[0].Equals(FVector(100, 100, 0), 1e-6));
	EXPECT_TRUE(Points.Last().Equals(FVector(3900, 1900, 0), 1e-6));

	// A gap: the second half moved away leaves no link.
	Vertices.Reset();
	Indices.Reset();
	MakeGrid(FVector(2100, 0, 0), 8, 250.0, Vertices, Indices);
	Mesh.SetSource(2, Vertices, Indices);
	Mesh.Rebuild();
	EXPECT_FALSE(Mesh.FindPath(FVector(100, 100, 50), FVector(3900, 1900, 50), Points));
}
