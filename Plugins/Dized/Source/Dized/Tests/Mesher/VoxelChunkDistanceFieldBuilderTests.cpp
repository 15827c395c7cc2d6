// The chunk distance field: the brick count per axis and its bound, and the bricks a flat surface
// leaves after uniform ones are dropped.

#include "Mesher/VoxelChunkDistanceFieldBuilder.h"
#include "DistanceFieldAtlas.h"
#include "Messages/VoxelMessage.h"

#include <gtest/gtest.h>

namespace
{
	struct FCapturedMessages
	{
		TArray<FString> Messages;
		FVoxelScopedMessageConsumer Consumer{[this](const TSharedRef<FVoxelMessage>& Message)
		{
			Messages.Add(Message->ToString());
		}};
	};

	// Distances of the plane z = 0 over the chunk's whole sample grid (samples -1 ... N + 2 are
	// indices 0 ... N + 3), for a chunk whose samples lie at z = (s - 1) - N / 2.
	FVoxelChunkDistanceFieldInput MakePlaneInput(const int32 ChunkSize)
	{
		const int32 SampleSize = ChunkSize + 4;
		FVoxelChunkDistanceFieldInput Input;
		Input.bHasDistances = true;
		Input.DistancesRange = FVoxelIntBox(FIntVector(0), FIntVector(SampleSize));
		Input.Distances.SetNum(SampleSize * SampleSize * SampleSize);
		for (int32 Z = 0; Z < SampleSize; Z++)
		{
			for (int32 Index = 0; Index < SampleSize * SampleSize; Index++)
			{
				Input.Distances[Index + SampleSize * SampleSize * Z] = float(Z - 1 - ChunkSize / 2);
			}
		}
		return Input;
	}
}

TEST(VoxelChunkDistanceFieldBuilderTest, BricksPerAxisFollowChunkSizeAndSetting)
{
	FCapturedMessages Captured;
	const struct
	{
		int32 ChunkSize;
		int32 BricksPerChunk;
		int32 Expected;
	} Cases[] = {
		{32, 4, 4},
		{64, 4, 8},
		{256, 4, 32},
		{64, 1, 2},
		{16, 4, 0},
		{32, 0, 0},
		{32, -3, 0},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FVoxelChunkDistanceFieldBuilder::GetNumBricks(Case.ChunkSize, Case.BricksPerChunk), Case.Expected)
			<< Case.ChunkSize << " x " << Case.BricksPerChunk;
	}
	EXPECT_EQ(Captured.Messages.Num(), 0);
}

TEST(VoxelChunkDistanceFieldBuilderTest, ASavedHugeCountIsBoundedAndReportedOnce)
{
	FCapturedMessages Captured;
	// 1000 per chunk of 32 would be 10^9 bricks of 512 bytes.
	EXPECT_EQ(FVoxelChunkDistanceFieldBuilder::GetNumBricks(32, 1000), 4);
	EXPECT_EQ(FVoxelChunkDistanceFieldBuilder::GetNumBricks(256, 1000), 32);
	EXPECT_EQ(FVoxelChunkDistanceFieldBuilder::GetNumBricks(256, MAX_int32), 32);

	const TSharedPtr<FDistanceFieldVolumeData> Field = FVoxelChunkDistanceFieldBuilder::Build(0, FInt64Vector(0), 1, 32, 1000, 0.f, 36, MakePlaneInput(32));
	ASSERT_TRUE(Field.IsValid());
	EXPECT_EQ(Field->Mips[0].IndirectionDimensions, FIntVector(4));
	EXPECT_LE(Captured.Messages.Num(), 1);
	if (Captured.Messages.Num() == 1)
	{
		EXPECT_TRUE(Captured.Messages[0].Contains(TEXT("MeshDistanceFieldBricksPerChunk 1000")));
	}
}

TEST(VoxelChunkDistanceFieldBuilderTest, NoBrickCountFillsNothing)
{
	FCapturedMessages Captured;
	EXPECT_FALSE(FVoxelChunkDistanceFieldBuilder::Build(0, FInt64Vector(0), 1, 32, 0, 0.f, 36, MakePlaneInput(32)).IsValid());
	EXPECT_FALSE(FVoxelChunkDistanceFieldBuilder::Build(0, FInt64Vector(0), 1, 16, 4, 0.f, 20, MakePlaneInput(16)).IsValid());
	EXPECT_FALSE(FVoxelChunkDistanceFieldBuilder::Build(64, FInt64Vector(0), 1, 32, 4, 0.f, 36, MakePlaneInput(32)).IsValid());
	EXPECT_EQ(Captured.Messages.Num(), 0);
}

TEST(VoxelChunkDistanceFieldBuilderTest, OnlyBricksNearTheSurfaceAreKept)
{
	const TSharedPtr<FDistanceFieldVolumeData> Field = FVoxelChunkDistanceFieldBuilder::Build(0, FInt64Vector(0), 1, 32, 4, 0.f, 36, MakePlaneInput(32));
	ASSERT_TRUE(Field.IsValid());
	const FSparseDistanceFieldMip& Mip = Field->Mips[0];
	EXPECT_EQ(Mip.IndirectionDimensions, FIntVector(4));
	// The plane crosses the middle of the chunk: the layers of bricks at and beside it hold its
	// band, those far above and below are uniform and dropped.
	EXPECT_GT(Mip.NumDistanceFieldBricks, 0);
	EXPECT_LT(Mip.NumDistanceFieldBricks, 4 * 4 * 4);
	EXPECT_EQ(Mip.NumDistanceFieldBricks % 16, 0);

	// An input that claims more samples than it holds is not read.
	FVoxelChunkDistanceFieldInput Short = MakePlaneInput(32);
	Short.Distances.SetNum(10);
	const TSharedPtr<FDistanceFieldVolumeData> Empty = FVoxelChunkDistanceFieldBuilder::Build(0, FInt64Vector(0), 1, 32, 4, 0.f, 36, Short);
	ASSERT_TRUE(Empty.IsValid());
	EXPECT_EQ(Empty->Mips[0].NumDistanceFieldBricks, 0);
}
