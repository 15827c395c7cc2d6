/*
 * Checks CRC-32, SHA-1 and CityHash against known answers, against a bitwise CRC written here, and
 * against themselves where two routes must agree, such as one call and several pieces, or aligned
 * and shifted input. Longer inputs come from small fixed generators, so a failure repeats with the
 * same bytes on the next run. Lengths are picked around the block and branch edges of the
 * algorithms, where handling of leftover bytes changes.
 */
#include "Hash/CityHash.h"
#include "Misc/Crc.h"
#include "Misc/SecureHash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{
	// Bit-at-a-time CRC-32, independent of the table-driven code under test.
	uint32 ReferenceCrc32(const uint8* Data, size_t Length, uint32 Crc = 0)
	{
		// Inverting on entry undoes the inversion on return, so an earlier result can be passed in
		// to continue it. For empty input the two cancel out and Crc comes back unchanged, 0 by
		// default.
		Crc = ~Crc;
		for (size_t Index = 0; Index < Length; ++Index)
		{
			Crc ^= Data[Index];
			for (int32 Bit = 0; Bit < 8; ++Bit)
			{
				// Bits leave at the low end, and the constant is folded in only when the bit
				// shifted out was 1.
				Crc = (Crc & 1) ? (Crc >> 1) ^ 0xEDB88320u : Crc >> 1;
			}
		}
		return ~Crc;
	}

	// The same seed gives the same bytes every time, and a shorter request is a prefix of a longer
	// one.
	std::vector<uint8> PatternBytes(size_t Length, uint32 Seed)
	{
		std::vector<uint8> Bytes(Length);
		uint32 State = Seed;
		for (uint8& Byte : Bytes)
		{
			State = State * 1664525u + 1013904223u;
			// The top byte is used because the low bits of such a generator repeat quickly; the
			// lowest one merely alternates. The unsigned state is meant to wrap.
			Byte = uint8(State >> 24);
		}
		return Bytes;
	}
}

TEST(Crc, MemCrc32KnownAnswers)
{
	EXPECT_EQ(FCrc::MemCrc32("123456789", 9), 0xCBF43926u);
	EXPECT_EQ(FCrc::MemCrc32("", 0), 0u);
	EXPECT_EQ(FCrc::MemCrc32("The quick brown fox jumps over the lazy dog", 43), 0x414FA339u);
}

TEST(Crc, MemCrc32MatchesBitwiseReferenceAtEveryLengthAndAlignment)
{
	const std::vector<uint8> Bytes = PatternBytes(80, 7);
	// Eight neighbouring addresses cover each position within an 8-byte word, wherever the vector
	// was allocated. The lengths run from 0 to the end of the buffer, so start 7 goes up to 73.
	for (size_t Start = 0; Start < 8; ++Start)
	{
		for (size_t Length = 0; Start + Length <= Bytes.size(); ++Length)
		{
			ASSERT_EQ(FCrc::MemCrc32(Bytes.data() + Start, int32(Length)), ReferenceCrc32(Bytes.data() + Start, Length))
				<< "start " << Start << " length " << Length;
		}
	}
}

TEST(Crc, MemCrc32ContinuesFromAPreviousCrc)
{
	const std::vector<uint8> Bytes = PatternBytes(100, 3);
	for (int32 Split : { 0, 1, 7, 8, 9, 50, 100 })
	{
		// Split 0 continues from the CRC of nothing, and split 100 adds nothing to a finished CRC;
		// both must equal the one-call result.
		const uint32 First = FCrc::MemCrc32(Bytes.data(), Split);
		EXPECT_EQ(FCrc::MemCrc32(Bytes.data() + Split, 100 - Split, First), FCrc::MemCrc32(Bytes.data(), 100)) << Split;
	}
}

TEST(Crc, StrCrc32WidensEveryCharacterToFourLittleEndianBytes)
{
	EXPECT_EQ(FCrc::StrCrc32(TEXT("")), 0u);

	// Six characters make 24 bytes, low byte first: 0x00E9 becomes E9 00 00 00 and 0xD83D becomes
	// 3D D8 00 00. The lone surrogate is hashed as a plain value, not decoded as half of a pair.
	const uint8 Widened[] = { 'S', 0, 0, 0, 'e', 0, 0, 0, 'e', 0, 0, 0, 'd', 0, 0, 0, 0xE9, 0, 0, 0, 0x3D, 0xD8, 0, 0 };
	const TCHAR Text[] = { u'S', u'e', u'e', u'd', 0x00E9, 0xD83D, 0 };
	EXPECT_EQ(FCrc::StrCrc32(Text), ReferenceCrc32(Widened, sizeof(Widened)));
	// The character width of the source does not matter, only the values.
	EXPECT_EQ(FCrc::StrCrc32("Seed"), FCrc::StrCrc32(TEXT("Seed")));
	// The first 16 bytes of Widened are the four letters of "Seed"; 1234 is the CRC to continue
	// from.
	EXPECT_EQ(FCrc::StrCrc32(TEXT("Seed"), 1234u), ReferenceCrc32(Widened, 16, 1234u));
}

