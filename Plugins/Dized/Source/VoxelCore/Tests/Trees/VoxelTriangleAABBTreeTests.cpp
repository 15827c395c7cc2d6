/*
 * Builds collision triangle meshes from plain vertex, index and material arrays and checks what is
 * refused, how wide the stored indices are, and whether box queries reach the triangles they
 * should. MakeGrid supplies a bumpy surface whose material numbers equal the triangle numbers, so
 * a triangle can be traced back even if the build reorders it. The hierarchy test runs the same
 * grid through both values of a console variable that is global to the process, so it has to be
 * put back after each build.
 */
#include "HAL/IConsoleManager.h"
#include "Trees/VoxelTriangleAABBTree.h"

#include <gtest/gtest.h>

namespace
{
	// A grid of (N - 1)^2 quads in the XY plane, two triangles each, with one vertex per grid point.
	struct FGrid
	{
		TArray<FVector3f> Vertices;
		TArray<int32> Indices;
		TArray<uint16> Materials;
	};

	FGrid MakeGrid(const int32 N)
	{
		FGrid Grid;
		for (int32 Y = 0; Y < N; Y++)
		{
			for (int32 X = 0; X < N; X++)
			{
				// Heights range over 0..4, so triangles differ in Z extent and a query can miss
				// some on that axis alone.
				Grid.Vertices.Add(FVector3f(X, Y, float((X * 7 + Y * 3) % 5)));
			}
		}
		for (int32 Y = 0; Y + 1 < N; Y++)
		{
			for (int32 X = 0; X + 1 < N; X++)
			{
				const int32 V = X + Y * N;
				// Both triangles share the diagonal from V + 1 to V + N. For N = 3 and V = 0 they
				// are 0, 1, 3 and 1, 4, 3.
				for (const int32 Index : { V, V + 1, V + N, V + 1, V + N + 1, V + N })
				{
					Grid.Indices.Add(Index);
				}
				// Num() is read before the element is added, so each triangle stores its own
				// number. uint16 limits this to 65536 triangles; the 40-point grid has 39 * 39 * 2
				// = 3042.
				Grid.Materials.Add(uint16(Grid.Materials.Num()));
				Grid.Materials.Add(uint16(Grid.Materials.Num()));
			}
		}
		return Grid;
	}

	void SetFastCooking(const bool bValue)
	{
		// The variable must already be registered when this runs.
		IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.collision.FastCooking"))->Set(bValue ? TEXT("1") : TEXT("0"));
	}
}

TEST(VoxelTriangleAABBTree, RefusedInputs)
{
	// Nine vertices, so index 9 in the cases below is the first one out of range.
	const FGrid Grid = MakeGrid(3);
	// The four points lie on the X axis and the last repeats the first, so neither the collinear
	// triangle 0, 1, 2 nor 0, 0, 3 has any area.
	const TArray<FVector3f> Flat = { FVector3f(0, 0, 0), FVector3f(1, 0, 0), FVector3f(2, 0, 0), FVector3f(0, 0, 0) };
	const struct
	{
		const char* Rule;
		TArray<int32> Indices;
		TArray<FVector3f> Vertices;
		TArray<uint16> Materials;
	} Cases[] = {
		{ "no triangles", {}, Grid.Vertices, {} },
		{ "4 indices", { 0, 1, 2, 3 }, Grid.Vertices, {} },
		{ "only degenerate triangles", { 0, 1, 2, 0, 0, 3 }, Flat, {} },
		{ "tiny triangle, area 5e-5", { 0, 1, 2 }, { FVector3f(0, 0, 0), FVector3f(0.01f, 0, 0), FVector3f(0, 0.01f, 0) }, {} },
		{ "index past the vertices", { 0, 1, 9 }, Grid.Vertices, {} },
		{ "negative index", { 0, -1, 2 }, Grid.Vertices, {} },
		{ "one material for two triangles", { 0, 1, 3, 1, 4, 3 }, Grid.Vertices, { 7 } },
	};
	for (const auto& Case : Cases)
	{
		EXPECT_FALSE(FVoxelTriangleAABBTree::Create(Case.Indices, Case.Vertices, Case.Materials).IsValid()) << Case.Rule;
	}
	// Legs of 0.02 give an area of 0.02 * 0.02 / 2 = 2e-4, against 5e-5 for legs of 0.01 above;
	// the cut-off lies between them. The empty material list is accepted here, so the one-material
	// case above fails on the mismatch in count.
	const TArray<FVector3f> Small = { FVector3f(0, 0, 0), FVector3f(0.02f, 0, 0), FVector3f(0, 0.02f, 0) };
	EXPECT_TRUE(FVoxelTriangleAABBTree::Create({ 0, 1, 2 }, Small, {}).IsValid()) << "area 2e-4 is kept";
}

