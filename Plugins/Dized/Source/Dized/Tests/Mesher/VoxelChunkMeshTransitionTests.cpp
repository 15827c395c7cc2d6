// Seams towards coarser neighbours: the coarse positions of border vertices over a flat plane, the
// bands that neighbours one to three levels coarser claim, and what keeps a vertex in place.

#include "Mesher/VoxelChunkMeshTransitionBuilder.h"
#include "Query/QueryTestFixture.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Metadata/VoxelMetadata.h"

#include <gtest/gtest.h>

namespace
{
	constexpr int32 ChunkSize = 32;

	constexpr int32 NeighborIndex(const int32 DX, const int32 DY, const int32 DZ)
	{
		return (DX + 1) + 3 * (DY + 1) + 9 * (DZ + 1);
	}

	// The top layer of a chunk whose top face lies on the plane z = 0: one vertex in each cell
	// (x, y, 31) for x, y in 0 ... 32, at the cell's centre in x and y and on the plane, as the mesher
	// puts it. Every vertex is kept.
	struct FPlaneMesh
	{
		TArray<int32> Remap;
		TArray<FVoxelChunkCell> Cells;
		TArray<FVector3f> Positions;

		FPlaneMesh()
		{
			for (int16 Y = 0; Y <= ChunkSize; Y++)
			{
				for (int16 X = 0; X <= ChunkSize; X++)
				{
					Remap.Add(Cells.Num());
					Cells.Add({X, Y, int16(ChunkSize - 1)});
					Positions.Add(FVector3f(X + 0.5f, Y + 0.5f, float(ChunkSize)));
				}
			}
		}
		int32 Find(const int32 X, const int32 Y) const
		{
			return X + (ChunkSize + 1) * Y;
		}
	};

	class VoxelChunkMeshTransitionTest : public FQueryTest
	{
	protected:
		FPlaneMesh Plane;
		FVoxelChunkMeshTransition Transitions[3];

		// Over the plane h = 0, or over a layer the snapshot does not have (no value anywhere).
		void Build(const FVoxelMetadataRef Blockiness = FVoxelMetadataRef(), UVoxelHeightLayer* Layer = nullptr)
		{
			Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 0, 0));
			(void)MakeQuery();
			const FVoxelChunkTransitionInputs Inputs{
				*Layers,
				*Table,
				FVoxelDependencyCollector::Null,
				Key(Layer ? Layer : Height),
				0,
				FInt64Vector(0, 0, -ChunkSize),
				1,
				ChunkSize,
				Blockiness,
				Plane.Remap,
				Plane.Cells,
				Plane.Remap.Num()};
			for (int32 K = 1; K <= 3; K++)
			{
				Transitions[K - 1] = FVoxelChunkMeshTransitionBuilder::Build(Inputs, K);
			}
		}

		TArray<FVector3f> Draw(const int32 DX, const int32 DY, const int32 DZ, const uint8 NeighborLOD) const
		{
			FVoxelChunkNeighborLODs NeighborLODs;
			NeighborLODs.LODs[NeighborIndex(DX, DY, DZ)] = NeighborLOD;
			return FVoxelChunkMeshTransitionBuilder::GetTransitionedVertices(Plane.Positions, Plane.Cells, Transitions, 0, ChunkSize, NeighborLODs);
		}
	};
}

TEST_F(VoxelChunkMeshTransitionTest, CoarserNeighboursMoveTheirBandOntoTheCoarseSurface)
{
	Build();
	for (const FVoxelChunkMeshTransition& Transition : Transitions)
	{
		EXPECT_EQ(Transition.Indices.Num(), Plane.Positions.Num());
	}

	struct FCase
	{
		const char* Name;
		uint8 NeighborLOD;
		FIntPoint Cell;
		FVector3f Expected;
	};
	const FCase Cases[] = {
		{"one coarser: the last cell", 1, {32, 4}, {33.f, 5.f, 32.f}},
		{"one coarser: the cell before stays", 1, {31, 4}, {31.5f, 4.5f, 32.f}},
		{"two coarser: the last cell", 2, {32, 4}, {34.f, 6.f, 32.f}},
		{"two coarser: a band of two", 2, {31, 4}, {30.f, 6.f, 32.f}},
		{"two coarser: the third stays", 2, {30, 4}, {30.5f, 4.5f, 32.f}},
		{"three coarser: a band of four", 3, {29, 4}, {28.f, 4.f, 32.f}},
		{"three coarser: the fifth stays", 3, {28, 4}, {28.5f, 4.5f, 32.f}},
		{"four coarser: nothing moves", 4, {32, 4}, {32.5f, 4.5f, 32.f}},
	};
	for (const FCase& Case : Cases)
	{
		const TArray<FVector3f> Drawn = Draw(1, 0, 0, Case.NeighborLOD);
		ASSERT_EQ(Drawn.Num(), Plane.Positions.Num());
		EXPECT_EQ(Drawn[Plane.Find(Case.Cell.X, Case.Cell.Y)], Case.Expected) << Case.Name;
		// The far side of the chunk is never claimed by a +X neighbour.
		EXPECT_EQ(Drawn[Plane.Find(0, 4)], Plane.Positions[Plane.Find(0, 4)]) << Case.Name;
	}
}

