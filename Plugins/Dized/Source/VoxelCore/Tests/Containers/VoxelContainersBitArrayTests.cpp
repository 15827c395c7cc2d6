#include "Containers/VoxelBitArray.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace
{
	// The bits of the last word from Num() up must be zero.
	void ExpectCleanTail(const FVoxelBitArray& Array)
	{
		if (Array.Num() % 64 != 0)
		{
			const uint64 LastWord = Array.GetWordData()[Array.NumWords() - 1];
			EXPECT_EQ(LastWord >> (Array.Num() % 64), 0u) << "at " << Array.Num() << " bits";
		}
	}
}

TEST(VoxelBitArray, AddSetClearMatchAReference)
{
	std::mt19937 Random(3);
	FVoxelBitArray Array;
	std::vector<bool> Reference;
	for (int32 Index = 0; Index < 1000; Index++)
	{
		const bool bValue = Random() % 2;
		EXPECT_EQ(Array.Add(bValue), Index);
		Reference.push_back(bValue);
	}
	for (int32 Step = 0; Step < 3000; Step++)
	{
		const int32 Index = int32(Random() % 1000);
		const bool bValue = Random() % 2;
		if (bValue)
		{
			Array.SetBit(Index);
		}
		else
		{
			Array.ClearBit(Index);
		}
		Reference[Index] = bValue;
	}
	ASSERT_EQ(Array.Num(), 1000);
	for (int32 Index = 0; Index < 1000; Index++)
	{
		EXPECT_EQ(Array[Index], Reference[Index]) << Index;
		// Bit i is bit i mod 64 of word i / 64.
		EXPECT_EQ(bool((Array.GetWordData()[Index / 64] >> (Index % 64)) & 1), Reference[Index]);
	}
	ExpectCleanTail(Array);
}

TEST(VoxelBitArray, NewWordsStartCleared)
{
	// Words left over from earlier bits must not show through after a reset.
	FVoxelBitArray Array;
	for (int32 Index = 0; Index < 200; Index++)
	{
		Array.Add(true);
	}
	Array.Reset();
	for (int32 Index = 0; Index < 130; Index++)
	{
		Array.Add(false);
		ExpectCleanTail(Array);
	}
	for (int32 Index = 0; Index < 130; Index++)
	{
		EXPECT_FALSE(Array[Index]);
	}
}

TEST(VoxelBitArray, ResizeTo)
{
	FVoxelBitArray Array;
	Array.ResizeTo(100);
	EXPECT_EQ(Array.Max(), 100);
	EXPECT_EQ(Array.Num(), 0);
	const uint64* Words = Array.GetWordData();
	for (int32 Index = 0; Index < 100; Index++)
	{
		Array.Add(true);
	}
	EXPECT_EQ(Array.GetWordData(), Words) << "reserved capacity must not reallocate";

	// Shrinking below the count drops the bits past the new capacity.
	Array.ResizeTo(70);
	EXPECT_EQ(Array.Num(), 70);
	EXPECT_EQ(Array.Max(), 70);
	ExpectCleanTail(Array);
	EXPECT_TRUE(Array[69]);

	Array.ResizeTo(0);
	EXPECT_EQ(Array.Num(), 0);
	EXPECT_EQ(Array.GetWordData(), nullptr);
	Array.Add(true);
	EXPECT_TRUE(Array[0]);
}

TEST(VoxelBitArray, AddGrowsPastACapacityInsideAWord)
{
	// A capacity that ends inside a word must still grow when an append reaches it.
	for (const int32 Capacity : {1, 3, 63, 65, 100})
	{
		FVoxelBitArray Array;
		Array.ResizeTo(Capacity);
		for (int32 Index = 0; Index <= Capacity + 1; Index++)
		{
			Array.Add(Index % 2 == 0);
			ASSERT_LE(Array.Num(), Array.Max()) << "capacity " << Capacity << ", after " << Index + 1 << " adds";
		}
		for (int32 Index = 0; Index <= Capacity + 1; Index++)
		{
			EXPECT_EQ(Array[Index], Index % 2 == 0) << "capacity " << Capacity << ", bit " << Index;
		}
		ExpectCleanTail(Array);
	}
}

TEST(VoxelBitArray, CopyAndMove)
{
	FVoxelBitArray Array;
	for (int32 Index = 0; Index < 77; Index++)
	{
		Array.Add(Index % 3 == 0);
	}
	FVoxelBitArray Copy = Array;
	Copy.ClearBit(0);
	EXPECT_TRUE(Array[0]);
	EXPECT_FALSE(Copy[0]);
	EXPECT_EQ(Copy.Num(), 77);
	EXPECT_TRUE(Copy[75]);

	FVoxelBitArray Moved = MoveTemp(Copy);
	EXPECT_EQ(Copy.Num(), 0);
	EXPECT_EQ(Moved.Num(), 77);
	EXPECT_TRUE(Moved[3]);
	Copy = Moved;
	EXPECT_TRUE(Copy[3]);
}
