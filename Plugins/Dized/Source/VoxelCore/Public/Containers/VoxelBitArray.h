#pragma once

#include "CoreTypes.h"
#include "Misc/AssertionMacros.h"

// Bits in 64-bit words: bit i is bit (i mod 64) of word i / 64. Bits of the last word at
// or above Num() are always zero, so whole words can be counted or compared as they are.
class FVoxelBitArray
{
public:
	FVoxelBitArray() = default;
	FVoxelBitArray(const FVoxelBitArray& Other);
	FVoxelBitArray(FVoxelBitArray&& Other);
	FVoxelBitArray& operator=(const FVoxelBitArray& Other);
	FVoxelBitArray& operator=(FVoxelBitArray&& Other);
	~FVoxelBitArray();

	[[nodiscard]] FORCEINLINE int32 Num() const
	{
		return NumBits;
	}
	[[nodiscard]] FORCEINLINE int32 Max() const
	{
		return MaxBits;
	}
	[[nodiscard]] FORCEINLINE int32 NumWords() const
	{
		return (NumBits + 63) / 64;
	}
	[[nodiscard]] FORCEINLINE uint64* GetWordData()
	{
		return Words;
	}
	[[nodiscard]] FORCEINLINE const uint64* GetWordData() const
	{
		return Words;
	}
	[[nodiscard]] FORCEINLINE bool IsValidIndex(const int32 Index) const
	{
		return Index >= 0 && Index < NumBits;
	}

	// Appends a bit and returns its index.
	int32 Add(bool bValue);

	[[nodiscard]] FORCEINLINE bool operator[](const int32 Index) const
	{
		checkf(IsValidIndex(Index), TEXT("Bit index out of bounds: %d into an array of %d"), Index, NumBits);
		return (Words[Index / 64] >> (Index % 64)) & 1;
	}
	[[nodiscard]] FORCEINLINE bool Get(const int32 Index) const
	{
		return (*this)[Index];
	}
	FORCEINLINE void Set(const int32 Index, const bool bValue)
	{
		checkf(IsValidIndex(Index), TEXT("Bit index out of bounds: %d into an array of %d"), Index, NumBits);
		const uint64 Mask = uint64(1) << (Index % 64);
		if (bValue)
		{
			Words[Index / 64] |= Mask;
		}
		else
		{
			Words[Index / 64] &= ~Mask;
		}
	}
	FORCEINLINE void SetBit(const int32 Index)
	{
		Set(Index, true);
	}
	FORCEINLINE void ClearBit(const int32 Index)
	{
		Set(Index, false);
	}

	// Sets the capacity to NewMaxBits. A capacity below Num() drops the bits past it.
	void ResizeTo(int32 NewMaxBits);

	// Drops every bit; keeps the words.
	void Reset();
	// Drops every bit and frees the words.
	void Empty();

private:
	uint64* Words = nullptr;
	int32 NumBits = 0;
	int32 MaxBits = 0;

	void ClearBitsFrom(int32 Index);
};