TEST_F(VoxelChunkMeshTransitionTest, TheSeamFollowsTheClaimingNeighbour)
{
	Build();
	// -Y one coarser claims y = 0 only; the chunk's own level and finer ones claim nothing.
	EXPECT_EQ(Draw(0, -1, 0, 1)[Plane.Find(5, 0)], FVector3f(5.f, 1.f, 32.f));
	EXPECT_EQ(Draw(0, -1, 0, 1)[Plane.Find(5, 1)], Plane.Positions[Plane.Find(5, 1)]);
	EXPECT_EQ(Draw(1, 0, 0, 0), Plane.Positions);
}

TEST_F(VoxelChunkMeshTransitionTest, CoarseCellsWithoutValuesKeepTheirVertices)
{
	Build(FVoxelMetadataRef(), New<UVoxelHeightLayer>());
	for (int32 K = 1; K <= 3; K++)
	{
		EXPECT_EQ(Transitions[K - 1].Positions.Num(), 0);
		EXPECT_EQ(Draw(1, 0, 0, uint8(K)), Plane.Positions);
	}
}

TEST_F(VoxelChunkMeshTransitionTest, BlockinessPullsTheCoarseVertexToItsCellCentre)
{
	UVoxelFloatMetadata* Blockiness = New<UVoxelFloatMetadata>();
	Blockiness->Guid = FGuid::NewGuid();
	// The test plane writes 7 into every channel it is asked for: clamped to full blockiness.
	Build(FVoxelMetadataRef(Blockiness));
	EXPECT_EQ(Draw(1, 0, 0, 1)[Plane.Find(32, 4)], FVector3f(33.f, 5.f, 31.f));
}

TEST_F(VoxelChunkMeshTransitionTest, VerticesAwayFromTheBorderMakeNoTransition)
{
	Register(FTestPlaneStampRuntime::Make(Height, EVoxelHeightBlendMode::Max, 0, 0));
	(void)MakeQuery();
	const TArray<int32> Remap = {0, -1};
	const TArray<FVoxelChunkCell> Cells = {{10, 12, 14}, {0, 0, 0}};
	const FVoxelChunkTransitionInputs Inputs{*Layers, *Table, FVoxelDependencyCollector::Null, Key(Height), 0, FInt64Vector(0, 0, -16), 1, ChunkSize, FVoxelMetadataRef(), Remap, Cells, 1};
	FVoxelChunkMeshTransition Built[3];
	for (int32 K = 1; K <= 3; K++)
	{
		Built[K - 1] = FVoxelChunkMeshTransitionBuilder::Build(Inputs, K);
		EXPECT_EQ(Built[K - 1].Indices.Num(), 0);
		EXPECT_EQ(Built[K - 1].Positions.Num(), 0);
	}
	// Out-of-range levels and mismatched tables build or use nothing.
	EXPECT_EQ(FVoxelChunkMeshTransitionBuilder::Build(Inputs, 4).Indices.Num(), 0);
	EXPECT_EQ(FVoxelChunkMeshTransitionBuilder::Build(Inputs, 0).Indices.Num(), 0);
	const TArray<FVoxelChunkCell> BorderCells = {{0, 0, 0}, {0, 0, 0}};
	FVoxelChunkTransitionInputs Coarsest{*Layers, *Table, FVoxelDependencyCollector::Null, Key(Height), 60, FInt64Vector(0), 1, ChunkSize, FVoxelMetadataRef(), Remap, BorderCells, 1};
	EXPECT_EQ(FVoxelChunkMeshTransitionBuilder::Build(Coarsest, 1).Indices.Num(), 0);

	const TArray<FVector3f> Positions = {FVector3f(10.5f, 12.5f, 14.5f)};
	FVoxelChunkNeighborLODs NeighborLODs;
	for (uint8& LOD : NeighborLODs.LODs)
	{
		LOD = 2;
	}
	EXPECT_EQ(FVoxelChunkMeshTransitionBuilder::GetTransitionedVertices(Positions, TConstArrayView<FVoxelChunkCell>(Cells).Left(1), Built, 0, ChunkSize, NeighborLODs), Positions);

	Built[0].Indices = {0, 0, 0};
	Built[0].Positions = {FVector3f(1.f)};
	const TArray<FVoxelChunkCell> BorderCell = {{0, 0, 0}};
	EXPECT_EQ(FVoxelChunkMeshTransitionBuilder::GetTransitionedVertices(Positions, BorderCell, Built, 0, ChunkSize, NeighborLODs), Positions);
}