TEST(SHA1, KnownAnswers)
{
	struct FCase
	{
		std::string Input;
		const char* Digest;
	};
	// SHA-1 padding needs a marker byte and an 8-byte length, so 55 bytes is the most that fits
	// one 64-byte block. The third input has 56 bytes and needs a second block; the million
	// letters run through many.
	const FCase Cases[] = {
		{ "", "DA39A3EE5E6B4B0D3255BFEF95601890AFD80709" },
		{ "abc", "A9993E364706816ABA3E25717850C26C9CD0D89D" },
		{ "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983E441C3BD26EBAAE4AA1F95129E5E54670F1" },
		{ std::string(1000000, 'a'), "34AA973CD4C4DAA4F61EEB2BDBAD27316534016F" },
	};
	for (const FCase& Case : Cases)
	{
		const FSHAHash Hash = FSHA1::HashBuffer(Case.Input.data(), Case.Input.size());
		EXPECT_EQ(Hash.ToString(), FString(Case.Digest)) << Case.Input.size() << " bytes";
	}
}

TEST(SHA1, StreamingInUnevenPiecesEqualsOneShot)
{
	// Lengths around the 55/56/64-byte padding boundaries are where block handling goes wrong.
	for (size_t Length : { size_t(0), size_t(55), size_t(56), size_t(63), size_t(64), size_t(65), size_t(119), size_t(120), size_t(1000) })
	{
		const std::vector<uint8> Bytes = PatternBytes(Length, uint32(Length));
		uint8 OneShot[20];
		FSHA1::HashBuffer(Bytes.data(), Bytes.size(), OneShot);

		FSHA1 Sha;
		size_t Offset = 0;
		// Piece sizes go 1, 4, 13, 40, 50, 9 and so on. The + 1 keeps them above zero, so the loop
		// always advances. For length 65 the first four reach 58 and the fifth is cut to 7,
		// crossing the block edge in mid-piece. Length 0 makes no Update call at all.
		for (size_t Piece = 1; Offset < Length; Piece = Piece * 3 % 71 + 1)
		{
			const size_t Now = std::min(Piece, Length - Offset);
			Sha.Update(Bytes.data() + Offset, Now);
			Offset += Now;
		}
		// The digest can be fetched only after Final has added the padding.
		Sha.Final();
		uint8 Streamed[20];
		Sha.GetHash(Streamed);
		EXPECT_EQ(std::memcmp(OneShot, Streamed, 20), 0) << Length;
	}
}

TEST(SHA1, HashEqualityAndStringUpdate)
{
	const FSHAHash A = FSHA1::HashBuffer("abc", 3);
	FSHAHash B = A;
	EXPECT_TRUE(A == B);
	// Changes one bit of the last byte, so a comparison that stopped short of all 20 bytes would
	// miss it.
	B.Hash[19] ^= 1;
	EXPECT_TRUE(A != B);

	// Text hashes over its UTF-16 code units as stored.
	FSHA1 Sha;
	// The count is in characters, not bytes: 2 characters are hashed as 4 bytes, without a
	// terminator.
	Sha.UpdateWithString(TEXT("ab"), 2);
	const uint8 Units[] = { 'a', 0, 'b', 0 };
	EXPECT_EQ(Sha.Finalize(), FSHA1::HashBuffer(Units, sizeof(Units)));
}

TEST(SHA1, FinalIsKeptUntilReset)
{
	// A second Final or a late Update must not change a digest callers may already have read.
	FSHA1 Sha;
	Sha.Update(reinterpret_cast<const uint8*>("abc"), 3);
	const FSHAHash First = Sha.Finalize();
	Sha.Update(reinterpret_cast<const uint8*>("def"), 3);
	EXPECT_EQ(Sha.Finalize(), First);
	EXPECT_EQ(First.ToString(), FString(TEXT("A9993E364706816ABA3E25717850C26C9CD0D89D")));

	// Reset drops both the input and the kept digest, so finishing at once gives the digest of
	// empty input, the same as the first case in KnownAnswers.
	Sha.Reset();
	EXPECT_EQ(Sha.Finalize().ToString(), FString(TEXT("DA39A3EE5E6B4B0D3255BFEF95601890AFD80709")));
}

