// The level of detail a chunk vertex takes from coarser neighbours.

#include "Render/VoxelChunkNeighbourLOD.h"

#include <gtest/gtest.h>

namespace
{
	// Maps offsets from -1 to 1 to an index from 0 to 26, x fastest. The chunk itself, (0, 0, 0),
	// is 13.
	constexpr int32 NeighbourIndex(const int32 DX, const int32 DY, const int32 DZ)
	{
		return (DX + 1) + 3 * (DY + 1) + 9 * (DZ + 1);
	}

	// The levels of the 27 chunks around and including the tested one. All start equal, and Set
	// returns the object so that a case can chain its exceptions.
	struct FNeighbours
	{
		uint8 Levels[27] = {};

		explicit FNeighbours(const uint8 Level)
		{
			for (uint8& Entry : Levels)
			{
				Entry = Level;
			}
		}
		FNeighbours& Set(const int32 DX, const int32 DY, const int32 DZ, const uint8 Level)
		{
			Levels[NeighbourIndex(DX, DY, DZ)] = Level;
			return *this;
		}
	};
}

TEST(VoxelChunkNeighbourLODTest, CoarserNeighboursClaimTheirBandOnly)
{
	struct FCase
	{
		const char* Name;
		FNeighbours Neighbours;
		uint32 ChunkLOD;
		FIntVector Vertex;
		int32 Expected;
	};
	// Vertices run from 0 to 32 inclusive, so the last one lies on the border shared with the next
	// chunk. A neighbour one level coarser claims that border alone; two levels claim one more
	// coordinate inwards. An edge or corner neighbour must claim the vertex on each axis it is
	// offset along. In the corner rows the higher level sits at index 26 and then at 12, so the
	// highest claim wins wherever it is stored.
	const FCase Cases[] = {
		{"+X face one coarser claims the last coordinate", FNeighbours(0).Set(1, 0, 0, 1), 0, {32, 5, 5}, 1},
		{"+X face one coarser leaves the one before", FNeighbours(0).Set(1, 0, 0, 1), 0, {31, 5, 5}, 0},
		{"-X face one coarser claims 0", FNeighbours(0).Set(-1, 0, 0, 1), 0, {0, 5, 5}, 1},
		{"-X face one coarser leaves 1", FNeighbours(0).Set(-1, 0, 0, 1), 0, {1, 5, 5}, 0},
		{"-Y face two coarser claims a band of two", FNeighbours(0).Set(0, -1, 0, 2), 0, {5, 1, 5}, 2},
		{"-Y face two coarser leaves 2", FNeighbours(0).Set(0, -1, 0, 2), 0, {5, 2, 5}, 0},
		{"the band is relative to the chunk's level", FNeighbours(3).Set(0, 0, 1, 4), 3, {5, 5, 32}, 4},
		{"relative band leaves the one before", FNeighbours(3).Set(0, 0, 1, 4), 3, {5, 5, 31}, 3},
		{"an edge neighbour needs both axes", FNeighbours(0).Set(1, 1, 0, 1), 0, {32, 5, 5}, 0},
		{"an edge neighbour on both axes", FNeighbours(0).Set(1, 1, 0, 1), 0, {32, 32, 5}, 1},
		{"the middle keeps the chunk's level", FNeighbours(5), 0, {16, 16, 16}, 0},
		{"finer and equal neighbours change nothing", FNeighbours(0).Set(1, 0, 0, 2).Set(-1, 0, 0, 1), 2, {0, 0, 0}, 2},
		{"corner: the corner neighbour's higher level wins", FNeighbours(0).Set(1, 0, 0, 1).Set(1, 1, 1, 2), 0, {32, 32, 32}, 2},
		{"corner: face first, corner second in index order", FNeighbours(0).Set(-1, 0, 0, 2).Set(-1, -1, -1, 1), 0, {0, 0, 0}, 2},
		{"the chunk's own entry is not read", FNeighbours(0).Set(0, 0, 0, 9), 0, {0, 0, 0}, 0},
		{"a very coarse neighbour claims everything on its side", FNeighbours(0).Set(1, 0, 0, 255), 0, {-100, 5, 5}, 255},
	};
	for (const FCase& Case : Cases)
	{
		// 32 is the chunk's size in cells.
		EXPECT_EQ(GetNeighbourLOD(Case.Neighbours.Levels, Case.ChunkLOD, 32, Case.Vertex.X, Case.Vertex.Y, Case.Vertex.Z), Case.Expected) << Case.Name;
	}
}
