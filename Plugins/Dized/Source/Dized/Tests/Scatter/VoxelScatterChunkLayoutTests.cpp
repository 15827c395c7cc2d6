/*
 * Checks how chunk counts per layer become distances, and which integer chunk keys those distances
 * select around invoker positions. A test initialises a layout from a chunk size and counts, then
 * reads its distances, looks up wanted chunks or asks for chunk bounds. Initialize returns an
 * empty string on success and a message otherwise, and must run before the lookups because they
 * depend on what it stores. The expected values are worked out by hand from chunk centres at key
 * times chunk size.
 */
#include "Scatter/VoxelScatterChunkLayout.h"
#include <gtest/gtest.h>

namespace
{
	TVoxelHashMap<FIntVector, int32> Wanted(const FVoxelScatterChunkLayout& Layout, const TArray<FVector>& Positions)
	{
		// A fresh map per call keeps chunks found for one set of positions out of the next check.
		TVoxelHashMap<FIntVector, int32> Result;
		Layout.FindWantedChunks(Positions, Result);
		return Result;
	}
}

TEST(VoxelScatterMeshChunks, LayersAddTheirCountsOutward)
{
	FVoxelScatterChunkLayout Layout;
	EXPECT_EQ(Layout.Initialize(100.f, {2, 3}), TEXT(""));
	EXPECT_EQ(Layout.NumChunks, 5);
	// Stops the test here on a wrong count, since the next lines index both entries.
	ASSERT_EQ(Layout.LayerDistances.Num(), 2);
	EXPECT_EQ(Layout.LayerDistances[0], 200.0);
	EXPECT_EQ(Layout.LayerDistances[1], 500.0);

	const TVoxelHashMap<FIntVector, int32> Chunks = Wanted(Layout, {FVector(0, 0, 0)});
	struct FCase
	{
		FIntVector Key;
		int32 Layer;
	};
	// D is the distance to the chunk centre minus half a chunk.
	const FCase Cases[] = {
		{FIntVector(0, 0, 0), 0},  // D -50: an invoker at a centre
		{FIntVector(2, 0, 0), 0},  // D 150
		{FIntVector(0, -3, 0), 1}, // D 250
		{FIntVector(4, 0, 0), 1},  // D 350
		{FIntVector(0, 0, 5), 1},  // D 450
		{FIntVector(5, 1, 0), 1},  // D 459.9
	};
	for (const FCase& Case : Cases)
	{
		const int32* Layer = Chunks.Find(Case.Key);
		ASSERT_NE(Layer, nullptr) << TCHAR_TO_UTF8(*Case.Key.ToString());
		EXPECT_EQ(*Layer, Case.Layer) << TCHAR_TO_UTF8(*Case.Key.ToString());
	}
	// The centre is 565.7 away; less half a chunk that is 515.7, past the outer 500.
	EXPECT_EQ(Chunks.Find(FIntVector(4, 4, 0)), nullptr); // D 515.7
}

TEST(VoxelScatterMeshChunks, CountsBelowOneCountAsOne)
{
	for (const int32 Count : {0, -1, MIN_int32})
	{
		FVoxelScatterChunkLayout Layout;
		EXPECT_EQ(Layout.Initialize(100.f, {Count}), TEXT(""));
		EXPECT_EQ(Layout.NumChunks, 1);
		EXPECT_EQ(Layout.LayerDistances[0], 100.0);
		// Distance at most 1.5 chunks from a chunk centre: the centre, 6 faces and 12 edges.
		EXPECT_EQ(Wanted(Layout, {FVector(0, 0, 0)}).Num(), 19);
	}
}

// Chunk (4, 0, 0) is at D 350 from the first invoker, layer 1, but at D -50 from the second, layer
// 0. Both orders of the positions are tried, so a result where the last invoker simply overwrites
// the first would fail.
TEST(VoxelScatterMeshChunks, AChunkReachedByTwoInvokersTakesTheNearerLayer)
{
	FVoxelScatterChunkLayout Layout;
	ASSERT_EQ(Layout.Initialize(100.f, {2, 3}), TEXT(""));
	for (const TArray<FVector>& Positions : {TArray<FVector>{FVector(0, 0, 0), FVector(400, 0, 0)}, TArray<FVector>{FVector(400, 0, 0), FVector(0, 0, 0)}})
	{
		const TVoxelHashMap<FIntVector, int32> Chunks = Wanted(Layout, Positions);
		ASSERT_NE(Chunks.Find(FIntVector(4, 0, 0)), nullptr);
		EXPECT_EQ(Chunks.FindChecked(FIntVector(4, 0, 0)), 0);
		EXPECT_EQ(Chunks.FindChecked(FIntVector(0, 0, 0)), 0);
		EXPECT_EQ(Chunks.FindChecked(FIntVector(-4, 0, 0)), 1);
	}
	EXPECT_EQ(Wanted(Layout, {}).Num(), 0);
}

