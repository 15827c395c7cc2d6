#include "Buffers/VoxelBufferStorage.h"
#include "HAL/UnrealMemory.h"

#include <atomic>

namespace
{
	constexpr uint32 LiveMarker = 0xdeadbeef;

	struct FHeader
	{
		uint32 Marker;
		std::atomic<uint32> RefCount;
		uint64 ByteSize;
	};
	static_assert(sizeof(FHeader) == 16);

	FHeader& GetHeader(const void* Data)
	{
		FHeader& Header = *reinterpret_cast<FHeader*>(static_cast<uint8*>(const_cast<void*>(Data)) - sizeof(FHeader));
		// A dead marker means a reference was released twice or the pointer is not ours.
		check(Header.Marker == LiveMarker);
		return Header;
	}

	// Every graph function call makes and drops one-element buffers: blocks of up to SmallBytes
	// element bytes (one element of any width) all get room for SmallBytes, and a thread keeps a few
	// of those it freed for its next ones, so that such a call reaches no allocator. A block may be
	// freed on another thread than the one that made it; it then serves that thread.
	constexpr int64 SmallBytes = 64;
	constexpr int32 MaxFreeSmallBlocks = 16;

	// Trivially destructible, so that it may still be used (as a pass-through) once the thread's
	// destructors have run: buffers held by statics are released after them.
	struct FFreeSmallBlocks
	{
		void* Blocks[MaxFreeSmallBlocks];
		int32 Num;
		bool bRegistered;
		bool bClosed;
	};
	thread_local FFreeSmallBlocks GFreeSmallBlocks;

	// Gives the thread's kept blocks back when the thread ends, and keeps none after that.
	struct FFreeSmallBlocksCloser
	{
		~FFreeSmallBlocksCloser()
		{
			FFreeSmallBlocks& Free = GFreeSmallBlocks;
			Free.bClosed = true;
			for (int32 Index = 0; Index < Free.Num; Index++)
			{
				FMemory::Free(Free.Blocks[Index]);
			}
			Free.Num = 0;
		}
	};
	thread_local FFreeSmallBlocksCloser GFreeSmallBlocksCloser;

	void* AllocateBlock(const int64 ByteSize)
	{
		if (ByteSize <= SmallBytes)
		{
			FFreeSmallBlocks& Free = GFreeSmallBlocks;
			if (Free.Num > 0)
			{
				return Free.Blocks[--Free.Num];
			}
			return FMemory::Malloc(SIZE_T(sizeof(FHeader) + SmallBytes));
		}
		return FMemory::Malloc(SIZE_T(sizeof(FHeader) + ByteSize));
	}

	void FreeBlock(void* Memory, const int64 ByteSize)
	{
		FFreeSmallBlocks& Free = GFreeSmallBlocks;
		if (ByteSize <= SmallBytes && !Free.bClosed && Free.Num < MaxFreeSmallBlocks)
		{
			if (!Free.bRegistered)
			{
				// Constructs the thread's closer, whose destructor then runs at the thread's end.
				(void)&GFreeSmallBlocksCloser;
				Free.bRegistered = true;
			}
			Free.Blocks[Free.Num++] = Memory;
			return;
		}
		FMemory::Free(Memory);
	}
}

void* FVoxelBufferStorage::Allocate(const int64 ByteSize)
{
	check(ByteSize >= 0);
	void* Memory = AllocateBlock(ByteSize);
	FHeader* Header = new (Memory) FHeader;
	Header->Marker = LiveMarker;
	Header->RefCount.store(1, std::memory_order_relaxed);
	Header->ByteSize = uint64(ByteSize);
	return static_cast<uint8*>(Memory) + sizeof(FHeader);
}

void FVoxelBufferStorage::AddRef(void* Data)
{
	if (Data)
	{
		GetHeader(Data).RefCount.fetch_add(1, std::memory_order_relaxed);
	}
}

void FVoxelBufferStorage::Release(void* Data)
{
	if (!Data)
	{
		return;
	}
	FHeader& Header = GetHeader(Data);
	// A sole holder cannot race anyone (adding a reference takes holding one), so it skips the
	// atomic subtraction; the acquire load still orders the other holders' last writes before the free.
	if (Header.RefCount.load(std::memory_order_acquire) == 1 || Header.RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
	{
		const int64 ByteSize = int64(Header.ByteSize);
		Header.Marker = 0;
		Header.~FHeader();
		FreeBlock(&Header, ByteSize);
	}
}

int64 FVoxelBufferStorage::GetByteSize(const void* Data)
{
	return Data ? int64(GetHeader(Data).ByteSize) : 0;
}

int32 FVoxelBufferStorage::GetRefCount(const void* Data)
{
	return Data ? int32(GetHeader(Data).RefCount.load(std::memory_order_relaxed)) : 0;
}
