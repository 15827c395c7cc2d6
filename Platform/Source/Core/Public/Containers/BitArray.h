/*
 * Stores flags packed into 32-bit words and finds, counts and walks them by whole words where it
 * can. TBitArray holds the words and a bit count; indexing a non-const array yields an
 * FBitReference that writes through to one word, and TConstSetBitIterator reads the words
 * directly. Init, SetNum and RemoveAt end by zeroing the unused high bits of the last word;
 * equality, Find and the iterator give right answers only while those bits stay zero.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "Templates/ContainerChecks.h"

#include <bit>

using FDefaultBitArrayAllocator = FDefaultAllocator;

// A reference to one bit, so that Bits[Index] = true works.
class FBitReference
{
public:
	FBitReference(uint32& InData, uint32 InMask)
		: Data(InData)
		, Mask(InMask)
	{
	}

	operator bool() const
	{
		return (Data & Mask) != 0;
	}
	FBitReference& operator=(bool bValue)
	{
		Data = bValue ? (Data | Mask) : (Data & ~Mask);
		return *this;
	}
	// Assigns the bit's value instead of rebinding the reference, so Bits[A] = Bits[B] copies one
	// bit.
	FBitReference& operator=(const FBitReference& Other)
	{
		return *this = static_cast<bool>(Other);
	}
	FBitReference& operator|=(bool bValue)
	{
		return *this = static_cast<bool>(*this) || bValue;
	}
	FBitReference& operator&=(bool bValue)
	{
		return *this = static_cast<bool>(*this) && bValue;
	}

private:
	// Refers into the array's word storage, so it must not be kept across a call that can
	// reallocate the words.
	uint32& Data;
	uint32 Mask;
};

// A packed array of bits in 32-bit words, bit 0 of word 0 first. Bits past Num()
// in the last word are kept zero, so whole words can be compared and counted.
template <typename Allocator = FDefaultBitArrayAllocator>
class TBitArray
{
public:
	static constexpr int32 NumBitsPerWord = 32;

	TBitArray() = default;

	explicit TBitArray(bool bValue, int32 InNumBits)
	{
		Init(bValue, InNumBits);
	}

	void Init(bool bValue, int32 InNumBits)
	{
		UE_CORE_CHECKF(InNumBits >= 0, "TBitArray: invalid bit count %d", InNumBits);
		NumBits = InNumBits;
		Words.Reset();
		Words.SetNumUninitialized(NumWords(InNumBits));
		FMemory::Memset(Words.GetData(), bValue ? 0xFF : 0, SIZE_T(Words.Num()) * sizeof(uint32));
		// The fill wrote whole words: with true and 5 bits the word is 0xFFFFFFFF before this call
		// and 0x1F after it.
		ClearPaddingBits();
	}

	// Same as Init(Value, Num) but keeps the allocation.
	void SetNum(int32 InNumBits, bool bValue)
	{
		// Bits already present keep their values and bValue fills only the added ones: growing
		// from 3 to 40 bits writes bits 3 to 39.
		UE_CORE_CHECKF(InNumBits >= 0, "TBitArray: invalid bit count %d", InNumBits);
		const int32 OldNum = NumBits;
		Words.SetNumZeroed(NumWords(InNumBits), EAllowShrinking::No);
		// Must be raised before SetRange, which checks its range against NumBits.
		NumBits = InNumBits;
		if (InNumBits > OldNum)
		{
			SetRange(OldNum, InNumBits - OldNum, bValue);
		}
		ClearPaddingBits();
	}

	void Empty(int32 ExpectedNumBits = 0)
	{
		Words.Empty(NumWords(ExpectedNumBits));
		NumBits = 0;
	}

	void Reset()
	{
		Words.Reset();
		NumBits = 0;
	}

	void Reserve(int32 Number)
	{
		Words.Reserve(NumWords(Number));
	}

	int32 Add(bool bValue)
	{
		const int32 Index = NumBits;
		// True only when the held words are full: at 32 bits, NumWords(33) is 2 while one word is
		// held.
		if (NumWords(NumBits + 1) > Words.Num())
		{
			Words.Add(0);
		}
		// Counted first because operator[] rejects an index that is not below NumBits.
		++NumBits;
		(*this)[Index] = bValue;
		return Index;
	}

	int32 Add(bool bValue, int32 NumToAdd)
	{
		UE_CORE_CHECKF(NumToAdd >= 0, "TBitArray: invalid bit count %d", NumToAdd);
		const int32 Index = NumBits;
		SetNum(NumBits + NumToAdd, bValue);
		return Index;
	}

	// Keeps the order of the remaining bits by moving later ones down one at a time. RemoveAt(2,
	// 3) on 10 bits copies bits 5 to 9 onto 2 to 6 and leaves 7 bits.
	void RemoveAt(int32 BaseIndex, int32 NumToRemove = 1)
	{
		UE_CORE_CHECKF(BaseIndex >= 0 && NumToRemove >= 0 && BaseIndex <= NumBits && NumToRemove <= NumBits - BaseIndex,
			"TBitArray: removing %d bits at %d from %d bits", NumToRemove, BaseIndex, NumBits);
		for (int32 Index = BaseIndex; Index + NumToRemove < NumBits; ++Index)
		{
			(*this)[Index] = static_cast<bool>((*this)[Index + NumToRemove]);
		}
		NumBits -= NumToRemove;
		Words.SetNum(NumWords(NumBits), EAllowShrinking::No);
		ClearPaddingBits();
	}

	void SetRange(int32 Index, int32 NumToSet, bool bValue)
	{
		// Comparing NumToSet with NumBits - Index avoids forming Index + NumToSet, which could
		// overflow, before the range is known to be good.
		UE_CORE_CHECKF(Index >= 0 && NumToSet >= 0 && Index <= NumBits && NumToSet <= NumBits - Index,
			"TBitArray: setting %d bits at %d of %d bits", NumToSet, Index, NumBits);
		for (int32 Bit = Index; Bit < Index + NumToSet; ++Bit)
		{
			const uint32 Mask = 1u << (Bit % NumBitsPerWord);
			uint32& Word = Words.GetData()[Bit / NumBitsPerWord];
			Word = bValue ? (Word | Mask) : (Word & ~Mask);
		}
	}

	[[nodiscard]] int32 Num() const
	{
		return NumBits;
	}
	[[nodiscard]] bool IsEmpty() const
	{
		return NumBits == 0;
	}
	[[nodiscard]] bool IsValidIndex(int32 Index) const
	{
		return Index >= 0 && Index < NumBits;
	}
	// Code that writes through this pointer must leave the bits past Num() zero.
	[[nodiscard]] uint32* GetData()
	{
		return Words.GetData();
	}
	[[nodiscard]] const uint32* GetData() const
	{
		return Words.GetData();
	}
	[[nodiscard]] int32 GetNumWords() const
	{
		return Words.Num();
	}
	[[nodiscard]] SIZE_T GetAllocatedSize() const
	{
		return Words.GetAllocatedSize();
	}

	FBitReference operator[](int32 Index)
	{
		RangeCheck(Index);
		return FBitReference(Words.GetData()[Index / NumBitsPerWord], 1u << (Index % NumBitsPerWord));
	}
	bool operator[](int32 Index) const
	{
		RangeCheck(Index);
		return (Words.GetData()[Index / NumBitsPerWord] >> (Index % NumBitsPerWord)) & 1u;
	}

	// Bits set in [FromIndex, ToIndex); ToIndex INDEX_NONE means the end.
	[[nodiscard]] int32 CountSetBits(int32 FromIndex = 0, int32 ToIndex = INDEX_NONE) const
	{
		if (ToIndex == INDEX_NONE)
		{
			ToIndex = NumBits;
		}
		UE_CORE_CHECKF(FromIndex >= 0 && FromIndex <= ToIndex && ToIndex <= NumBits, "TBitArray: counting [%d, %d) of %d bits", FromIndex, ToIndex, NumBits);
		int32 Count = 0;
		int32 Index = FromIndex;
		// Takes single bits up to a word boundary, then whole words, then the rest. For [30, 70)
		// that is bits 30 and 31, word 1 by popcount, and bits 64 to 69.
		for (; Index < ToIndex && Index % NumBitsPerWord != 0; ++Index)
		{
			Count += (*this)[Index] ? 1 : 0;
		}
		for (; Index + NumBitsPerWord <= ToIndex; Index += NumBitsPerWord)
		{
			Count += std::popcount(Words.GetData()[Index / NumBitsPerWord]);
		}
		for (; Index < ToIndex; ++Index)
		{
			Count += (*this)[Index] ? 1 : 0;
		}
		return Count;
	}

	[[nodiscard]] int32 Find(bool bValue) const
	{
		// A word equal to Skip holds no bit of the wanted value.
		const uint32 Skip = bValue ? 0u : ~0u;
		for (int32 WordIndex = 0; WordIndex < Words.Num(); ++WordIndex)
		{
			const uint32 Word = Words.GetData()[WordIndex];
			if (Word != Skip)
			{
				const int32 Index = WordIndex * NumBitsPerWord + std::countr_zero(bValue ? Word : ~Word);
				// A search for false can land in the zero padding: with 5 bits, all set, the first
				// clear bit is at 5, which is not below NumBits.
				return Index < NumBits ? Index : INDEX_NONE;
			}
		}
		return INDEX_NONE;
	}

	[[nodiscard]] int32 FindLast(bool bValue) const
	{
		for (int32 Index = NumBits - 1; Index >= 0; --Index)
		{
			if ((*this)[Index] == bValue)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	[[nodiscard]] bool Contains(bool bValue) const
	{
		return Find(bValue) != INDEX_NONE;
	}

	// Sets the first clear bit and returns its index, or INDEX_NONE if all are set.
	int32 FindAndSetFirstZeroBit()
	{
		const int32 Index = Find(false);
		if (Index != INDEX_NONE)
		{
			(*this)[Index] = true;
		}
		return Index;
	}

	[[nodiscard]] bool operator==(const TBitArray& Other) const
	{
		// Equal bit counts imply equal word counts, so the comparison stays inside both buffers.
		return NumBits == Other.NumBits && FMemory::Memcmp(Words.GetData(), Other.Words.GetData(), SIZE_T(Words.Num()) * sizeof(uint32)) == 0;
	}

private:
	// Rounds up: 0 bits need 0 words, 32 need 1 and 33 need 2.
	static int32 NumWords(int32 InNumBits)
	{
		return (InNumBits + NumBitsPerWord - 1) / NumBitsPerWord;
	}

	void RangeCheck(int32 Index) const
	{
		UE_CORE_CHECKF(Index >= 0 && Index < NumBits, "Bit index out of bounds: %d into a bit array of size %d", Index, NumBits);
	}

	void ClearPaddingBits()
	{
		// A remainder of 0 means a full last word or no words, so there is nothing to clear. For
		// 37 bits it is 5 and the mask is 0x1F.
		const int32 UsedBitsInLastWord = NumBits % NumBitsPerWord;
		if (UsedBitsInLastWord != 0)
		{
			Words.GetData()[Words.Num() - 1] &= (1u << UsedBitsInLastWord) - 1;
		}
	}

	TArray<uint32, Allocator> Words;
	int32 NumBits = 0;
};

// Visits the indices of the set bits in increasing order.
template <typename Allocator = FDefaultBitArrayAllocator>
class TConstSetBitIterator
{
public:
	// Starts one before StartIndex because Advance steps first, so a set bit at StartIndex is
	// visited. The array is held by reference and must outlive the iterator.
	explicit TConstSetBitIterator(const TBitArray<Allocator>& InArray, int32 StartIndex = 0)
		: Array(InArray)
		, Index(StartIndex - 1)
	{
		Advance();
	}

	TConstSetBitIterator& operator++()
	{
		Advance();
		return *this;
	}
	[[nodiscard]] explicit operator bool() const
	{
		return Index < Array.Num();
	}
	[[nodiscard]] int32 GetIndex() const
	{
		return Index;
	}

private:
	void Advance()
	{
		++Index;
		while (Index < Array.Num())
		{
			// The shift drops the bits below Index, so the trailing zeros give the distance to the
			// next set bit. With bits 0, 4 and 7 set and Index 3, one zero leads to 4.
			const uint32 Word = Array.GetData()[Index / 32] >> (Index % 32);
			if (Word != 0)
			{
				Index += std::countr_zero(Word);
				return;
			}
			Index = (Index / 32 + 1) * 32;
		}
		// Skipping by words can overshoot, to 64 for an array of 40 bits, so the end position is
		// brought back to Num().
		Index = Array.Num();
	}

	const TBitArray<Allocator>& Array;
	int32 Index;
};
