/*
 * Keeps elements in separately allocated chunks and finds one by dividing its index by the chunk
 * capacity. Every add goes through Emplace, which opens a chunk when the last is full. Destruction
 * goes through Reset, which the destructor, Empty and move assignment share. Moving an array hands
 * over the chunk pointers, so element addresses survive the move.
 */
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ContainerAllocationPolicies.h"
#include "HAL/UnrealMemory.h"
#include "Misc/AssertionMacros.h"
#include "Templates/UnrealTemplate.h"

#include <new>
#include <type_traits>

// An append-only array in fixed-size chunks: growing never moves an element, so the
// address Add returns stays valid until Reset or destruction. Single-threaded.
template <typename T, int32 ChunkBytes = 16384>
class TVoxelChunkedArray
{
public:
	// Rounds down: a 24-byte T gives 16384 / 24 = 682 elements and leaves 16 bytes of the chunk
	// unused.
	static constexpr int32 NumPerChunk = ChunkBytes / int32(sizeof(T));
	static_assert(NumPerChunk >= 1, "A chunk must hold at least one element");

	TVoxelChunkedArray() = default;
	~TVoxelChunkedArray()
	{
		Reset();
	}
	TVoxelChunkedArray(const TVoxelChunkedArray&) = delete;
	TVoxelChunkedArray& operator=(const TVoxelChunkedArray&) = delete;
	TVoxelChunkedArray(TVoxelChunkedArray&& Other)
		: ArrayNum(Other.ArrayNum)
		, NumChunksInUse(Other.NumChunksInUse)
		, Chunks(MoveTemp(Other.Chunks))
	{
		// The counts must be cleared along with the chunks, or the source's Reset would index
		// chunks it no longer owns.
		Other.ArrayNum = 0;
		Other.NumChunksInUse = 0;
		Other.Chunks.Empty();
	}
	TVoxelChunkedArray& operator=(TVoxelChunkedArray&& Other)
	{
		// Without this test, self-assignment would destroy the elements in Reset before taking
		// them over.
		if (this != &Other)
		{
			Reset();
			ArrayNum = Other.ArrayNum;
			NumChunksInUse = Other.NumChunksInUse;
			Chunks = MoveTemp(Other.Chunks);
			Other.ArrayNum = 0;
			Other.NumChunksInUse = 0;
			Other.Chunks.Empty();
		}
		return *this;
	}

	[[nodiscard]] FORCEINLINE int32 Num() const
	{
		return ArrayNum;
	}
	[[nodiscard]] FORCEINLINE bool IsEmpty() const
	{
		return ArrayNum == 0;
	}
	[[nodiscard]] FORCEINLINE int32 NumChunks() const
	{
		return NumChunksInUse;
	}
	[[nodiscard]] FORCEINLINE bool IsValidIndex(const int32 Index) const
	{
		return Index >= 0 && Index < ArrayNum;
	}

	template <typename... ArgTypes>
	FORCEINLINE T& Emplace(ArgTypes&&... Args)
	{
		// True at 0 and whenever the last chunk is full. With 682 per chunk, element 682 opens
		// chunk 1, and element 700 lands in chunk 1 at position 18.
		if (ArrayNum % NumPerChunk == 0)
		{
			if (NumChunksInUse == Chunks.Num())
			{
				// An alignment of 0 asks for the allocator's default; only types aligned above 16
				// pass their own.
				Chunks.Add(static_cast<T*>(FMemory::Malloc(ChunkBytes, alignof(T) > 16 ? alignof(T) : 0)));
			}
			NumChunksInUse++;
		}
		T* Element = Chunks[ArrayNum / NumPerChunk] + ArrayNum % NumPerChunk;
		// The arguments may refer to an element of this array, because adding a chunk leaves
		// existing elements where they are.
		new (Element) T(Forward<ArgTypes>(Args)...);
		ArrayNum++;
		return *Element;
	}
	FORCEINLINE T& Add(const T& Value)
	{
		return Emplace(Value);
	}
	FORCEINLINE T& Add(T&& Value)
	{
		return Emplace(MoveTemp(Value));
	}

	[[nodiscard]] FORCEINLINE T& operator[](const int32 Index)
	{
		checkf(IsValidIndex(Index), TEXT("Chunked array index out of bounds: %d into an array of %d"), Index, ArrayNum);
		return Chunks[Index / NumPerChunk][Index % NumPerChunk];
	}
	[[nodiscard]] FORCEINLINE const T& operator[](const int32 Index) const
	{
		checkf(IsValidIndex(Index), TEXT("Chunked array index out of bounds: %d into an array of %d"), Index, ArrayNum);
		return Chunks[Index / NumPerChunk][Index % NumPerChunk];
	}

	// Destroys every element and frees the chunks.
	void Reset()
	{
		if constexpr (!std::is_trivially_destructible_v<T>)
		{
			for (int32 Index = 0; Index < ArrayNum; Index++)
			{
				Chunks[Index / NumPerChunk][Index % NumPerChunk].~T();
			}
		}
		for (T* Chunk : Chunks)
		{
			FMemory::Free(Chunk);
		}
		Chunks.Empty();
		ArrayNum = 0;
		NumChunksInUse = 0;
	}
	void Empty()
	{
		Reset();
	}

	template <typename ElementType>
	class TIterator
	{
	public:
		// Points into the table of chunk pointers, which may be reallocated when a chunk is added.
		// Do not append while iterating, even though the elements themselves stay put.
		TIterator(ElementType* const* InChunks, const int32 InIndex)
			: Chunks(InChunks)
			, Index(InIndex)
		{
		}
		[[nodiscard]] FORCEINLINE ElementType& operator*() const
		{
			return Chunks[Index / NumPerChunk][Index % NumPerChunk];
		}
		[[nodiscard]] FORCEINLINE ElementType* operator->() const
		{
			return &**this;
		}
		FORCEINLINE TIterator& operator++()
		{
			Index++;
			return *this;
		}
		[[nodiscard]] FORCEINLINE bool operator==(const TIterator& Other) const
		{
			// Compares only the index, so both iterators must come from the same array.
			return Index == Other.Index;
		}

	private:
		ElementType* const* Chunks;
		int32 Index;
	};

	[[nodiscard]] TIterator<T> begin()
	{
		return TIterator<T>(Chunks.GetData(), 0);
	}
	[[nodiscard]] TIterator<T> end()
	{
		return TIterator<T>(Chunks.GetData(), ArrayNum);
	}
	[[nodiscard]] TIterator<const T> begin() const
	{
		return TIterator<const T>(Chunks.GetData(), 0);
	}
	[[nodiscard]] TIterator<const T> end() const
	{
		return TIterator<const T>(Chunks.GetData(), ArrayNum);
	}

private:
	int32 ArrayNum = 0;
	int32 NumChunksInUse = 0;
	// The first chunk pointer is stored inline, so an array of one chunk needs no separate
	// allocation for the table.
	TArray<T*, TInlineAllocator<1>> Chunks;
};
