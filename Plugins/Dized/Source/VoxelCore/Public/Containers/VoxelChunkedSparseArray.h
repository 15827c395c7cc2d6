/*
 * Stores elements in numbered slots, reusing freed ones and keeping addresses fixed. Emplace pops
 * the free list or extends NumAllocated, then marks the slot occupied and constructs the element;
 * RemoveAt clears the mark, destroys the element and pushes the slot. The occupancy bits are the
 * record of which slots hold a live element, and lookups, iteration and Empty depend on them.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "HAL/UnrealMemory.h"
#include "Math/NumericLimits.h"
#include "Math/UnrealMathUtility.h"
#include "Misc/AssertionMacros.h"
#include "Templates/UnrealTemplate.h"

#include <cstring>
#include <new>
#include <type_traits>

// Slots handed out by index in chunks of 1024 that never move, with a free list threaded
// through the free slots so removed slots are reused first. Each chunk starts with one
// occupancy bit per slot, which lets iteration skip 64 empty slots per word.
// Single-threaded.
template <typename T>
class TVoxelChunkedSparseArray
{
public:
	static constexpr int32 NumPerChunk = 1024;
	static constexpr int32 NumWordsPerChunk = NumPerChunk / 64;

	TVoxelChunkedSparseArray() = default;
	~TVoxelChunkedSparseArray()
	{
		Empty();
	}
	TVoxelChunkedSparseArray(const TVoxelChunkedSparseArray&) = delete;
	TVoxelChunkedSparseArray& operator=(const TVoxelChunkedSparseArray&) = delete;

	[[nodiscard]] FORCEINLINE int32 Num() const
	{
		return ArrayNum;
	}
	[[nodiscard]] FORCEINLINE int32 GetMaxIndex() const
	{
		// One past the highest slot handed out since the last Empty; removals do not lower it.
		// After three adds and two removals Num() is 1 and this is still 3.
		return NumAllocated;
	}
	[[nodiscard]] FORCEINLINE bool IsAllocated(const int32 Index) const
	{
		if (Index < 0 || Index >= NumAllocated)
		{
			return false;
		}
		const FChunk& Chunk = *Chunks[Index / NumPerChunk];
		const int32 Slot = Index % NumPerChunk;
		// Index 1100 is chunk 1, slot 76, so bit 12 of word 1.
		return (Chunk.Occupancy[Slot / 64] >> (Slot % 64)) & 1;
	}

	// Returns the slot index; removed slots are reused, most recently removed first.
	template <typename... ArgTypes>
	int32 Emplace(ArgTypes&&... Args)
	{
		int32 Index;
		if (FirstFree == -1)
		{
			checkf(NumAllocated < MAX_int32, TEXT("Chunked sparse array is full"));
			Index = NumAllocated;
			if (Index % NumPerChunk == 0)
			{
				FChunk* Chunk = static_cast<FChunk*>(FMemory::Malloc(sizeof(FChunk), alignof(FChunk) > 16 ? alignof(FChunk) : 0));
				// Malloc leaves the memory uninitialised. The bits must start at zero, while the
				// slots may hold garbage until they are used.
				std::memset(Chunk->Occupancy, 0, sizeof(Chunk->Occupancy));
				Chunks.Add(Chunk);
			}
			NumAllocated++;
		}
		else
		{
			Index = FirstFree;
			// The link must be read before the constructor overwrites it. After removing 3 and
			// then 7, FirstFree is 7 and slot 7 holds 3, so this returns 7 and leaves 3 next.
			std::memcpy(&FirstFree, GetSlot(Index), sizeof(int32));
		}

		FChunk& Chunk = *Chunks[Index / NumPerChunk];
		const int32 Slot = Index % NumPerChunk;
		Chunk.Occupancy[Slot / 64] |= uint64(1) << (Slot % 64);
		// The slot is already off the free list and marked here, so a constructor that adds to
		// this array gets a different slot.
		new (GetSlot(Index)) T(Forward<ArgTypes>(Args)...);
		ArrayNum++;
		return Index;
	}
	int32 Add(const T& Value)
	{
		return Emplace(Value);
	}
	int32 Add(T&& Value)
	{
		return Emplace(MoveTemp(Value));
	}

	void RemoveAt(const int32 Index)
	{
		checkf(IsAllocated(Index), TEXT("Chunked sparse array: slot %d is not in use"), Index);
		FChunk& Chunk = *Chunks[Index / NumPerChunk];
		const int32 Slot = Index % NumPerChunk;
		Chunk.Occupancy[Slot / 64] &= ~(uint64(1) << (Slot % 64));
		reinterpret_cast<T*>(GetSlot(Index))->~T();
		// The link overwrites the element's first bytes, so it is written after the destructor.
		// The slot joins the free list last, so an Emplace made by the destructor cannot take it.
		std::memcpy(GetSlot(Index), &FirstFree, sizeof(int32));
		FirstFree = Index;
		ArrayNum--;
	}

	[[nodiscard]] FORCEINLINE T& operator[](const int32 Index)
	{
		// Catches a free slot but not a reused one: an old index then reaches the newer element.
		checkf(IsAllocated(Index), TEXT("Chunked sparse array: slot %d is not in use"), Index);
		return *reinterpret_cast<T*>(GetSlot(Index));
	}
	[[nodiscard]] FORCEINLINE const T& operator[](const int32 Index) const
	{
		checkf(IsAllocated(Index), TEXT("Chunked sparse array: slot %d is not in use"), Index);
		return *reinterpret_cast<const T*>(GetSlot(Index));
	}

	// Destroys every element in use and frees the chunks.
	void Empty()
	{
		// Destroys by occupancy bit, since free slots hold links and not elements. This must
		// precede freeing the chunks, which contain the bits.
		ForEachIndex([&](const int32 Index)
		{
			reinterpret_cast<T*>(GetSlot(Index))->~T();
		});
		for (FChunk* Chunk : Chunks)
		{
			FMemory::Free(Chunk);
		}
		Chunks.Empty();
		ArrayNum = 0;
		NumAllocated = 0;
		// The free list ran through the freed chunks, so it is dropped and indices start again at
		// 0.
		FirstFree = -1;
	}

	// Calls Lambda(Index) for every slot in use, in index order.
	template <typename LambdaType>
	void ForEachIndex(LambdaType&& Lambda) const
	{
		for (int32 ChunkIndex = 0; ChunkIndex < Chunks.Num(); ChunkIndex++)
		{
			const FChunk& Chunk = *Chunks[ChunkIndex];
			for (int32 WordIndex = 0; WordIndex < NumWordsPerChunk; WordIndex++)
			{
				// A copy of the word, so Lambda may remove the slot it is given. Another slot of
				// the same word that it removes would still be visited.
				uint64 Word = Chunk.Occupancy[WordIndex];
				while (Word)
				{
					const int32 Bit = int32(FMath::CountTrailingZeros64(Word));
					// Clears the lowest set bit: binary 10100 yields bit 2, becomes 10000, then
					// yields bit 4.
					Word &= Word - 1;
					Lambda(ChunkIndex * NumPerChunk + WordIndex * 64 + Bit);
				}
			}
		}
	}
	template <typename LambdaType>
	void ForEach(LambdaType&& Lambda)
	{
		ForEachIndex([&](const int32 Index)
		{
			Lambda(*reinterpret_cast<T*>(GetSlot(Index)));
		});
	}
	template <typename LambdaType>
	void ForEach(LambdaType&& Lambda) const
	{
		ForEachIndex([&](const int32 Index)
		{
			Lambda(*reinterpret_cast<const T*>(GetSlot(Index)));
		});
	}

	// Iterates the slots in use in index order; GetIndex() gives the slot of the element.
	template <typename ElementType, typename ArrayType>
	class TIterator
	{
	public:
		TIterator(ArrayType& InArray, const int32 InIndex)
			: Array(InArray)
			, Index(InIndex)
		{
			// Moves to the first slot in use, so begin() is valid even when slot 0 is free, and
			// equals end() when none is in use.
			SkipFree();
		}
		[[nodiscard]] FORCEINLINE ElementType& operator*() const
		{
			return *reinterpret_cast<ElementType*>(Array.GetSlot(Index));
		}
		[[nodiscard]] FORCEINLINE ElementType* operator->() const
		{
			return &**this;
		}
		[[nodiscard]] FORCEINLINE int32 GetIndex() const
		{
			return Index;
		}
		FORCEINLINE TIterator& operator++()
		{
			Index++;
			SkipFree();
			return *this;
		}
		[[nodiscard]] FORCEINLINE bool operator==(const TIterator& Other) const
		{
			return Index == Other.Index;
		}

	private:
		ArrayType& Array;
		int32 Index;

		void SkipFree()
		{
			while (Index < Array.NumAllocated)
			{
				const int32 Slot = Index % NumPerChunk;
				// The shift drops slots before Index. From 70 with 75 the next in use, word 1 is
				// shifted by 6 and has 5 trailing zeros, giving 75.
				const uint64 Word = Array.Chunks[Index / NumPerChunk]->Occupancy[Slot / 64] >> (Slot % 64);
				if (Word)
				{
					Index += int32(FMath::CountTrailingZeros64(Word));
					return;
				}
				// Jumps to the start of the next word: 70 goes to 128, and 1020 goes to 1024, the
				// next chunk.
				Index += 64 - Slot % 64;
			}
			// The jump can overshoot. With 100 slots allocated, 128 is brought back to 100 so that
			// it compares equal to end().
			Index = Array.NumAllocated;
		}
	};

	[[nodiscard]] TIterator<T, TVoxelChunkedSparseArray> begin()
	{
		return TIterator<T, TVoxelChunkedSparseArray>(*this, 0);
	}
	[[nodiscard]] TIterator<T, TVoxelChunkedSparseArray> end()
	{
		return TIterator<T, TVoxelChunkedSparseArray>(*this, NumAllocated);
	}
	[[nodiscard]] TIterator<const T, const TVoxelChunkedSparseArray> begin() const
	{
		return TIterator<const T, const TVoxelChunkedSparseArray>(*this, 0);
	}
	[[nodiscard]] TIterator<const T, const TVoxelChunkedSparseArray> end() const
	{
		return TIterator<const T, const TVoxelChunkedSparseArray>(*this, NumAllocated);
	}

private:
	// A free slot holds the index of the next free slot in its first 4 bytes.
	static constexpr SIZE_T SlotSize = sizeof(T) > sizeof(int32) ? sizeof(T) : sizeof(int32);
	// Size and alignment are at least those of int32 so the link fits: a one-byte T still takes a
	// four-byte slot.
	static constexpr SIZE_T SlotAlignment = alignof(T) > alignof(int32) ? alignof(T) : alignof(int32);

	struct alignas(SlotAlignment) FSlot
	{
		uint8 Bytes[SlotSize];
	};
	struct FChunk
	{
		uint64 Occupancy[NumWordsPerChunk];
		FSlot Slots[NumPerChunk];
	};

	int32 ArrayNum = 0;
	int32 NumAllocated = 0;
	// -1 means no free slot, and also ends the chain stored in the slots.
	int32 FirstFree = -1;
	TArray<FChunk*, TInlineAllocator<1>> Chunks;

	[[nodiscard]] FORCEINLINE void* GetSlot(const int32 Index) const
	{
		// Does not check occupancy, because Emplace and RemoveAt also use it on free slots. The
		// index must be below NumAllocated.
		return Chunks[Index / NumPerChunk]->Slots[Index % NumPerChunk].Bytes;
	}
};
