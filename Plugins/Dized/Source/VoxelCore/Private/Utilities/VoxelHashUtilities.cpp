/*
 * Hashes raw bytes with 32-bit Murmur3 rounds passed through MurmurHash64, and strings with
 * CityHash64. Changing a constant or the order of steps changes every resulting value.
 */
#include "Utilities/VoxelHashUtilities.h"

#include "Hash/CityHash.h"
#include "Misc/AssertionMacros.h"

#include <bit>
#include <cstring>

uint64 FVoxelUtilities::MurmurHashBytes(const void* Data, const int32 NumBytes, const uint32 Seed)
{
	const uint8* Bytes = static_cast<const uint8*>(Data);
	if (!ensureMsgf(NumBytes >= 0, TEXT("MurmurHashBytes: negative byte count %d"), NumBytes))
	{
		return MurmurHash64(uint64(Seed * 0x6D261E7Fu + HashSeed));
	}
	const int32 SafeNumBytes = NumBytes;
	const uint32 NumWords = uint32(SafeNumBytes) / 4;

	uint32 State = Seed * 0x6D261E7Fu + HashSeed;
	for (uint32 Index = 0; Index < NumWords; Index++)
	{
		uint32 Word;
		// Copied rather than dereferenced, because Data may not be aligned to four bytes.
		std::memcpy(&Word, Bytes + Index * 4, sizeof(Word));

		Word *= 0xcc9e2d51u;
		Word = std::rotl(Word, 15);
		Word *= 0x1b873593u;

		State ^= Word;
		State = std::rotl(State, 13);
		State = State * 5 + 0xe6546b64u;
	}

	// The last one to three bytes are packed first byte highest: 01 02 03 becomes 0x010203. With 7
	// bytes, one word is mixed and bytes 4 to 6 land here.
	uint32 Tail = 0;
	for (int32 Index = int32(NumWords) * 4; Index < SafeNumBytes; Index++)
	{
		Tail = (Tail << 8) | Bytes[Index];
	}

	return MurmurHash64(uint64(State ^ NumWords ^ Tail));
}

// Case matters, and no terminator is hashed: three characters are 6 bytes.
uint64 FVoxelUtilities::HashString(const FStringView String)
{
	static_assert(sizeof(TCHAR) == 2, "Hashes of strings are defined over UTF-16 code units");
	return CityHash64(reinterpret_cast<const char*>(String.GetData()), uint32(String.Len()) * uint32(sizeof(TCHAR)));
}