TEST(CityHash, KnownAnswers)
{
	// The algorithm's reference test data: a fixed pseudo-random megabyte, hashed at offset
	// I * I for length I, unseeded and with seed 1234567.
	std::vector<char> Data(1 << 20);
	// The expected hashes below hold only for exactly these bytes, so the start values, the order
	// of the steps and the added Index must stay as they are. The arithmetic wraps at 64 bits on
	// purpose.
	uint64 A = 9;
	uint64 B = 777;
	for (size_t Index = 0; Index < Data.size(); ++Index)
	{
		A += B;
		B += A;
		A = (A ^ (A >> 41)) * 0xc3a5c85c97cb3127ull;
		B = (B ^ (B >> 41)) * 0xc3a5c85c97cb3127ull + Index;
		Data[Index] = char(uint8(B >> 37));
	}
	struct FCase
	{
		uint32 Length;
		uint64 Hash;
		uint64 SeededHash;
	};
	const FCase Cases[] = {
		{ 0, 0x9ae16a3b2f90404full, 0x75106db890237a4aull },
		{ 1, 0x541150e87f415e96ull, 0x1aef0d24b3148a1aull },
		{ 2, 0x0f3786a4b25827c1ull, 0x34ee1a2bf767bd1cull },
		{ 3, 0xef923a7a1af78eabull, 0x79163b1e1e9a9b18ull },
	};
	for (const FCase& Case : Cases)
	{
		// Length 3 starts at offset 9, length 2 at offset 4, and length 0 at the very start.
		const char* Start = Data.data() + Case.Length * Case.Length;
		EXPECT_EQ(CityHash64(Start, Case.Length), Case.Hash) << Case.Length;
		EXPECT_EQ(CityHash64WithSeed(Start, Case.Length, 1234567), Case.SeededHash) << Case.Length;
	}
	EXPECT_EQ(CityHash64WithSeeds("", 0, 1234567, 0xc3a5c85c97cb3127ull), 0x3feac5f636039766ull);
}

TEST(CityHash, EveryByteOfEveryLengthClassMatters)
{
	// Each length exercises one branch of the algorithm (0-16, 17-32, 33-64, 65+ with and without
	// a partial last block); flipping any input bit must change the hash.
	for (uint32 Length : { 1u, 3u, 4u, 7u, 8u, 16u, 17u, 32u, 33u, 64u, 65u, 128u, 200u })
	{
		std::vector<uint8> Bytes = PatternBytes(Length, Length);
		const uint64 Base = CityHash64(reinterpret_cast<const char*>(Bytes.data()), Length);
		for (uint32 Index = 0; Index < Length; ++Index)
		{
			Bytes[Index] ^= 0x10;
			ASSERT_NE(CityHash64(reinterpret_cast<const char*>(Bytes.data()), Length), Base) << Length << " at " << Index;
			// Flipping the same bit again restores the byte, so each hash is compared with Base
			// over input that differs in one place only.
			Bytes[Index] ^= 0x10;
		}
	}
}

TEST(CityHash, DependsOnContentNotAlignmentAndPrefixesDiffer)
{
	const std::vector<uint8> Bytes = PatternBytes(301, 11);
	// The copy sits one byte further into its buffer, so the two inputs cannot both be aligned to
	// a word.
	std::vector<uint8> Shifted(Bytes.size() + 1);
	std::memcpy(Shifted.data() + 1, Bytes.data(), Bytes.size());

	std::set<uint64> Seen;
	for (uint32 Length = 0; Length <= 300; ++Length)
	{
		const uint64 Hash = CityHash64(reinterpret_cast<const char*>(Bytes.data()), Length);
		EXPECT_EQ(Hash, CityHash64(reinterpret_cast<const char*>(Shifted.data() + 1), Length)) << Length;
		Seen.insert(Hash);
	}
	// Lengths 0 to 300 make 301 hashes, and a set drops duplicates, so the full size means that no
	// two prefixes share a hash.
	EXPECT_EQ(Seen.size(), 301u);
}

TEST(CityHash, SeededFormsComposeFromTheUnseededHash)
{
	const char* Text = "seeded hashing of a short text";
	const uint32 Len = uint32(std::strlen(Text));
	const uint64 Plain = CityHash64(Text, Len);
	// The first seed is subtracted from the plain hash, wrapping if needed, and the result is
	// mixed with the second seed.
	EXPECT_EQ(CityHash64WithSeeds(Text, Len, 5, 9), CityHash128to64(Uint128_64(Plain - 5, 9)));
	// The one-seed form is the two-seed form with a fixed first seed, the same value that
	// KnownAnswers expects for empty input.
	EXPECT_EQ(CityHash64WithSeed(Text, Len, 9), CityHash64WithSeeds(Text, Len, 0x9ae16a3b2f90404full, 9));
	EXPECT_NE(CityHash64WithSeed(Text, Len, 1), CityHash64WithSeed(Text, Len, 2));
	// Swapping the halves must matter, or exchanging hash and seed would go unnoticed.
	EXPECT_NE(CityHash128to64(Uint128_64(1, 2)), CityHash128to64(Uint128_64(2, 1)));
}
