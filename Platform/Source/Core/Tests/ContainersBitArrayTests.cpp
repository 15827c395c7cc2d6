/*
 * Checks a bit array on lengths that cross 32-bit words, where counting, searching and shifting
 * have to carry from one word to the next. One array is edited through removal, and a second is
 * built directly to the expected result, so equality compares both length and bits.
 */
#include "Containers/BitArray.h"

#include <gtest/gtest.h>

TEST(ContainersBitArray, SetCountFindAcrossWords)
{
	TBitArray<> Bits(false, 70);
	EXPECT_EQ(Bits.Num(), 70);
	EXPECT_EQ(Bits.GetNumWords(), 3);
	EXPECT_EQ(Bits.Find(true), INDEX_NONE);
	Bits[3] = true;
	Bits[31] = true;
	Bits[32] = true;
	Bits[69] = true;
	EXPECT_EQ(Bits.CountSetBits(), 4);
	// The end of the range is exclusive: of 3, 31, 32 and 69, bits 31 and 32 lie in 4 to 68.
	EXPECT_EQ(Bits.CountSetBits(4, 69), 2);
	EXPECT_EQ(Bits.Find(true), 3);
	EXPECT_EQ(Bits.FindLast(true), 69);
	EXPECT_EQ(Bits.Find(false), 0);

	Bits.SetRange(0, 70, true);
	EXPECT_EQ(Bits.CountSetBits(), 70);
	EXPECT_EQ(Bits.Find(false), INDEX_NONE);
	EXPECT_EQ(Bits.FindAndSetFirstZeroBit(), INDEX_NONE);
	Bits[40] = false;
	EXPECT_EQ(Bits.FindAndSetFirstZeroBit(), 40);
	EXPECT_TRUE(Bits[40]);

	// Growing keeps the old bits and fills the new ones; padding stays clear.
	TBitArray<> Grown(true, 33);
	Grown.SetNum(40, false);
	EXPECT_EQ(Grown.CountSetBits(), 33);
	Grown.Add(true);
	EXPECT_EQ(Grown.Num(), 41);
	EXPECT_TRUE(Grown[40]);
	Grown.RemoveAt(0, 10);
	EXPECT_EQ(Grown.Num(), 31);
	EXPECT_EQ(Grown.CountSetBits(), 24);
	// The 31 remaining bits leave bit 31 of the word as padding, which must be zero.
	EXPECT_EQ(Grown.GetData()[0] >> 31, 0u);

	TBitArray<> Same;
	Same.Add(true, 23);
	Same.Add(false, 7);
	Same.Add(true);
	EXPECT_TRUE(Same == Grown);

	TArray<int32> SetIndices;
	for (TConstSetBitIterator<> It(Bits); It; ++It)
	{
		SetIndices.Add(It.GetIndex());
	}
	EXPECT_EQ(SetIndices.Num(), 70);
	EXPECT_EQ(SetIndices[40], 40);
}

TEST(ContainersBitArrayDeathTest, OutOfRange)
{
	TBitArray<> Bits(false, 5);
	EXPECT_DEATH((void)Bits[5], "Bit index out of bounds: 5");
	EXPECT_DEATH(Bits.RemoveAt(3, 3), "removing 3 bits at 3");
}
