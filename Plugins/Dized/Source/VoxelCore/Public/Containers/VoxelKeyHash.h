#pragma once

#include "CoreTypes.h"
#include "Math/IntVector.h"
#include "Templates/Tuple.h"
#include "Templates/TypeHash.h"
#include "UObject/NameTypes.h"
#include "Utilities/VoxelHashUtilities.h"

// The hash a kit hash table places a key by. Types without a specialisation use their
// GetTypeHash: 32-bit integers hash as themselves (slot indices are already spread),
// 64-bit ids fold their halves, and keys that start with a content hash return its first
// 32 bits. Specialise this next to a key type whose GetTypeHash does not fit.
template <typename KeyType>
struct TVoxelKeyHash
{
	[[nodiscard]] static FORCEINLINE uint32 Get(const KeyType& Key)
	{
		return GetTypeHashHelper(Key);
	}
};

// Addresses share their alignment bits, so they go through the full 64-bit finaliser.
template <typename T>
struct TVoxelKeyHash<T*>
{
	[[nodiscard]] static FORCEINLINE uint32 Get(const T* Key)
	{
		return FVoxelUtilities::HashPointer(Key);
	}
};

template <>
struct TVoxelKeyHash<FName>
{
	[[nodiscard]] static FORCEINLINE uint32 Get(const FName Key)
	{
		return FVoxelUtilities::HashName(Key);
	}
};

template <>
struct TVoxelKeyHash<TPair<int32, int32>>
{
	[[nodiscard]] static FORCEINLINE uint32 Get(const TPair<int32, int32>& Key)
	{
		return FVoxelUtilities::HashPair(uint32(Key.Key), uint32(Key.Value));
	}
};

// Cheap rather than perfect: the sign extension of X overlaps Y, so (-1, 5, 0) and
// (-1, 7, 0) share their hash. Equality still tells such keys apart.
template <>
struct TVoxelKeyHash<FIntVector>
{
	[[nodiscard]] static FORCEINLINE uint32 Get(const FIntVector& Key)
	{
		const uint64 Packed = (uint64(int64(Key.X)) | (uint64(uint32(Key.Y)) << 32)) ^ (uint64(int64(Key.Z)) << 16);
		return uint32(FVoxelUtilities::MurmurHash64(Packed));
	}
};
