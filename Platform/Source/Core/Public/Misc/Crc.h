#pragma once

#include "CoreTypes.h"

// CRC-32 with the reflected 0x04C11DB7 polynomial, inverted before and after, so results
// agree with zlib and with stored checksums.
struct FCrc
{
	// Slice-by-8 tables; row 0 is the classic byte-at-a-time table.
	static const uint32 (&CRCTablesSB8)[8][256];

	static uint32 MemCrc32(const void* Data, int32 Length, uint32 CRC = 0);

	// Every character is widened to 32 bits and fed least significant byte first, so the
	// hash of a text does not depend on the width of the character type holding it.
	template <typename CharType>
	static uint32 StrCrc32(const CharType* Data, uint32 CRC = 0)
	{
		CRC = ~CRC;
		if (Data)
		{
			for (; *Data; ++Data)
			{
				uint32 Ch = static_cast<uint32>(*Data);
				for (int32 Byte = 0; Byte < 4; ++Byte)
				{
					CRC = (CRC >> 8) ^ CRCTablesSB8[0][(CRC ^ Ch) & 0xFF];
					Ch >>= 8;
				}
			}
		}
		return ~CRC;
	}

	template <typename T>
	static uint32 TypeCrc32(const T& Data, uint32 CRC = 0)
	{
		return MemCrc32(&Data, static_cast<int32>(sizeof(Data)), CRC);
	}
};
