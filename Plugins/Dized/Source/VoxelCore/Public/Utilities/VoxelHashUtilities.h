#pragma once

// The hash functions of the kit's tables: MurmurHash finalisers and byte hashes with one shared
// seed. Pure and constexpr where they can be; the values decide table order only, never storage.

#include "CoreTypes.h"
#include "Containers/StringView.h"
#include "Misc/AssertionMacros.h"
#include "UObject/NameTypes.h"

#include <initializer_list>

namespace FVoxelUtilities
{
	// The seed of the kit's type hashes: XORed into a key before MurmurHash64, and the state
	// MurmurHashBytes starts from with seed 0. Changing it changes every table order, nothing stored.
	inline constexpr uint32 HashSeed = 0xecaa0261u;

	// The 64-bit finaliser of MurmurHash3: every input bit reaches every output bit.
	[[nodiscard]] FORCEINLINE constexpr uint64 MurmurHash64(uint64 Hash)
	{
		Hash ^= Hash >> 33;
		Hash *= 0xff51afd7ed558ccdull;
		Hash ^= Hash >> 33;
		Hash *= 0xc4ceb9fe1a85ec53ull;
		Hash ^= Hash >> 33;
		return Hash;
	}

	// Table hash of a 64-bit key: the high half is folded in, so keys that differ only
	// there still land in different buckets.
	[[nodiscard]] FORCEINLINE constexpr uint32 HashPointer(uint64 Value)
	{
		const uint64 Hash = MurmurHash64(Value);
		return uint32(Hash) + 23u * uint32(Hash >> 32);
	}
	[[nodiscard]] FORCEINLINE uint32 HashPointer(const void* Pointer)
	{
		return HashPointer(uint64(reinterpret_cast<UPTRINT>(Pointer)));
	}

	// Mixes the two halves of a pair of 32-bit values; names hash their comparison index
	// and number this way.
	[[nodiscard]] FORCEINLINE constexpr uint32 HashPair(uint32 First, uint32 Second)
	{
		const uint32 Sum = First + Second;
		return Sum ^ ((Sum << 6) + First + (Sum >> 2) + 0x9E3779B9u);
	}
	[[nodiscard]] FORCEINLINE constexpr uint32 HashName(FName Name)
	{
		return HashPair(Name.GetComparisonIndex().ToUnstableInt(), uint32(Name.GetNumber()));
	}

	// Hash of a few 32-bit values (at most three): each is offset by its own seed and mixed,
	// the mixes are combined and finalised. Order matters: (A, B) and (B, A) differ.
	[[nodiscard]] FORCEINLINE uint32 MurmurHashMulti(std::initializer_list<uint32> Values)
	{
		constexpr uint64 Seeds[] = {HashSeed, 0x59d020e0ull, 0xc6f63f5full};
		uint64 Combined = 0;
		int32 Index = 0;
		for (const uint32 Value : Values)
		{
			check(Index < 3);
			const uint64 Product = (uint64(Value) ^ Seeds[Index++]) * 0xff51afd7ed558ccdull;
			Combined ^= (Product ^ (Product >> 33)) * 0xc4ceb9fe1a85ec53ull;
		}
		return uint32(Combined ^ (Combined >> 33));
	}

	// MurmurHash3 x86 32-bit blocks, with the tail folded in and the state finalised as
	// 64 bits. Values only place things in hash tables and combine property hashes within
	// a process: never store them.
	[[nodiscard]] uint64 MurmurHashBytes(const void* Data, int32 NumBytes, uint32 Seed = 0);

	// CityHash64 of the UTF-16 code units (2 bytes each), without a terminator.
	[[nodiscard]] uint64 HashString(FStringView String);
}
