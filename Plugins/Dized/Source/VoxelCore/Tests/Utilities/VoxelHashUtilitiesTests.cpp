/*
 * Pins the hash functions to fixed values and to formulas written out here, so that a change to a
 * seed, a constant or the byte order shows up. MurmurHash64 is checked first because the byte,
 * pointer and multi-value expectations are built on it. String hashing is compared with CityHash64
 * over the same UTF-16 bytes.
 */
#include "Utilities/VoxelHashUtilities.h"

#include "Containers/UnrealString.h"
#include "Hash/CityHash.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace
{
	// MurmurHash3 x86 32-bit body, written out independently of the kit's loop.
	uint64 ReferenceMurmurHashBytes(const uint8* Data, const int32 NumBytes)
	{
		uint32 H = 0xECAA0261u;
		const int32 NumWords = NumBytes / 4;
		for (int32 Word = 0; Word < NumWords; Word++)
		{
			// The word is put together byte by byte, lowest first, so the data needs no alignment.
			uint32 K = uint32(Data[Word * 4]) | uint32(Data[Word * 4 + 1]) << 8 | uint32(Data[Word * 4 + 2]) << 16 | uint32(Data[Word * 4 + 3]) << 24;
			K *= 0xcc9e2d51u;
			K = (K << 15) | (K >> 17);
			K *= 0x1b873593u;
			H ^= K;
			H = (H << 13) | (H >> 19);
			H = H * 5 + 0xe6546b64u;
		}
		uint32 Tail = 0;
		for (int32 Index = NumWords * 4; Index < NumBytes; Index++)
		{
			Tail = (Tail << 8) | Data[Index];
		}
		// The number of whole words is mixed in, not the number of bytes: 7 bytes count as 1 word
		// and a 3-byte tail. The tail stays 0 when the length is a multiple of 4.
		return FVoxelUtilities::MurmurHash64(H ^ uint32(NumWords) ^ Tail);
	}
}

TEST(VoxelHashUtilities, MurmurHash64)
{
	// Zero stays zero through each shift and multiplication of the finaliser.
	EXPECT_EQ(FVoxelUtilities::MurmurHash64(0), 0u);
	// Known fmix64 value of 1.
	EXPECT_EQ(FVoxelUtilities::MurmurHash64(1), 0xB456BCFC34C2CB2Cull);
	// Compiles only while the function can be evaluated at compile time.
	static_assert(FVoxelUtilities::MurmurHash64(0) == 0);
}

TEST(VoxelHashUtilities, HashPointerFoldsTheHighHalf)
{
	const uint64 Key = 0x00007f12345678f0ull;
	const uint64 H = FVoxelUtilities::MurmurHash64(Key);
	// The sum wraps in 32 bits; a null pointer gives 0 because both halves of its hash are 0.
	EXPECT_EQ(FVoxelUtilities::HashPointer(Key), uint32(H) + 23u * uint32(H >> 32));
	EXPECT_EQ(FVoxelUtilities::HashPointer(reinterpret_cast<const void*>(UPTRINT(Key))), FVoxelUtilities::HashPointer(Key));
	EXPECT_EQ(FVoxelUtilities::HashPointer(nullptr), 0u);
}

