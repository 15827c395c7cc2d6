#include "Buffers/VoxelBufferStorage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

// A block freed with room for one element of any width serves the thread's next such block: graph
// calls make and drop one-element buffers all the time, and reach no allocator then.
TEST(VoxelBufferStorage, SmallBlocksAreReusedAsFreshBlocks)
{
	void* First = FVoxelBufferStorage::Allocate(4);
	std::memset(First, 0xAB, 4);
	FVoxelBufferStorage::Release(First);

	void* Second = FVoxelBufferStorage::Allocate(64);
	EXPECT_EQ(Second, First);
	EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Second), 1);
	EXPECT_EQ(FVoxelBufferStorage::GetByteSize(Second), 64);
	std::memset(Second, 0xCD, 64);
	FVoxelBufferStorage::Release(Second);

	// Larger blocks go back to the allocator and keep their own size.
	void* Large = FVoxelBufferStorage::Allocate(65);
	EXPECT_EQ(FVoxelBufferStorage::GetByteSize(Large), 65);
	FVoxelBufferStorage::Release(Large);

	void* Empty = FVoxelBufferStorage::Allocate(0);
	EXPECT_EQ(FVoxelBufferStorage::GetByteSize(Empty), 0);
	FVoxelBufferStorage::Release(Empty);
}

// However many small blocks are freed and made again, no live block is handed out twice.
TEST(VoxelBufferStorage, LiveSmallBlocksAreDistinct)
{
	for (int32 Round = 0; Round < 3; Round++)
	{
		std::vector<void*> Blocks;
		std::set<void*> Distinct;
		for (int32 Index = 0; Index < 40; Index++)
		{
			void* Block = FVoxelBufferStorage::Allocate(Index % 9 * 8);
			std::memset(Block, Index, size_t(Index % 9 * 8));
			Blocks.push_back(Block);
			Distinct.insert(Block);
		}
		EXPECT_EQ(Distinct.size(), Blocks.size());
		for (void* Block : Blocks)
		{
			FVoxelBufferStorage::Release(Block);
		}
	}
}

// A block made on one thread may be dropped on another, which then reuses it; a thread that ends
// gives back what it kept.
TEST(VoxelBufferStorage, SmallBlocksMoveBetweenThreads)
{
	void* Made = FVoxelBufferStorage::Allocate(8);
	FVoxelBufferStorage::AddRef(Made);
	FVoxelBufferStorage::Release(Made);
	std::thread([Made]
	{
		FVoxelBufferStorage::Release(Made);
		void* Again = FVoxelBufferStorage::Allocate(16);
		EXPECT_EQ(Again, Made);
		EXPECT_EQ(FVoxelBufferStorage::GetByteSize(Again), 16);
		FVoxelBufferStorage::Release(Again);
		for (int32 Index = 0; Index < 20; Index++)
		{
			FVoxelBufferStorage::Release(FVoxelBufferStorage::Allocate(1));
		}
	}).join();

	void* Local = FVoxelBufferStorage::Allocate(8);
	EXPECT_EQ(FVoxelBufferStorage::GetRefCount(Local), 1);
	FVoxelBufferStorage::Release(Local);
}