TEST(VoxelTriangleAABBTree, IndexWidth)
{
	// The two counts sit on either side of the switch: the highest index is 65533 in the first
	// pass and 65534 in the second, where large indices are expected.
	for (const int32 NumVertices : { 65534, 65535 })
	{
		TArray<FVector3f> Vertices;
		Vertices.SetNumZeroed(NumVertices);
		Vertices[1] = FVector3f(1, 0, 0);
		Vertices[NumVertices - 1] = FVector3f(0, 1, 0);
		const Chaos::FTriangleMeshImplicitObjectPtr Mesh = FVoxelTriangleAABBTree::Create({ 0, 1, NumVertices - 1 }, Vertices, {});
		ASSERT_TRUE(Mesh.IsValid());
		EXPECT_EQ(Mesh->UsesLargeIndices(), NumVertices > 65534) << NumVertices;
		EXPECT_EQ(Mesh->GetTriangle(0), FIntVector(0, 1, NumVertices - 1));
		// Vertices that no triangle uses are kept, so indices need no remapping.
		EXPECT_EQ(Mesh->Particles().Num(), NumVertices);
	}
}

TEST(VoxelTriangleAABBTree, HierarchyFindsEveryTriangle)
{
	const FGrid Grid = MakeGrid(40);
	for (const bool bFastCooking : { true, false })
	{
		SetFastCooking(bFastCooking);
		const Chaos::FTriangleMeshImplicitObjectPtr Mesh = FVoxelTriangleAABBTree::Create(Grid.Indices, Grid.Vertices, Grid.Materials);
		// Restored before the first ASSERT, which would return from the test on failure and leave
		// the setting changed for later ones.
		SetFastCooking(true);
		ASSERT_TRUE(Mesh.IsValid());
		ASSERT_EQ(Mesh->NumTriangles(), Grid.Indices.Num() / 3);
		// Without fast cooking the hierarchy has at most one node, yet the queries below must pass
		// just the same.
		EXPECT_EQ(Mesh->GetBVH().Nodes.Num() > 1, bFastCooking);
		EXPECT_LE(Mesh->BoundingBox().Min.X, 0.);
		EXPECT_GE(Mesh->BoundingBox().Max.Y, 39.);

		// Materials travel with their triangles: material m is input triangle m.
		for (int32 Index = 0; Index < Mesh->NumTriangles(); Index++)
		{
			const int32 Original = Mesh->GetMaterialIndices()[Index];
			EXPECT_EQ(Mesh->GetTriangle(Index), FIntVector(Grid.Indices[3 * Original], Grid.Indices[3 * Original + 1], Grid.Indices[3 * Original + 2]));
		}

		// Each leaf range is used once, and a query reaches every triangle whose box it touches.
		TArray<int32> All;
		Mesh->FindOverlappingTriangles(FVector3f(-1e9f), FVector3f(1e9f), All);
		// A duplicate or a gap shifts the sorted list: 0, 1, 1 would fail at position 2.
		All.Sort();
		for (int32 Index = 0; Index < All.Num(); Index++)
		{
			ASSERT_EQ(All[Index], Index);
		}
		ASSERT_EQ(All.Num(), Mesh->NumTriangles());

		// The faces X = 12 and Y = 20 lie on grid lines, so some triangles can meet the query by
		// an edge or corner alone. The strict comparisons in bTouches count those as hits. Extra
		// results are tolerated; a missing one fails.
		const FVector3f QueryMin(10.5f, 20, 0);
		const FVector3f QueryMax(12, 20.5f, 1);
		TArray<int32> Found;
		Mesh->FindOverlappingTriangles(QueryMin, QueryMax, Found);
		for (int32 Index = 0; Index < Mesh->NumTriangles(); Index++)
		{
			const FIntVector Triangle = Mesh->GetTriangle(Index);
			const FVector3f A = Grid.Vertices[Triangle.X];
			const FVector3f B = Grid.Vertices[Triangle.Y];
			const FVector3f C = Grid.Vertices[Triangle.Z];
			const FVector3f Min = FVector3f::Min3(A, B, C);
			const FVector3f Max = FVector3f::Max3(A, B, C);
			const bool bTouches = !(QueryMax.X < Min.X || Max.X < QueryMin.X || QueryMax.Y < Min.Y || Max.Y < QueryMin.Y || QueryMax.Z < Min.Z || Max.Z < QueryMin.Z);
			if (bTouches)
			{
				EXPECT_TRUE(Found.Contains(Index)) << Index;
			}
		}
	}
}