TEST(VoxelScatterMeshChunks, BadChunkSizesGiveNoChunks)
{
	// NaN compares false with everything, so a test for ChunkSize <= 0 alone would let it through.
	for (const float ChunkSize : {0.f, -100.f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
	{
		FVoxelScatterChunkLayout Layout;
		EXPECT_TRUE(Layout.Initialize(ChunkSize, {1}).Contains(TEXT("ChunkSize must be a positive finite number"))) << ChunkSize;
		EXPECT_EQ(Layout.NumChunks, 0);
		EXPECT_EQ(Wanted(Layout, {FVector(0, 0, 0)}).Num(), 0);
	}
}

TEST(VoxelScatterMeshChunks, TheTotalReachIsCappedAndComputedWithoutOverflow)
{
	struct FCase
	{
		float ChunkSize;
		TArray<int32> Counts;
		int32 NumChunks;
		TArray<double> Distances;
		bool bCapped;
	};
	// Counts add up until 64: {40, 40} keeps 4000 for the first layer and cuts the second from
	// 8000 to 6400. A total of exactly 64 gives no message. A capped layout still has usable
	// distances beside its message.
	const FCase Cases[] = {
		{100.f, {645}, 64, {6400.0}, true},
		{100.f, {MAX_int32, MAX_int32}, 64, {6400.0, 6400.0}, true},
		{100.f, {40, 40}, 64, {4000.0, 6400.0}, true},
		{100.f, {64}, 64, {6400.0}, false},
		// The product leaves int32 far behind.
		{1e30f, {2}, 2, {2.0 * double(1e30f)}, false},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelScatterChunkLayout Layout;
		const FString Error = Layout.Initialize(Case.ChunkSize, Case.Counts);
		EXPECT_EQ(Error.Contains(TEXT("more than 64 chunks")), Case.bCapped) << TCHAR_TO_UTF8(*Error);
		EXPECT_EQ(Layout.NumChunks, Case.NumChunks);
		EXPECT_EQ(Layout.LayerDistances, Case.Distances);
	}
}

TEST(VoxelScatterMeshChunks, PositionsWhoseKeysLeaveTheIntRangeAreIgnored)
{
	FVoxelScatterChunkLayout Tiny;
	ASSERT_EQ(Tiny.Initialize(1e-30f, {1}), TEXT(""));
	// 1 / 1e-30 is a key near 1e30, far outside int32, while the origin keeps key 0 at any chunk
	// size.
	EXPECT_EQ(Wanted(Tiny, {FVector(1, 0, 0)}).Num(), 0);
	EXPECT_EQ(Wanted(Tiny, {FVector(0, 0, 0)}).Num(), 19);

	FVoxelScatterChunkLayout Layout;
	ASSERT_EQ(Layout.Initialize(100.f, {1}), TEXT(""));
	const double NaN = std::numeric_limits<double>::quiet_NaN();
	EXPECT_EQ(Wanted(Layout, {FVector(NaN, 0, 0), FVector(1e300, 0, 0), FVector(0, 0, -1e12)}).Num(), 0);
	// The last key that still fits.
	EXPECT_EQ(Wanted(Layout, {FVector(0, 0, (double(MAX_int32) - 1) * 100.0)}).Num(), 19);
}

TEST(VoxelScatterMeshChunks, ChunkBoundsAreTheCubeAroundTheCentre)
{
	FVoxelScatterChunkLayout Layout;
	ASSERT_EQ(Layout.Initialize(3200.f, {1}), TEXT(""));
	// The centre is (3200, -6400, 0), and the cube reaches half a chunk, 1600, to either side.
	const FVoxelBox Box = Layout.GetChunkBounds(FIntVector(1, -2, 0));
	EXPECT_EQ(Box.Min, FVector(1600, -8000, -1600));
	EXPECT_EQ(Box.Max, FVector(4800, -4800, 1600));
}
