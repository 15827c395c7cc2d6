#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Math/UnrealMathUtility.h"
#include "Misc/AssertionMacros.h"
#include "Templates/UnrealTemplate.h"
#include "Containers/VoxelKeyHash.h"

// Chained hash table with densely stored elements, shared by TVoxelHashMap and
// TVoxelHashSet. Elements sit in insertion order in one array, so iterating never touches
// the buckets; each bucket holds the index of the first element of its chain and every
// element the index of the next one (-1 ends a chain). Single-threaded: callers lock.
//
// ElementType provides KeyType, GetKey() and an int32 NextElementIndex.
template <typename ElementType>
class TVoxelHashTable
{
public:
	using KeyType = typename ElementType::KeyType;

	TVoxelHashTable() = default;
	TVoxelHashTable(const TVoxelHashTable&) = default;
	TVoxelHashTable& operator=(const TVoxelHashTable&) = default;
	TVoxelHashTable(TVoxelHashTable&& Other)
		: Buckets(MoveTemp(Other.Buckets))
		, Elements(MoveTemp(Other.Elements))
	{
		Other.Buckets.Empty();
		Other.Elements.Empty();
	}
	// Moving a table into itself leaves it empty rather than untouched.
	TVoxelHashTable& operator=(TVoxelHashTable&& Other)
	{
		if (this == &Other)
		{
			Empty();
			return *this;
		}
		Buckets = MoveTemp(Other.Buckets);
		Elements = MoveTemp(Other.Elements);
		Other.Buckets.Empty();
		Other.Elements.Empty();
		return *this;
	}

	// Buckets wanted for Num elements: a single chain while tiny, then a power of two
	// between Num / 2 + 8 and Num + 15, so chains stay about two elements long.
	[[nodiscard]] static constexpr int32 GetNumBucketsForNum(const int32 Num)
	{
		if (Num < 4)
		{
			return 1;
		}
		return int32(1u << FMath::FloorLog2(uint32(Num | 1) + 14u));
	}

	[[nodiscard]] FORCEINLINE int32 Num() const
	{
		return Elements.Num();
	}
	[[nodiscard]] FORCEINLINE bool IsEmpty() const
	{
		return Elements.Num() == 0;
	}
	[[nodiscard]] FORCEINLINE int32 NumBuckets() const
	{
		return Buckets.Num();
	}
	// Index of the first element of a bucket's chain, -1 when the bucket is empty.
	[[nodiscard]] FORCEINLINE int32 GetBucketHead(const int32 BucketIndex) const
	{
		return Buckets[BucketIndex];
	}
	[[nodiscard]] SIZE_T GetAllocatedSize() const
	{
		return Buckets.GetAllocatedSize() + Elements.GetAllocatedSize();
	}

	// Frees the elements and the buckets.
	void Empty()
	{
		Buckets.Empty();
		Elements.Empty();
	}
	// Drops the elements but keeps both allocations, every bucket emptied.
	void Reset()
	{
		Elements.Reset();
		for (int32& Head : Buckets)
		{
			Head = -1;
		}
	}

	// Room for Num elements without reallocating, and the buckets that count wants.
	void Reserve(const int32 Number)
	{
		if (!ensureMsgf(Number >= 0, TEXT("Reserve: negative element count %d"), Number))
		{
			return;
		}
		Elements.Reserve(Number);
		const int32 WantedBuckets = GetNumBucketsForNum(Number);
		if (Buckets.Num() < WantedBuckets)
		{
			Rehash(WantedBuckets);
		}
	}

	[[nodiscard]] FORCEINLINE int32 FindIndex(const KeyType& Key) const
	{
		if (Buckets.Num() == 0)
		{
			return -1;
		}
		int32 Index = Buckets[GetBucketIndex(Key)];
		while (Index != -1)
		{
			const ElementType& Element = Elements[Index];
			if (Element.GetKey() == Key)
			{
				return Index;
			}
			Index = Element.NextElementIndex;
		}
		return -1;
	}
	[[nodiscard]] FORCEINLINE bool Contains(const KeyType& Key) const
	{
		return FindIndex(Key) != -1;
	}

	// Unlinks the element of Key and moves the last element into its place; false when
	// the key is not in the table.
	bool Remove(const KeyType& Key)
	{
		if (Buckets.Num() == 0)
		{
			return false;
		}
		int32* Link = &Buckets[GetBucketIndex(Key)];
		while (*Link != -1)
		{
			ElementType& Element = Elements[*Link];
			if (Element.GetKey() == Key)
			{
				const int32 Index = *Link;
				*Link = Element.NextElementIndex;
				RemoveAtUnlinked(Index);
				return true;
			}
			Link = &Element.NextElementIndex;
		}
		return false;
	}

	[[nodiscard]] FORCEINLINE ElementType* GetData()
	{
		return Elements.GetData();
	}
	[[nodiscard]] FORCEINLINE const ElementType* GetData() const
	{
		return Elements.GetData();
	}
	[[nodiscard]] FORCEINLINE ElementType& GetElement(const int32 Index)
	{
		return Elements[Index];
	}
	[[nodiscard]] FORCEINLINE const ElementType& GetElement(const int32 Index) const
	{
		return Elements[Index];
	}

protected:
	[[nodiscard]] FORCEINLINE int32 GetBucketIndex(const KeyType& Key) const
	{
		return int32(TVoxelKeyHash<KeyType>::Get(Key) & uint32(Buckets.Num() - 1));
	}

	// Appends an element without looking for its key, then links it or rehashes.
	template <typename... ArgTypes>
	FORCEINLINE ElementType& EmplaceElement(ArgTypes&&... Args)
	{
		const int32 Index = Elements.Emplace(Forward<ArgTypes>(Args)...);
		ElementType& Element = Elements[Index];

		const int32 WantedBuckets = GetNumBucketsForNum(Elements.Num());
		if (Buckets.Num() < WantedBuckets)
		{
			Rehash(WantedBuckets);
		}
		else
		{
			int32& Head = Buckets[GetBucketIndex(Element.GetKey())];
			Element.NextElementIndex = Head;
			Head = Index;
		}
		return Element;
	}

private:
	TArray<int32> Buckets;
	TArray<ElementType> Elements;

	// Relinks every element in storage order, so a chain lists its elements from the
	// highest index to the lowest. Buckets never shrink.
	void Rehash(const int32 WantedBuckets)
	{
		const int32 NewNumBuckets = FMath::Max(Buckets.Num(), WantedBuckets);
		Buckets.SetNumUninitialized(NewNumBuckets);
		for (int32& Head : Buckets)
		{
			Head = -1;
		}
		for (int32 Index = 0; Index < Elements.Num(); Index++)
		{
			ElementType& Element = Elements[Index];
			int32& Head = Buckets[GetBucketIndex(Element.GetKey())];
			Element.NextElementIndex = Head;
			Head = Index;
		}
	}

	// The element at Index is already out of its chain.
	void RemoveAtUnlinked(const int32 Index)
	{
		const int32 LastIndex = Elements.Num() - 1;
		if (Index != LastIndex)
		{
			int32* Link = &Buckets[GetBucketIndex(Elements[LastIndex].GetKey())];
			while (*Link != LastIndex)
			{
				checkf(*Link != -1, TEXT("Hash table corrupted: element %d is missing from its bucket"), LastIndex);
				Link = &Elements[*Link].NextElementIndex;
			}
			*Link = Index;
			Elements[Index] = MoveTemp(Elements[LastIndex]);
		}
		Elements.RemoveAt(LastIndex, 1, EAllowShrinking::No);
	}
};
