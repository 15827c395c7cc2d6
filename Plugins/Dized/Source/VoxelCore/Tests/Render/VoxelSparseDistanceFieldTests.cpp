/*
 * Checks how a field of distance bricks is sized, filled and packed into the engine's volume data.
 * Bounds come first, because Initialize derives the scales of three mips from them; FindOrAddBrick
 * then makes bricks on demand, and Build writes indirection tables and voxels. Mips 0 and 1 go to
 * the streamable payload and mip 2 to the always loaded one, and the tests read entries back from
 * both.
 */
#include "Render/VoxelSparseDistanceField.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
	// Index counts 4-byte entries, not bytes. The copy avoids assuming that the payload is aligned
	// for uint32.
	uint32 ReadIndirection(const uint8* Payload, const int32 Index)
	{
		uint32 Value = 0;
		std::memcpy(&Value, Payload + Index * 4, 4);
		return Value;
	}
}

TEST(VoxelSparseDistanceField, InitializeHalvesTheGridPerMipAndScalesTheBand)
{
	FVoxelSparseDistanceField Field;
	Field.Bounds = FBox(FVector(0), FVector(100));
	ASSERT_TRUE(Field.Initialize(FIntVector(3, 3, 3)));
	EXPECT_EQ(Field.Mips[0].IndirectionDimensions, FIntVector(3, 3, 3));
	// Halving rounds up, 3 to 2 and then 2 to 1, so an odd edge keeps its cover and mip 1 has 2 *
	// 2 * 2 = 8 slots.
	EXPECT_EQ(Field.Mips[1].IndirectionDimensions, FIntVector(2, 2, 2));
	EXPECT_EQ(Field.Mips[2].IndirectionDimensions, FIntVector(1, 1, 1));
	EXPECT_EQ(Field.Mips[1].Bricks.Num(), 8);

	ASSERT_TRUE(Field.Initialize(FIntVector(4, 4, 4)));
	EXPECT_FLOAT_EQ(Field.Mips[0].LocalToVolumeScale, 0.02f);
	// Four bricks of 7 voxels make 28 per axis, 26 across the bounds and one spare on each side.
	// That gives 107.69 * 0.02 / 28 = 0.0769, and a band of four voxel diagonals, about 0.533
	// either way.
	const double VoxelSize = (100.0 + 200.0 / 26.0) * 0.02 / 28.0;
	const float MaxDistance = float(VoxelSize * FMath::Sqrt(3.0) * 4.0);
	EXPECT_NEAR(Field.Mips[0].DistanceFieldToVolumeScaleBias.X, 2 * MaxDistance, 1e-6);
	EXPECT_NEAR(Field.Mips[0].DistanceFieldToVolumeScaleBias.Y, -MaxDistance, 1e-6);

	for (const FIntVector& Bad : {FIntVector(0, 1, 1), FIntVector(1, -1, 1), FIntVector(1024, 1024, 1024)})
	{
		EXPECT_FALSE(Field.Initialize(Bad));
		// The field was valid before this loop, so a refused size must also drop the old bricks.
		EXPECT_TRUE(Field.Mips[0].Bricks.IsEmpty());
	}
}

TEST(VoxelSparseDistanceField, BricksAreMadeOnceAndReadAsOutside)
{
	FVoxelSparseDistanceField Field;
	Field.Bounds = FBox(FVector(0), FVector(32));
	ASSERT_TRUE(Field.Initialize(FIntVector(2, 2, 2)));
	const TSharedPtr<FVoxelSparseDistanceFieldBrick> Brick = Field.FindOrAddBrick(0, 1, 0, 1);
	ASSERT_TRUE(Brick);
	EXPECT_EQ(Field.FindOrAddBrick(0, 1, 0, 1), Brick);
	for (const uint8 Voxel : Brick->Voxels)
	{
		ASSERT_EQ(Voxel, 255);
	}
	const FVector2d ScaleBias = Field.Mips[0].DistanceFieldToVolumeScaleBias;
	// Byte 255 decodes to 2 * Max - Max = Max, the positive end of the band, so an untouched brick
	// reads as outside.
	EXPECT_DOUBLE_EQ(255 / 255.0 * ScaleBias.X + ScaleBias.Y, -ScaleBias.Y);
	EXPECT_EQ(Field.FindOrAddBrick(0, 2, 0, 0), nullptr);
	EXPECT_EQ(Field.FindOrAddBrick(3, 0, 0, 0), nullptr);
}

