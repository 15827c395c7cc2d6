/*
 * Checks that elements of the chunked array and the chunked sparse array keep their addresses
 * while the containers grow, and that no element is leaked or destroyed twice. The lifetime tests
 * store FCounted, whose static counter they zero first, then work in an inner scope and read the
 * counter again once the container's destructor has run. The sparse tests also pin the order in
 * which freed indices are handed out again, and compare iteration with a std::set.
 */
#include "Containers/VoxelChunkedArray.h"
#include "Containers/VoxelChunkedSparseArray.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <set>

namespace
{
	// Counts live instances, so leaks and double destructions show.
	struct FCounted
	{
		static inline int32 NumAlive = 0;
		int64 Value;

		explicit FCounted(const int64 InValue)
			: Value(InValue)
		{
			NumAlive++;
		}
		// Declaring this constructor suppresses the implicit move constructor, so moves come
		// through here and are counted as well.
		FCounted(const FCounted& Other)
			: Value(Other.Value)
		{
			NumAlive++;
		}
		~FCounted()
		{
			NumAlive--;
		}
	};
}

TEST(VoxelChunkedArray, AddressesSurviveGrowth)
{
	// 2 KiB chunks of 16-byte elements: 128 per chunk, as the background task queue uses.
	struct FSlot
	{
		int64 A;
		int64 B;
	};
	TVoxelChunkedArray<FSlot, 2048> Array;
	static_assert(TVoxelChunkedArray<FSlot, 2048>::NumPerChunk == 128);

	TArray<FSlot*> Addresses;
	for (int32 Index = 0; Index < 1000; Index++)
	{
		Addresses.Add(&Array.Add(FSlot{ Index, -Index }));
	}
	EXPECT_EQ(Array.Num(), 1000);
	// 1000 elements at 128 per chunk fill seven chunks (896) and part of an eighth.
	EXPECT_EQ(Array.NumChunks(), 8);
	for (int32 Index = 0; Index < 1000; Index++)
	{
		EXPECT_EQ(&Array[Index], Addresses[Index]);
		EXPECT_EQ(Addresses[Index]->A, Index);
		EXPECT_EQ(Addresses[Index]->B, -Index);
	}
	// Element i sits at i mod 128 of chunk i / 128.
	EXPECT_EQ(&Array[129] - &Array[128], 1);
	EXPECT_EQ(&Array[127] - &Array[0], 127);

	int64 Expected = 0;
	for (const FSlot& Slot : Array)
	{
		EXPECT_EQ(Slot.A, Expected++);
	}
	EXPECT_EQ(Expected, 1000);
}

TEST(VoxelChunkedArray, ResetDestroysElementsAndFreesChunks)
{
	FCounted::NumAlive = 0;
	{
		// An FCounted takes 8 bytes, so 6 KiB has room for 768 of them and 2000 elements need
		// three chunks.
		TVoxelChunkedArray<FCounted, 6 * 1024> Array;
		for (int32 Index = 0; Index < 2000; Index++)
		{
			Array.Emplace(Index);
		}
		EXPECT_EQ(FCounted::NumAlive, 2000);
		Array.Reset();
		EXPECT_EQ(FCounted::NumAlive, 0);
		EXPECT_EQ(Array.Num(), 0);
		EXPECT_EQ(Array.NumChunks(), 0);

		// Usable again after a reset; the destructor cleans up the rest.
		Array.Emplace(5);
		EXPECT_EQ(Array[0].Value, 5);

		TVoxelChunkedArray<FCounted, 6 * 1024> Moved(MoveTemp(Array));
		EXPECT_EQ(Array.Num(), 0);
		EXPECT_EQ(Moved.Num(), 1);
		// A count of 2 would mean that the source still held its element after the move.
		EXPECT_EQ(FCounted::NumAlive, 1);
	}
	EXPECT_EQ(FCounted::NumAlive, 0);
}

