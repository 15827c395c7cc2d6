#pragma once

#include "CoreMinimal.h"
#include "Templates/RefCounting.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Serialization/VoxelBulkData.h"

struct FVoxelBuffer;

// What the height and volume sculpt trees share: the children list of a mid or far chunk, the
// root's map of far chunks and the metadata tile of a chunk, over the sample count and key of
// each kind (height: 256 samples, FIntPoint keys, uint8 child indices; volume: 512, FIntVector,
// uint16).
//
//     TVoxelBulkPtrIndexedArray<uint16, 512> Children;
//     Children.Add(Near, 3);
//     Children.Add(Other, 1);
//     ensure(Children.Rebuild());                 // sorted: 1, 3
//     const FVoxelBulkPtr* Child = Children.Find(3);
//
// Containers are plain values: built on one task, read from any thread once shared. Loading
// refuses (archive error, container emptied) repeated indices or keys, indices past the chunk
// and counts the bytes left cannot hold, before allocating for them.

namespace FVoxelSculptChunkCore
{
	inline uint32 Murmur32(uint32 Hash)
	{
		Hash ^= Hash >> 16;
		Hash *= 0x85ebca6b;
		Hash ^= Hash >> 13;
		Hash *= 0xc2b2ae35;
		Hash ^= Hash >> 16;
		return Hash;
	}
	inline uint64 Murmur64(uint64 Hash)
	{
		Hash ^= Hash >> 33;
		Hash *= 0xff51afd7ed558ccdull;
		Hash ^= Hash >> 33;
		Hash *= 0xc4ceb9fe1a85ec53ull;
		Hash ^= Hash >> 33;
		return Hash;
	}

	inline uint32 HashKey(const FIntPoint& Key)
	{
		return uint32(Murmur64(uint64(int64(Key.X)) | (uint64(uint32(Key.Y)) << 32)));
	}
	inline uint32 HashKey(const FIntVector& Key)
	{
		return uint32(Murmur64(uint64(uint32(Key.X)) | (uint64(uint32(Key.Y)) << 32)) ^ Murmur32(uint32(Key.Z)));
	}

	// Ascending X, then Y (then Z): the stored order of far keys.
	inline bool KeyLess(const FIntPoint& A, const FIntPoint& B)
	{
		return A.X != B.X ? A.X < B.X : A.Y < B.Y;
	}
	inline bool KeyLess(const FIntVector& A, const FIntVector& B)
	{
		if (A.X != B.X)
		{
			return A.X < B.X;
		}
		return A.Y != B.Y ? A.Y < B.Y : A.Z < B.Z;
	}

	// Bytes left in a reader, or a large number when the archive cannot tell.
	inline int64 GetRemaining(FArchive& Ar)
	{
		const int64 Total = Ar.TotalSize();
		return Total > 0 ? FMath::Max<int64>(0, Total - Ar.Tell()) : MAX_int64;
	}

	// clamp(floor(Value * 255.999), 0, 255); NaN gives 0.
	inline uint8 Quantize255(const float Value)
	{
		const float Scaled = FMath::FloorToFloat(Value * 255.999f);
		if (!(Scaled > 0.f))
		{
			return 0;
		}
		return Scaled >= 255.f ? 255 : uint8(Scaled);
	}

	// Power-of-two buckets chained by int32 indices, -1 ending a chain.
	template<typename HashFunction>
	void BuildIndex(const int32 Num, TArray<int32>& Buckets, TArray<int32>& Next, HashFunction&& Hash)
	{
		const int32 NumBuckets = FMath::RoundUpToPowerOfTwo(FMath::Max(Num, 1));
		Buckets.Init(-1, NumBuckets);
		Next.SetNumUninitialized(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			int32& Head = Buckets[Hash(Index) & (NumBuckets - 1)];
			Next[Index] = Head;
			Head = Index;
		}
	}
}

// Children of a far or mid chunk in ascending index, with a hash index over the index.
template<typename InIndexType, int32 InMaxChildren>
class TVoxelBulkPtrIndexedArray
{
public:
	using IndexType = InIndexType;
	static constexpr int32 MaxChildren = InMaxChildren;

	struct FEntry
	{
		FVoxelBulkPtr Child;
		IndexType Index = 0;
	};

	int32 Num() const
	{
		return Entries.Num();
	}
	TConstArrayView<FEntry> GetEntries() const
	{
		return Entries;
	}
	const FEntry* begin() const
	{
		return Entries.GetData();
	}
	const FEntry* end() const
	{
		return Entries.GetData() + Entries.Num();
	}

	// Null when the index has no entry.
	const FVoxelBulkPtr* Find(const IndexType Index) const
	{
		if (Buckets.Num() == 0 || Next.Num() != Entries.Num())
		{
			return nullptr;
		}
		for (int32 Element = Buckets[FVoxelSculptChunkCore::Murmur32(Index) & (Buckets.Num() - 1)]; Element != -1; Element = Next[Element])
		{
			if (Entries[Element].Index == Index)
			{
				return &Entries[Element].Child;
			}
		}
		return nullptr;
	}

	void Reset()
	{
		Entries.Reset();
		Buckets.Reset();
		Next.Reset();
	}
	void Reserve(const int32 Number)
	{
		Entries.Reserve(Number);
	}
	// Appends without checks; call Rebuild once done.
	void Add(const FVoxelBulkPtr& Child, const IndexType Index)
	{
		Entries.Add({Child, Index});
		Next.Reset();
	}
	// Sorts by index and rebuilds the hash index; false when an index is repeated or past the chunk.
	bool Rebuild()
	{
		Entries.StableSort([](const FEntry& A, const FEntry& B) { return A.Index < B.Index; });
		for (int32 Element = 0; Element < Entries.Num(); Element++)
		{
			if (int32(Entries[Element].Index) >= MaxChildren ||
				(Element > 0 && Entries[Element - 1].Index == Entries[Element].Index))
			{
				return false;
			}
		}
		FVoxelSculptChunkCore::BuildIndex(Entries.Num(), Buckets, Next, [&](const int32 Element) { return FVoxelSculptChunkCore::Murmur32(Entries[Element].Index); });
		return true;
	}