TEST(VoxelHashUtilities, MurmurHashBytes)
{
	EXPECT_EQ(FVoxelUtilities::MurmurHashBytes(nullptr, 0, 0), FVoxelUtilities::MurmurHash64(0xECAA0261u));
	EXPECT_NE(FVoxelUtilities::MurmurHashBytes(nullptr, 0, 1), FVoxelUtilities::MurmurHashBytes(nullptr, 0, 0));
	// The caller's seed is scaled and offset in 32 bits: seed 1 starts from 0x6D261E7F +
	// 0xECAA0261, which wraps to 0x59D020E0.
	EXPECT_EQ(FVoxelUtilities::MurmurHashBytes(nullptr, 0, 1), FVoxelUtilities::MurmurHash64(uint32(0x6D261E7Fu + 0xECAA0261u)));

	uint8 Bytes[23];
	for (int32 Index = 0; Index < 23; Index++)
	{
		// Gives 23 different bytes, some of them above 127, so that sign extension of a byte would
		// change the result.
		Bytes[Index] = uint8(Index * 37 + 11);
	}
	// Every tail length, and whole 64-bit hashes as callers pass them.
	for (int32 NumBytes = 1; NumBytes <= 23; NumBytes++)
	{
		EXPECT_EQ(FVoxelUtilities::MurmurHashBytes(Bytes, NumBytes), ReferenceMurmurHashBytes(Bytes, NumBytes)) << NumBytes;
	}
	// The tail is read high byte first: {1, 2} and {2, 1} must differ.
	const uint8 A[] = { 1, 2 };
	const uint8 B[] = { 2, 1 };
	EXPECT_NE(FVoxelUtilities::MurmurHashBytes(A, 2), FVoxelUtilities::MurmurHashBytes(B, 2));
	EXPECT_EQ(FVoxelUtilities::MurmurHashBytes(A, 2), FVoxelUtilities::MurmurHash64(0xECAA0261u ^ 0x0102u));
}

TEST(VoxelHashUtilities, HashStringUsesUtf16CodeUnits)
{
	const FString Text(TEXT("Voxel"));
	const char16_t Units[] = u"Voxel";
	// Five code units of two bytes each make the 10 bytes hashed.
	EXPECT_EQ(FVoxelUtilities::HashString(Text), CityHash64(reinterpret_cast<const char*>(Units), 10));
	EXPECT_EQ(FVoxelUtilities::HashString(FStringView()), CityHash64(nullptr, 0));
	// The terminator is not part of the hash, and a view hashes like the string.
	EXPECT_EQ(FVoxelUtilities::HashString(FStringView(TEXT("VoxelXYZ"), 5)), FVoxelUtilities::HashString(Text));
	EXPECT_NE(FVoxelUtilities::HashString(FStringView(TEXT("voxel"))), FVoxelUtilities::HashString(Text));
}

TEST(VoxelHashUtilities, MurmurHashMultiSeedsEachValueByItsPosition)
{
	// One value is the 64-bit finaliser of the value offset by the first seed.
	for (const uint32 Value : {0u, 1u, 0xdeadbeefu, 0xffffffffu})
	{
		EXPECT_EQ(FVoxelUtilities::MurmurHashMulti({Value}), uint32(FVoxelUtilities::MurmurHash64(uint64(Value) ^ 0xecaa0261ull)));
	}

	// These are the finaliser's steps up to its last shift. Its first shift by 33 is left out
	// because value and seed both fit in 32 bits, where it would change nothing. The last shift is
	// applied once, after the mixed values are combined by XOR.
	const auto Mix = [](const uint32 Value, const uint64 Seed)
	{
		const uint64 Product = (uint64(Value) ^ Seed) * 0xff51afd7ed558ccdull;
		return (Product ^ (Product >> 33)) * 0xc4ceb9fe1a85ec53ull;
	};
	// Each position adds 0x6D261E7F to the seed in 32 bits: 0xECAA0261, then 0x59D020E0, then
	// 0xC6F63F5F. Without separate seeds the XOR would make {7, 9} and {9, 7} hash alike.
	const uint64 Two = Mix(7, 0xecaa0261ull) ^ Mix(9, 0x59d020e0ull);
	EXPECT_EQ(FVoxelUtilities::MurmurHashMulti({7, 9}), uint32(Two ^ (Two >> 33)));
	const uint64 Three = Two ^ Mix(11, 0xc6f63f5full);
	EXPECT_EQ(FVoxelUtilities::MurmurHashMulti({7, 9, 11}), uint32(Three ^ (Three >> 33)));
	EXPECT_NE(FVoxelUtilities::MurmurHashMulti({7, 9}), FVoxelUtilities::MurmurHashMulti({9, 7}));
}
