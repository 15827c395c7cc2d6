/*
 * Turns seed text into an integer by CRC, with 0 for empty text, and generates eight-letter seeds
 * that depend only on the number passed in.
 */
#include "PinTypes/VoxelSeed.h"
#include "Misc/Crc.h"

#include <cstring>

FVoxelSeed FVoxelExposedSeed::ToSeed() const
{
	return FVoxelSeed(Seed.IsEmpty() ? 0 : static_cast<int32>(FCrc::StrCrc32(*Seed)));
}

void FVoxelExposedSeed::Randomize(FVoxelExposedSeed& Seed, const uint32 Number)
{
	uint32 State = Number;
	Seed.Seed.Reset();
	for (int32 Index = 0; Index < 8; ++Index)
	{
		State = State * 196314165u + 907633515u;
		// The top 23 bits as the mantissa of a float in [1, 2).
		const uint32 Bits = 0x3F800000u | (State >> 9);
		float Fraction;
		std::memcpy(&Fraction, &Bits, sizeof(Fraction));
		Fraction -= 1.f;
		// Fraction stays below 1, so the letter runs from A to Z; 0.5 gives 13, which is N.
		Seed.Seed.AppendChar(TCHAR('A' + int32(Fraction * 26.f)));
	}
}