TEST(VoxelSparseDistanceField, BuildNumbersBricksXOutermostAndKeepsMip2Loaded)
{
	FVoxelSparseDistanceField Field;
	Field.Bounds = FBox(FVector(0), FVector(64));
	ASSERT_TRUE(Field.Initialize(FIntVector(2, 2, 2)));
	// Index x + 2 (y + 2 z): (0,0,1) is 4 and comes before (1,0,0), which is 1.
	Field.FindOrAddBrick(0, 1, 0, 0)->Voxels[0] = 11;
	Field.FindOrAddBrick(0, 0, 0, 1)->Voxels[0] = 22;
	Field.FindOrAddBrick(2, 0, 0, 0)->Voxels[511] = 33;

	const TSharedRef<FDistanceFieldVolumeData> Data = Field.Build();
	const FSparseDistanceFieldMip& Mip0 = Data->Mips[0];
	EXPECT_EQ(Mip0.NumDistanceFieldBricks, 2);
	EXPECT_EQ(Mip0.BulkOffset, 0u);
	EXPECT_EQ(Mip0.BulkSize, 0u);
	EXPECT_EQ(Data->Mips[1].BulkOffset, 8u * 4 + 2 * 512);
	EXPECT_EQ(Data->Mips[1].NumDistanceFieldBricks, 0);

	ASSERT_EQ(Data->StreamableMips.GetBulkDataSize(), int64(8 * 4 + 2 * 512 + 1 * 4));
	EXPECT_TRUE(Data->StreamableMips.GetBulkDataFlags() & BULKDATA_Force_NOT_InlinePayload);
	const uint8* Streamable = static_cast<const uint8*>(Data->StreamableMips.LockReadOnly());
	// Values are brick numbers in the order written, so slot 4 holds brick 0; 0xFFFFFFFF marks a
	// slot without a brick.
	const uint32 Expected[8] = {0xFFFFFFFF, 1, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
	for (int32 Index = 0; Index < 8; ++Index)
	{
		EXPECT_EQ(ReadIndirection(Streamable, Index), Expected[Index]) << Index;
	}
	EXPECT_EQ(Streamable[32 + 0], 22);
	EXPECT_EQ(Streamable[32 + 512], 11);
	EXPECT_EQ(ReadIndirection(Streamable, 8 + 2 * 128), 0xFFFFFFFFu); // mip 1's single entry
	Data->StreamableMips.Unlock();

	ASSERT_EQ(Data->AlwaysLoadedMip.Num(), 4 + 512);
	EXPECT_EQ(ReadIndirection(Data->AlwaysLoadedMip.GetData(), 0), 0u);
	EXPECT_EQ(Data->AlwaysLoadedMip[4 + 511], 33);

	const float D = 14.f;
	// Two bricks of 7 voxels give D = 14. Volume -1 maps to 1/14 and +1 to 13/14, leaving a border
	// of one voxel.
	EXPECT_FLOAT_EQ(Mip0.VolumeToVirtualUVScale.X, (D - 2) / D * 0.5f);
	EXPECT_FLOAT_EQ(Mip0.VolumeToVirtualUVAdd.Z, 1 / D + (D - 2) / D * 0.5f);
	EXPECT_FLOAT_EQ(Mip0.DistanceFieldToVolumeScaleBias.Y, float(Field.Mips[0].DistanceFieldToVolumeScaleBias.Y));
	EXPECT_TRUE(Data->LocalSpaceMeshBounds.IsValid);
	EXPECT_EQ(Data->LocalSpaceMeshBounds.Max.X, 64.f);
	EXPECT_TRUE(Data->bMostlyTwoSided);
}

TEST(VoxelSparseDistanceField, NoBricksBuildsAnEmptyValidVolume)
{
	FVoxelSparseDistanceField Field;
	Field.Bounds = FBox(FVector(0), FVector(10));
	ASSERT_TRUE(Field.Initialize(FIntVector(1, 1, 1)));
	const TSharedRef<FDistanceFieldVolumeData> Data = Field.Build();
	for (const FSparseDistanceFieldMip& Mip : Data->Mips)
	{
		EXPECT_EQ(Mip.NumDistanceFieldBricks, 0);
	}
	// The one slot of mip 2 is still written, marked as having no brick.
	ASSERT_EQ(Data->AlwaysLoadedMip.Num(), 4);
	EXPECT_EQ(ReadIndirection(Data->AlwaysLoadedMip.GetData(), 0), 0xFFFFFFFFu);
}
