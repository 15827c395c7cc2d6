/*
 * Provides aligned allocation on top of malloc by keeping a 16-byte header directly in front of
 * each block it returns. Free, Realloc and GetAllocSize read that header, so they must be given
 * pointers that came from this allocator.
 */
#include "HAL/UnrealMemory.h"

#include "Templates/ContainerChecks.h"

#include <cstdlib>

namespace
{
	struct FBlockHeader
	{
		// The address malloc returned, which std::free needs; the aligned block starts somewhere
		// past it.
		void* RawBlock;
		SIZE_T Size;
	};
	static_assert(sizeof(FBlockHeader) == 16);

	SIZE_T ResolveAlignment(uint32 Alignment)
	{
		// A power of two shares no bit with the number below it: 16 & 15 is 0, but 24 & 23 is 16.
		// Zero asks for the default.
		UE_CORE_CHECKF(Alignment == 0 || (Alignment & (Alignment - 1)) == 0, "FMemory: alignment %u is not a power of two", Alignment);
		return Alignment < FMemory::DefaultAlignment ? FMemory::DefaultAlignment : SIZE_T(Alignment);
	}

	FBlockHeader* GetHeader(void* Block)
	{
		return reinterpret_cast<FBlockHeader*>(static_cast<uint8*>(Block) - sizeof(FBlockHeader));
	}
}

void* FMemory::Malloc(SIZE_T Count, uint32 Alignment)
{
	const SIZE_T FinalAlignment = ResolveAlignment(Alignment);
	const SIZE_T Overhead = FinalAlignment + sizeof(FBlockHeader);
	// Without this test the sum below could wrap around and allocate a tiny block for a huge
	// request.
	UE_CORE_CHECKF(Count <= SIZE_T(-1) - Overhead, "FMemory::Malloc: %zu bytes cannot be allocated", Count);

	void* RawBlock = std::malloc(Count + Overhead);
	UE_CORE_CHECKF(RawBlock != nullptr, "FMemory::Malloc: out of memory allocating %zu bytes", Count);

	const UPTRINT First = reinterpret_cast<UPTRINT>(RawBlock) + sizeof(FBlockHeader);
	// Rounds up to the alignment. For a raw block at 0x1010 and alignment 64, First is 0x1020, the
	// result 0x1040 and its header sits at 0x1030.
	const UPTRINT Aligned = (First + FinalAlignment - 1) & ~UPTRINT(FinalAlignment - 1);
	void* Result = reinterpret_cast<void*>(Aligned);
	FBlockHeader* Header = GetHeader(Result);
	Header->RawBlock = RawBlock;
	Header->Size = Count;
	return Result;
}

void* FMemory::MallocZeroed(SIZE_T Count, uint32 Alignment)
{
	void* Result = Malloc(Count, Alignment);
	Memzero(Result, Count);
	return Result;
}

void* FMemory::Realloc(void* Original, SIZE_T Count, uint32 Alignment)
{
	if (!Original)
	{
		return Malloc(Count, Alignment);
	}
	if (Count == 0)
	{
		Free(Original);
		return nullptr;
	}
	const SIZE_T OldSize = GetHeader(Original)->Size;
	const SIZE_T FinalAlignment = ResolveAlignment(Alignment);
	// From a recorded size of 100, requests of 50 to 100 stay in place; 49 or 101 moves to a new
	// block, as does a stricter alignment that the address does not meet.
	if ((reinterpret_cast<UPTRINT>(Original) & (FinalAlignment - 1)) == 0 && Count <= OldSize && Count * 2 >= OldSize)
	{
		// Shrinking a little keeps the block; the recorded size follows the request.
		GetHeader(Original)->Size = Count;
		return Original;
	}
	void* Result = Malloc(Count, Alignment);
	Memcpy(Result, Original, OldSize < Count ? OldSize : Count);
	Free(Original);
	return Result;
}

void FMemory::Free(void* Original)
{
	if (Original)
	{
		std::free(GetHeader(Original)->RawBlock);
	}
}

SIZE_T FMemory::GetAllocSize(void* Original)
{
	// This is the size asked for, without header and padding.
	return Original ? GetHeader(Original)->Size : 0;
}

void FMemory::Memswap(void* A, void* B, SIZE_T Count)
{
	uint8* PtrA = static_cast<uint8*>(A);
	uint8* PtrB = static_cast<uint8*>(B);
	for (SIZE_T Index = 0; Index < Count; ++Index)
	{
		const uint8 Temp = PtrA[Index];
		PtrA[Index] = PtrB[Index];
		PtrB[Index] = Temp;
	}
}
