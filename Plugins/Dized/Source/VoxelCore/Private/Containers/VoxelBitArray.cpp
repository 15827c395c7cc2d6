/*
 * Stores bits in a heap array of 64-bit words that grows as bits are appended. Capacity is counted
 * in bits, so resizing within the same word count leaves the memory alone. Words gained by growth
 * are not zeroed: Add clears a word when it reaches the word's first bit, which is also why Reset
 * can drop the bits by setting the count alone.
 */
#include "Containers/VoxelBitArray.h"

#include "HAL/UnrealMemory.h"
#include "Math/NumericLimits.h"

FVoxelBitArray::FVoxelBitArray(const FVoxelBitArray& Other)
{
	*this = Other;
}

FVoxelBitArray::FVoxelBitArray(FVoxelBitArray&& Other)
	: Words(Other.Words)
	, NumBits(Other.NumBits)
	, MaxBits(Other.MaxBits)
{
	Other.Words = nullptr;
	Other.NumBits = 0;
	Other.MaxBits = 0;
}

FVoxelBitArray& FVoxelBitArray::operator=(const FVoxelBitArray& Other)
{
	if (this != &Other)
	{
		// With no bits held, ResizeTo has nothing to truncate, and the old content is about to be
		// overwritten anyway.
		NumBits = 0;
		ResizeTo(Other.NumBits);
		NumBits = Other.NumBits;
		FMemory::Memcpy(Words, Other.Words, SIZE_T(NumWords()) * sizeof(uint64));
	}
	return *this;
}

FVoxelBitArray& FVoxelBitArray::operator=(FVoxelBitArray&& Other)
{
	if (this != &Other)
	{
		FMemory::Free(Words);
		Words = Other.Words;
		NumBits = Other.NumBits;
		MaxBits = Other.MaxBits;
		Other.Words = nullptr;
		Other.NumBits = 0;
		Other.MaxBits = 0;
	}
	return *this;
}

FVoxelBitArray::~FVoxelBitArray()
{
	FMemory::Free(Words);
}

int32 FVoxelBitArray::Add(const bool bValue)
{
	const int32 Index = NumBits;
	checkf(Index < MAX_int32, TEXT("Bit array is full"));
	// The capacity is in bits and need not end on a word, so it is checked on every append.
	if (MaxBits < Index + 1)
	{
		// Doubling keeps appends amortised constant; growing by one word per 64 bits
		// would copy the whole array every 64 appends.
		const int64 Doubled = int64(MaxBits) * 2;
		ResizeTo(int32(Doubled > Index + 1 ? (Doubled < MAX_int32 ? Doubled : MAX_int32) : Index + 1));
	}
	if (Index % 64 == 0)
	{
		Words[Index / 64] = 0;
	}
	NumBits = Index + 1;
	if (bValue)
	{
		Words[Index / 64] |= uint64(1) << (Index % 64);
	}
	return Index;
}

void FVoxelBitArray::ResizeTo(int32 NewMaxBits)
{
	if (!ensureMsgf(NewMaxBits >= 0, TEXT("FVoxelBitArray::ResizeTo: negative capacity %d"), NewMaxBits))
	{
		NewMaxBits = 0;
	}
	if (NewMaxBits == MaxBits)
	{
		return;
	}

	// Rounds up to whole words: capacities 65 to 128 all give two, so moving between them
	// reallocates nothing.
	const int32 NewNumWords = int32((int64(NewMaxBits) + 63) / 64);
	if (NewNumWords == 0)
	{
		FMemory::Free(Words);
		Words = nullptr;
	}
	else if (NewNumWords != (int64(MaxBits) + 63) / 64)
	{
		Words = static_cast<uint64*>(FMemory::Realloc(Words, SIZE_T(NewNumWords) * sizeof(uint64)));
	}
	MaxBits = NewMaxBits;

	if (NumBits > NewMaxBits)
	{
		NumBits = NewMaxBits;
		ClearBitsFrom(NumBits);
	}
}

void FVoxelBitArray::Reset()
{
	NumBits = 0;
}

void FVoxelBitArray::Empty()
{
	FMemory::Free(Words);
	Words = nullptr;
	NumBits = 0;
	MaxBits = 0;
}

// Keeps the low Index % 64 bits of the word: for 70 the mask is (1 << 6) - 1 = 63, so bits 64 to
// 69 survive in word 1. On a word boundary there is no partial word to mask, and after a resize to
// 0 Words is null.
void FVoxelBitArray::ClearBitsFrom(const int32 Index)
{
	if (Index % 64 != 0)
	{
		Words[Index / 64] &= (uint64(1) << (Index % 64)) - 1;
	}
}