TEST(VoxelChunkedSparseArray, ReusesTheLastFreedSlot)
{
	TVoxelChunkedSparseArray<int32> Array;
	for (int32 Index = 0; Index < 6; Index++)
	{
		EXPECT_EQ(Array.Add(Index * 10), Index);
	}
	Array.RemoveAt(3);
	EXPECT_FALSE(Array.IsAllocated(3));
	EXPECT_EQ(Array.Num(), 5);
	EXPECT_EQ(Array.Add(33), 3);
	EXPECT_EQ(Array[3], 33);

	// The free list is last in, first out.
	Array.RemoveAt(1);
	Array.RemoveAt(4);
	EXPECT_EQ(Array.Add(44), 4);
	EXPECT_EQ(Array.Add(11), 1);
	// Both freed slots are taken again, so the free list is empty and the next add opens index 6.
	EXPECT_EQ(Array.Add(60), 6);
	EXPECT_EQ(Array.GetMaxIndex(), 7);
	EXPECT_EQ(Array.Num(), 7);
}

TEST(VoxelChunkedSparseArray, IteratesOccupiedSlotsInIndexOrder)
{
	// Spans several chunks and skips whole empty words and a whole empty chunk.
	std::mt19937 Random(7);
	TVoxelChunkedSparseArray<int64> Array;
	for (int32 Index = 0; Index < 5000; Index++)
	{
		EXPECT_EQ(Array.Add(Index), Index);
	}
	std::set<int32> Kept;
	for (int32 Index = 0; Index < 5000; Index++)
	{
		const bool bInEmptyChunk = Index >= 1024 && Index < 2048;
		// These 200 indices cover the 64-bit words 47 to 49 (bits 3008 to 3199) completely.
		const bool bInEmptyWord = Index >= 3000 && Index < 3200;
		if (bInEmptyChunk || bInEmptyWord || Random() % 4 == 0)
		{
			Array.RemoveAt(Index);
		}
		else
		{
			Kept.insert(Index);
		}
	}
	ASSERT_EQ(Array.Num(), int32(Kept.size()));

	auto Expected = Kept.begin();
	for (auto It = Array.begin(); It != Array.end(); ++It)
	{
		ASSERT_NE(Expected, Kept.end());
		EXPECT_EQ(It.GetIndex(), *Expected);
		EXPECT_EQ(*It, int64(*Expected));
		++Expected;
	}
	EXPECT_EQ(Expected, Kept.end());

	TArray<int32> Visited;
	Array.ForEachIndex([&](const int32 Index)
	{
		Visited.Add(Index);
	});
	EXPECT_EQ(Visited.Num(), int32(Kept.size()));
	// The set is sorted, so equality also proves that the visits came in ascending index order.
	EXPECT_TRUE(std::equal(Kept.begin(), Kept.end(), Visited.GetData()));
}

TEST(VoxelChunkedSparseArray, ElementsNeverMoveAndAreDestroyedOnce)
{
	FCounted::NumAlive = 0;
	{
		TVoxelChunkedSparseArray<FCounted> Array;
		TArray<const FCounted*> Addresses;
		for (int32 Index = 0; Index < 3000; Index++)
		{
			Addresses.Add(&Array[Array.Emplace(Index)]);
		}
		for (int32 Index = 0; Index < 3000; Index += 3)
		{
			Array.RemoveAt(Index);
		}
		// Every third of 3000 elements is gone, 1000 in all.
		EXPECT_EQ(FCounted::NumAlive, 2000);
		for (int32 Index = 1; Index < 3000; Index += 3)
		{
			EXPECT_EQ(&Array[Index], Addresses[Index]);
			EXPECT_EQ(Array[Index].Value, Index);
		}
	}
	// The destructor must skip the freed slots; destroying them again would push the counter below
	// zero.
	EXPECT_EQ(FCounted::NumAlive, 0);
}

TEST(VoxelChunkedSparseArray, SmallElementsStillThreadTheFreeList)
{
	TVoxelChunkedSparseArray<uint8> Array;
	for (int32 Index = 0; Index < 2000; Index++)
	{
		Array.Add(uint8(Index));
	}
	// Index 1500 does not fit in a uint8, so a free-list link squeezed into the element's own byte
	// would lose it.
	Array.RemoveAt(1500);
	Array.RemoveAt(10);
	EXPECT_EQ(Array.Add(1), 10);
	EXPECT_EQ(Array.Add(2), 1500);
	EXPECT_EQ(Array[10], 1);
	// The neighbour of a freed slot keeps its value, so the link did not spill over it.
	EXPECT_EQ(Array[11], 11);
}
