/*
 * Maps case and classifies characters with constexpr arithmetic over fixed ranges, keeping no
 * state. Two code-point functions hold the case rules; TChar widens a character to an unsigned
 * code, passes it through them and narrows the result. The upper, lower and alphabetic tests rest
 * on that mapping, so a range added there changes them too, while the remaining character tests
 * mostly compare against ranges of their own.
 */
#pragma once

#include "CoreTypes.h"

#include <limits>
#include <type_traits>

namespace UE::Core::Private
{
	// Simple case mapping for the scripts the game's text uses: ASCII, Latin-1,
	// Latin Extended-A, Greek and Cyrillic. It is locale independent on purpose, so
	// that case-insensitive names and hashes are the same on every machine.
	constexpr uint32 ToUpperCodePoint(uint32 C)
	{
		if (C < 0x80)
		{
			return (C >= 'a' && C <= 'z') ? C - 32 : C;
		}
		// In these blocks a small letter sits 32 above its capital: 0xE9 becomes 0xC9. 0xF7 is the
		// division sign, and 0x3C2, the final sigma, would land on the unassigned 0x3A2, so both
		// stay unchanged.
		if ((C >= 0xE0 && C <= 0xFE && C != 0xF7) || (C >= 0x3B1 && C <= 0x3C9 && C != 0x3C2) || (C >= 0x430 && C <= 0x44F))
		{
			return C - 32;
		}
		if (C == 0xFF)
		{
			return 0x178;
		}
		if (C >= 0x450 && C <= 0x45F)
		{
			return C - 80;
		}
		// Pairs are adjacent here with the capital even, so clearing the lowest bit turns 0x101
		// into 0x100. The dotted and dotless i (0x130, 0x131) are not a pair of each other and are
		// left out.
		if ((C >= 0x100 && C <= 0x137 && C != 0x130 && C != 0x131) || (C >= 0x14A && C <= 0x177))
		{
			return C & ~1u;
		}
		// Parity is reversed in these runs, the capital being odd: 0x13A becomes 0x139, and 0x139
		// stays.
		if ((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E))
		{
			return (C & 1u) ? C : C - 1;
		}
		return C;
	}

	// Mirrors ToUpperCodePoint range by range; a pair added to one must go into the other, or
	// IsUpper and IsLower stop agreeing.
	constexpr uint32 ToLowerCodePoint(uint32 C)
	{
		if (C < 0x80)
		{
			return (C >= 'A' && C <= 'Z') ? C + 32 : C;
		}
		if ((C >= 0xC0 && C <= 0xDE && C != 0xD7) || (C >= 0x391 && C <= 0x3A9 && C != 0x3A2) || (C >= 0x410 && C <= 0x42F))
		{
			return C + 32;
		}
		if (C == 0x178)
		{
			return 0xFF;
		}
		if (C >= 0x400 && C <= 0x40F)
		{
			return C + 80;
		}
		if ((C >= 0x100 && C <= 0x137 && C != 0x130 && C != 0x131) || (C >= 0x14A && C <= 0x177))
		{
			return C | 1u;
		}
		if ((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E))
		{
			return (C & 1u) ? C + 1 : C;
		}
		return C;
	}
}

// Character classification and case mapping for one character type.
template <typename CharType>
struct TChar
{
	static constexpr uint32 ToUnsigned(CharType Char)
	{
		// Casting to the unsigned type of the same width first prevents sign extension: a signed
		// char holding 0xC3 gives 0xC3, not 0xFFFFFFC3.
		return static_cast<uint32>(static_cast<std::make_unsigned_t<CharType>>(Char));
	}

	// Narrow text is UTF-8, whose bytes above 0x7F are parts of sequences: only ASCII
	// is mapped there.
	static constexpr bool bIsNarrow = sizeof(CharType) == 1;

