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
}

void* FVoxelBufferStorage::Allocate(const int64 ByteSize)
{
	check(ByteSize >= 0);
	void* Memory = FMemory::Malloc(SIZE_T(sizeof(FHeader) + ByteSize));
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
	if (Header.RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
	{
		Header.Marker = 0;
		Header.~FHeader();
		FMemory::Free(&Header);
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
