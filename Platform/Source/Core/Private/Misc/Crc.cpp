/*
 * Computes the reflected CRC-32 of a byte range, eight bytes per step. Tables filled at compile
 * time hold the effect of one byte followed by zero to seven zero bytes; MemCrc32 combines eight
 * such lookups and finishes a tail of up to seven bytes from the first table alone. CRCTablesSB8
 * exposes the same tables by reference.
 */
#include "Misc/Crc.h"

namespace
{
	struct FCrcTables
	{
		uint32 Tables[8][256];

		constexpr FCrcTables()
			: Tables{}
		{
			constexpr uint32 ReflectedPolynomial = 0xEDB88320u;
			for (uint32 Index = 0; Index < 256; ++Index)
			{
				uint32 Value = Index;
				for (int32 Bit = 0; Bit < 8; ++Bit)
				{
					Value = (Value & 1) ? (Value >> 1) ^ ReflectedPolynomial : (Value >> 1);
				}
				Tables[0][Index] = Value;
			}
			for (uint32 Index = 0; Index < 256; ++Index)
			{
				for (int32 Slice = 1; Slice < 8; ++Slice)
				{
					const uint32 Previous = Tables[Slice - 1][Index];
					Tables[Slice][Index] = (Previous >> 8) ^ Tables[0][Previous & 0xFF];
				}
			}
		}
	};

	// Built at compile time so that CRCs taken during static initialisation see filled tables.
	constexpr FCrcTables GCrcTables;
}

const uint32 (&FCrc::CRCTablesSB8)[8][256] = GCrcTables.Tables;

uint32 FCrc::MemCrc32(const void* InData, int32 Length, uint32 CRC)
{
	const uint8* Data = static_cast<const uint8*>(InData);
	// Inverted here and again on return, so the result of one call can be passed as CRC to the
	// next to continue over adjoining blocks; empty input returns CRC unchanged.
	CRC = ~CRC;
	if (!Data || Length <= 0)
	{
		return ~CRC;
	}

	const auto& T = GCrcTables.Tables;
	while (Length >= 8)
	{
		const uint32 One = (uint32(Data[0]) | (uint32(Data[1]) << 8) | (uint32(Data[2]) << 16) | (uint32(Data[3]) << 24)) ^ CRC;
		const uint32 Two = uint32(Data[4]) | (uint32(Data[5]) << 8) | (uint32(Data[6]) << 16) | (uint32(Data[7]) << 24);
		CRC = T[7][One & 0xFF] ^ T[6][(One >> 8) & 0xFF] ^ T[5][(One >> 16) & 0xFF] ^ T[4][One >> 24]
			^ T[3][Two & 0xFF] ^ T[2][(Two >> 8) & 0xFF] ^ T[1][(Two >> 16) & 0xFF] ^ T[0][Two >> 24];
		Data += 8;
		Length -= 8;
	}
	for (; Length > 0; --Length)
	{
		CRC = (CRC >> 8) ^ T[0][(CRC ^ *Data++) & 0xFF];
	}
	return ~CRC;
}