	static constexpr CharType ToUpper(CharType Char)
	{
		if (bIsNarrow && ToUnsigned(Char) >= 0x80)
		{
			return Char;
		}
		const uint32 Upper = UE::Core::Private::ToUpperCodePoint(ToUnsigned(Char));
		return Upper <= uint32(std::numeric_limits<std::make_unsigned_t<CharType>>::max()) ? static_cast<CharType>(Upper) : Char;
	}
	static constexpr CharType ToLower(CharType Char)
	{
		if (bIsNarrow && ToUnsigned(Char) >= 0x80)
		{
			return Char;
		}
		const uint32 Lower = UE::Core::Private::ToLowerCodePoint(ToUnsigned(Char));
		return Lower <= uint32(std::numeric_limits<std::make_unsigned_t<CharType>>::max()) ? static_cast<CharType>(Lower) : Char;
	}
	static constexpr bool IsUpper(CharType Char)
	{
		return ToLower(Char) != Char;
	}
	static constexpr bool IsLower(CharType Char)
	{
		// The mapping has no capital for 0xDF, the sharp s, so ToUpper returns it unchanged and it
		// has to be named here to count as lower case.
		return ToUpper(Char) != Char || (!bIsNarrow && ToUnsigned(Char) == 0xDF);
	}
	static constexpr bool IsAlpha(CharType Char)
	{
		return IsUpper(Char) || IsLower(Char);
	}
	static constexpr bool IsDigit(CharType Char)
	{
		return Char >= CharType('0') && Char <= CharType('9');
	}
	static constexpr bool IsAlnum(CharType Char)
	{
		return IsAlpha(Char) || IsDigit(Char);
	}
	static constexpr bool IsHexDigit(CharType Char)
	{
		return IsDigit(Char) || (Char >= CharType('a') && Char <= CharType('f')) || (Char >= CharType('A') && Char <= CharType('F'));
	}
	// The value of a hexadecimal digit, or -1 for any other character.
	static constexpr int32 HexDigitValue(CharType Char)
	{
		if (IsDigit(Char))
		{
			return int32(Char - CharType('0'));
		}
		if (Char >= CharType('a') && Char <= CharType('f'))
		{
			return int32(Char - CharType('a')) + 10;
		}
		if (Char >= CharType('A') && Char <= CharType('F'))
		{
			return int32(Char - CharType('A')) + 10;
		}
		return -1;
	}
	static constexpr bool IsOctDigit(CharType Char)
	{
		return Char >= CharType('0') && Char <= CharType('7');
	}
	static constexpr bool IsUnderscore(CharType Char)
	{
		return Char == CharType('_');
	}
	static constexpr bool IsPunct(CharType Char)
	{
		const uint32 C = ToUnsigned(Char);
		// The four ASCII runs around the digits and letters; '_' (0x5F) falls in the third.
		return (C >= 0x21 && C <= 0x2F) || (C >= 0x3A && C <= 0x40) || (C >= 0x5B && C <= 0x60) || (C >= 0x7B && C <= 0x7E);
	}
	static constexpr bool IsPrint(CharType Char)
	{
		const uint32 C = ToUnsigned(Char);
		return C >= 0x20 && C != 0x7F;
	}
	static constexpr bool IsWhitespace(CharType Char)
	{
		const uint32 C = ToUnsigned(Char);
		return C == ' ' || (C >= 0x09 && C <= 0x0D) || C == 0x85 || C == 0xA0 || C == 0x1680 || (C >= 0x2000 && C <= 0x200A) || C == 0x2028
			|| C == 0x2029 || C == 0x202F || C == 0x205F || C == 0x3000;
	}
	static constexpr bool IsLinebreak(CharType Char)
	{
		const uint32 C = ToUnsigned(Char);
		return (C >= 0x0A && C <= 0x0D) || C == 0x85 || C == 0x2028 || C == 0x2029;
	}
	static constexpr int32 ConvertCharDigitToInt(CharType Char)
	{
		// There is no range check: '7' gives 7 but 'A' gives 17, so callers test with IsDigit
		// first.
		return static_cast<int32>(Char) - '0';
	}
};

using FChar = TChar<TCHAR>;
using FCharWide = TChar<WIDECHAR>;
using FCharAnsi = TChar<ANSICHAR>;