	// Count, then per entry the index and the child pointer for ChildStruct.
	void Serialize(FArchive& Ar, UScriptStruct* ChildStruct)
	{
		int32 Number = Entries.Num();
		Ar << Number;
		if (!Ar.IsLoading())
		{
			for (FEntry& Entry : Entries)
			{
				Ar << Entry.Index;
				Entry.Child.Serialize(Ar, ChildStruct);
			}
			return;
		}

		Reset();
		// Per entry its index and at least a 9-byte inline chunk (or a 16-byte hash).
		if (Ar.IsError() || Number < 0 || Number > MaxChildren || int64(Number) * int64(sizeof(IndexType) + 9) > FVoxelSculptChunkCore::GetRemaining(Ar))
		{
			Ar.SetError();
			return;
		}
		Entries.Reserve(Number);
		for (int32 Element = 0; Element < Number; Element++)
		{
			FEntry Entry;
			Ar << Entry.Index;
			Entry.Child.Serialize(Ar, ChildStruct);
			if (Ar.IsError())
			{
				Reset();
				return;
			}
			Entries.Add(MoveTemp(Entry));
		}
		if (!Rebuild())
		{
			Reset();
			Ar.SetError();
		}
	}

private:
	TArray<FEntry> Entries;
	TArray<int32> Buckets;
	TArray<int32> Next;
};

// Far key to far chunk, sorted by key, with a hash index rebuilt on load and build.
template<typename InKeyType>
class TVoxelSculptFarChunkMap
{
public:
	using KeyType = InKeyType;

	struct FEntry
	{
		KeyType Key = KeyType::ZeroValue;
		FVoxelBulkPtr Chunk;
	};

	static uint32 HashKey(const KeyType& Key)
	{
		return FVoxelSculptChunkCore::HashKey(Key);
	}

	int32 Num() const
	{
		return Entries.Num();
	}
	TConstArrayView<FEntry> GetEntries() const
	{
		return Entries;
	}
	const FEntry* begin() const
	{
		return Entries.GetData();
	}
	const FEntry* end() const
	{
		return Entries.GetData() + Entries.Num();
	}

	const FVoxelBulkPtr* Find(const KeyType& Key) const
	{
		if (Buckets.Num() == 0 || Next.Num() != Entries.Num())
		{
			// Not indexed since the last change.
			for (const FEntry& Entry : Entries)
			{
				if (Entry.Key == Key)
				{
					return &Entry.Chunk;
				}
			}
			return nullptr;
		}
		for (int32 Element = Buckets[HashKey(Key) & (Buckets.Num() - 1)]; Element != -1; Element = Next[Element])
		{
			if (Entries[Element].Key == Key)
			{
				return &Entries[Element].Chunk;
			}
		}
		return nullptr;
	}

	void Reset()
	{
		Entries.Reset();
		Buckets.Reset();
		Next.Reset();
	}
	void Reserve(const int32 Number)
	{
		Entries.Reserve(Number);
	}
	// Appends without checks; call SortAndRebuild once done.
	void Add(const KeyType& Key, const FVoxelBulkPtr& Chunk)
	{
		Entries.Add({Key, Chunk});
		Next.Reset();
	}
	// Replaces an entry's chunk or appends one; call SortAndRebuild once done.
	void Set(const KeyType& Key, const FVoxelBulkPtr& Chunk)
	{
		for (FEntry& Entry : Entries)
		{
			if (Entry.Key == Key)
			{
				Entry.Chunk = Chunk;
				return;
			}
		}
		Add(Key, Chunk);
	}
	void RemoveNullChunks()
	{
		Entries.RemoveAll([](const FEntry& Entry) { return Entry.Chunk.IsNull(); });
		Next.Reset();
	}
	// False when a key is repeated.
	bool SortAndRebuild()
	{
		Entries.StableSort([](const FEntry& A, const FEntry& B) { return FVoxelSculptChunkCore::KeyLess(A.Key, B.Key); });
		for (int32 Element = 1; Element < Entries.Num(); Element++)
		{
			if (Entries[Element - 1].Key == Entries[Element].Key)
			{
				return false;
			}
		}
		FVoxelSculptChunkCore::BuildIndex(Entries.Num(), Buckets, Next, [&](const int32 Element) { return HashKey(Entries[Element].Key); });
		return true;
	}

private:
	TArray<FEntry> Entries;
	TArray<int32> Buckets;
	TArray<int32> Next;
};

// One metadata channel over the samples of a chunk: how strongly the sculpt sets it, and one
// value per sample of the channel's inner type.
template<int32 InNumSamples>
struct TVoxelSculptMetadataTile : public FThreadSafeRefCountedObject
{
	static constexpr int32 NumSamples = InNumSamples;

	uint8 Alpha[NumSamples] = {};
	// NumSamples values of the channel's type.
	TSharedPtr<FVoxelBuffer> Values;
};

template<int32 InNumSamples>
struct TVoxelSculptMetadataEntry
{
	FVoxelMetadataRef Metadata;
	TRefCountPtr<const TVoxelSculptMetadataTile<InNumSamples>> Tile;
};
