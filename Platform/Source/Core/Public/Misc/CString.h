/*
 * Provides C-string comparison, search, copying and number parsing for one character type at a
 * time, with aliases for the engine's four. The public functions are thin layers over a few shared
 * loops: the comparisons end in Strncmp or Strnicmp, the substring searches in FindSubstring, and
 * the integer parsers in ParseUnsigned, which yields a magnitude and a sign that each caller then
 * fits to its own range. Floating-point text is first narrowed to a char buffer and handed to one
 * locale-independent parser. Strings must be terminated, and only Strlen and the substring
 * searches accept null.
 */
#pragma once

#include "CoreTypes.h"
#include "Misc/Char.h"

#include <limits>

namespace UE::Core::Private
{
	// strtod in the "C" locale, whatever locale the process runs in.
	double ParseDouble(const char* Text);
}

namespace ESearchCase
{
	enum Type
	{
		CaseSensitive,
		IgnoreCase,
	};
}

namespace ESearchDir
{
	enum Type
	{
		FromStart,
		FromEnd,
	};
}

// C-string helpers over one character type. Parsers read ASCII digits only and never
// depend on the process locale.
template <typename T>
struct TCString
{
	using CharType = T;

	static int32 Strlen(const CharType* String)
	{
		int32 Length = 0;
		if (String)
		{
			while (String[Length])
			{
				++Length;
			}
		}
		return Length;
	}

	// The unbounded comparisons stop at the first terminator, which the bounded ones
	// reach before any count does.
	static int32 Strcmp(const CharType* A, const CharType* B)
	{
		return Strncmp(A, B, std::numeric_limits<SIZE_T>::max());
	}

	static int32 Strncmp(const CharType* A, const CharType* B, SIZE_T Count)
	{
		for (; Count > 0; --Count, ++A, ++B)
		{
			// Compared as unsigned values, so that characters from 0x80 up sort after ASCII even
			// where the character type is signed. The result is -1, 0 or 1, and a Count of 0
			// compares equal.
			const uint32 CharA = TChar<CharType>::ToUnsigned(*A);
			const uint32 CharB = TChar<CharType>::ToUnsigned(*B);
			if (CharA != CharB)
			{
				return CharA < CharB ? -1 : 1;
			}
			if (CharA == 0)
			{
				return 0;
			}
		}
		return 0;
	}

	static int32 Stricmp(const CharType* A, const CharType* B)
	{
		return Strnicmp(A, B, std::numeric_limits<SIZE_T>::max());
	}

	static int32 Strnicmp(const CharType* A, const CharType* B, SIZE_T Count)
	{
		for (; Count > 0; --Count, ++A, ++B)
		{
			// Folding to lower case affects order as well as equality: an underscore (0x5F) sorts
			// after "A" (0x41) in Strncmp but before it here, where "A" counts as "a" (0x61).
			const uint32 CharA = TChar<CharType>::ToUnsigned(TChar<CharType>::ToLower(*A));
			const uint32 CharB = TChar<CharType>::ToUnsigned(TChar<CharType>::ToLower(*B));
			if (CharA != CharB)
			{
				return CharA < CharB ? -1 : 1;
			}
			if (CharA == 0)
			{
				return 0;
			}
		}
		return 0;
	}

	static const CharType* Strstr(const CharType* String, const CharType* Find)
	{
		return FindSubstring(String, Find, ESearchCase::CaseSensitive);
	}
	static CharType* Strstr(CharType* String, const CharType* Find)
	{
		// Casting const away is valid because the result points into String, which the caller
		// passed as writable.
		return const_cast<CharType*>(FindSubstring(String, Find, ESearchCase::CaseSensitive));
	}
	static const CharType* Stristr(const CharType* String, const CharType* Find)
	{
		return FindSubstring(String, Find, ESearchCase::IgnoreCase);
	}
	static CharType* Stristr(CharType* String, const CharType* Find)
	{
		return const_cast<CharType*>(FindSubstring(String, Find, ESearchCase::IgnoreCase));
	}

	static const CharType* Strchr(const CharType* String, CharType Char)
	{
		for (;; ++String)
		{
			// The match is tested before the terminator, so searching for 0 returns the address of
			// the terminator instead of null. Strrchr keeps the same order.
			if (*String == Char)
			{
				return String;
			}
			if (*String == 0)
			{
				return nullptr;
			}
		}
	}
	static const CharType* Strrchr(const CharType* String, CharType Char)
	{
		const CharType* Last = nullptr;
		for (;; ++String)
		{
			if (*String == Char)
			{
				Last = String;
			}
			if (*String == 0)
			{
				return Last;
			}
		}
	}

	// Copies at most DestCount - 1 characters and always terminates the destination.
	static CharType* Strcpy(CharType* Dest, SIZE_T DestCount, const CharType* Src)
	{
		// There is no room even for a terminator, so nothing is written.
		if (DestCount == 0)
		{
			return Dest;
		}
		SIZE_T Index = 0;
		// One place is held back for the terminator: with a DestCount of 4, "hello" is cut to
		// "hel".
		for (; Index + 1 < DestCount && Src[Index]; ++Index)
		{
			Dest[Index] = Src[Index];
		}
		Dest[Index] = 0;
		return Dest;
	}
	// The destination must have room for the whole source and its terminator.
	static CharType* Strcpy(CharType* Dest, const CharType* Src)
	{
		CharType* Out = Dest;
		while ((*Out++ = *Src++) != 0)
		{
		}
		return Dest;
	}
	// Copies at most MaxLen - 1 characters and always terminates the destination.
	static CharType* Strncpy(CharType* Dest, const CharType* Src, int32 MaxLen)
	{
		// Unlike strncpy in C, this does not pad the rest of the buffer with zeros. A MaxLen of 0
		// or less leaves Dest as it was.
		return MaxLen > 0 ? Strcpy(Dest, SIZE_T(MaxLen), Src) : Dest;
	}
	static CharType* Strcat(CharType* Dest, SIZE_T DestCount, const CharType* Src)
	{
		// DestCount is the size of the whole buffer, not the space left. With 8 places holding
		// "abc", 5 remain, so appending "defgh" adds four characters and gives "abcdefg".
		const SIZE_T Length = SIZE_T(Strlen(Dest));
		if (Length < DestCount)
		{
			Strcpy(Dest + Length, DestCount - Length, Src);
		}
		return Dest;
	}

	// Leading white space, an optional sign, then digits in Base (0 picks 8, 10 or 16
	// from the prefix as C does). Out-of-range values saturate. End receives the first
	// character not parsed, or String when nothing was.
	static int64 Strtoi64(const CharType* String, CharType** End, int32 Base)
	{
		bool bNegative = false;
		const uint64 Magnitude = ParseUnsigned(String, End, Base, bNegative);
		if (bNegative)
		{
			// A magnitude of 2^63 is the int64 minimum itself but has no positive int64 form, so
			// it is returned directly rather than converted and negated.
			return Magnitude >= uint64(1) << 63 ? std::numeric_limits<int64>::min() : -int64(Magnitude);
		}
		return Magnitude > uint64(std::numeric_limits<int64>::max()) ? std::numeric_limits<int64>::max() : int64(Magnitude);
	}
	static uint64 Strtoui64(const CharType* String, CharType** End, int32 Base)
	{
		bool bNegative = false;
		const uint64 Magnitude = ParseUnsigned(String, End, Base, bNegative);
		return bNegative ? uint64(0) - Magnitude : Magnitude;
	}
	static int32 Strtoi(const CharType* String, CharType** End, int32 Base)
	{
		// Parsing in 64 bits first lets the clamp see the true value: "3000000000" gives
		// 2147483647 instead of wrapping.
		return ClampToInt32(Strtoi64(String, End, Base));
	}

	static int32 Atoi(const CharType* String)
	{
		return ClampToInt32(Strtoi64(String, nullptr, 10));
	}
	static int64 Atoi64(const CharType* String)
	{
		return Strtoi64(String, nullptr, 10);
	}
	static float Atof(const CharType* String)
	{
		return static_cast<float>(Atod(String));
	}
	static double Atod(const CharType* String);

	// "true", "yes" and "on" are true, "false", "no" and "off" false (ignoring case);
	// any other text is true when it reads as a non-zero integer.
	static bool ToBool(const CharType* String);

	// An optional sign, then digits with at most one dot; at least one digit.
	static bool IsNumeric(const CharType* String)
	{
		if (*String == CharType('-') || *String == CharType('+'))
		{
			++String;
		}
		bool bHasDot = false;
		bool bHasDigit = false;
		for (; *String; ++String)
		{
			if (*String == CharType('.'))
			{
				if (bHasDot)
				{
					return false;
				}
				bHasDot = true;
			}
			else if (TChar<CharType>::IsDigit(*String))
			{
				bHasDigit = true;
			}
			else
			{
				return false;
			}
		}
		// Requiring a digit rejects "", "-" and ".", while "5." and ".5" pass. Spaces and
		// exponents were already refused in the loop.
		return bHasDigit;
	}

	static const CharType* Spc(int32 NumSpaces);

private:
	static int32 ClampToInt32(int64 Value)
	{
		return Value < std::numeric_limits<int32>::min() ? std::numeric_limits<int32>::min()
			: Value > std::numeric_limits<int32>::max()	 ? std::numeric_limits<int32>::max()
														 : int32(Value);
	}

	static int32 DigitValue(CharType Char)
	{
		if (Char >= CharType('0') && Char <= CharType('9'))
		{
			return int32(Char - CharType('0'));
		}
		if (Char >= CharType('a') && Char <= CharType('z'))
		{
			return int32(Char - CharType('a')) + 10;
		}
		if (Char >= CharType('A') && Char <= CharType('Z'))
		{
			return int32(Char - CharType('A')) + 10;
		}
		// Larger than the highest base, 36, so any other character, the terminator included, ends
		// the digit loop.
		return 99;
	}

	static uint64 ParseUnsigned(const CharType* String, CharType** End, int32 Base, bool& bOutNegative)
	{
		const CharType* Cursor = String;
		while (TChar<CharType>::IsWhitespace(*Cursor))
		{
			++Cursor;
		}
		bOutNegative = false;
		if (*Cursor == CharType('-') || *Cursor == CharType('+'))
		{
			bOutNegative = *Cursor == CharType('-');
			++Cursor;
		}
		// The prefix counts only when a hex digit follows. "0xg" in base 0 therefore reads as
		// octal 0, and End points at the x. Each test runs only if the one before it held, so
		// nothing past the terminator is read.
		const bool bHexPrefix = Cursor[0] == CharType('0') && (Cursor[1] == CharType('x') || Cursor[1] == CharType('X')) && DigitValue(Cursor[2]) < 16;
		if ((Base == 0 || Base == 16) && bHexPrefix)
		{
			Cursor += 2;
			Base = 16;
		}
		else if (Base == 0)
		{
			Base = Cursor[0] == CharType('0') ? 8 : 10;
		}
		uint64 Value = 0;
		bool bOverflow = false;
		const CharType* DigitsStart = Cursor;
		// Any other base parses no digits and gives 0.
		if (Base >= 2 && Base <= 36)
		{
			for (int32 Digit = DigitValue(*Cursor); Digit < Base; Digit = DigitValue(*++Cursor))
			{
				// Tested before the multiplication, which could wrap. In base 10 the limit for
				// digit 5 is 1844674407370955161, and that value followed by 5 is exactly the
				// uint64 maximum; for digit 6 the limit is one lower, so the same value overflows.
				// The loop goes on after an overflow so that End still lands behind the whole
				// number.
				if (Value > (std::numeric_limits<uint64>::max() - uint64(Digit)) / uint64(Base))
				{
					bOverflow = true;
				}
				Value = Value * uint64(Base) + uint64(Digit);
			}
		}
		// Without digits End goes back to the very start, before any white space or sign, so a
		// caller can detect failure by comparing End with String.
		if (End)
		{
			*End = const_cast<CharType*>(Cursor == DigitsStart ? String : Cursor);
		}
		return bOverflow ? std::numeric_limits<uint64>::max() : Value;
	}

	static const CharType* FindSubstring(const CharType* String, const CharType* Find, ESearchCase::Type SearchCase)
	{
		if (!String || !Find)
		{
			return nullptr;
		}
		const int32 FindLength = Strlen(Find);
		// A comparison near the end stops at String's terminator, so it cannot run past it. An
		// empty Find matches at the first position, or at the terminator if String is empty too,
		// which the last return covers.
		for (; *String; ++String)
		{
			if ((SearchCase == ESearchCase::CaseSensitive ? Strncmp(String, Find, FindLength) : Strnicmp(String, Find, FindLength)) == 0)
			{
				return String;
			}
		}
		return FindLength == 0 ? String : nullptr;
	}
};

using FCString = TCString<TCHAR>;
using FCStringAnsi = TCString<ANSICHAR>;
using FCStringWide = TCString<WIDECHAR>;
using FCStringUtf8 = TCString<UTF8CHAR>;

template <typename T>
double TCString<T>::Atod(const CharType* String)
{
	// Only the characters a number can hold are copied, so the C parser sees plain ASCII.
	char Buffer[128];
	int32 Length = 0;
	// Skipped before copying, so that leading space does not use up the buffer.
	while (TChar<CharType>::IsWhitespace(*String))
	{
		++String;
	}
	// At most 127 characters are copied, which leaves one place for the terminator.
	for (; *String && Length < int32(sizeof(Buffer)) - 1; ++String)
	{
		const uint32 Char = TChar<CharType>::ToUnsigned(*String);
		if (Char >= 0x80)
		{
			break;
		}
		Buffer[Length++] = char(Char);
	}
	Buffer[Length] = 0;
	return UE::Core::Private::ParseDouble(Buffer);
}

template <typename T>
bool TCString<T>::ToBool(const CharType* String)
{
	// Spelled out as character arrays because a string literal has one fixed character type, while
	// CharType varies.
	static constexpr CharType True[] = {'t', 'r', 'u', 'e', 0};
	static constexpr CharType Yes[] = {'y', 'e', 's', 0};
	static constexpr CharType On[] = {'o', 'n', 0};
	static constexpr CharType False[] = {'f', 'a', 'l', 's', 'e', 0};
	static constexpr CharType No[] = {'n', 'o', 0};
	static constexpr CharType Off[] = {'o', 'f', 'f', 0};
	if (Stricmp(String, True) == 0 || Stricmp(String, Yes) == 0 || Stricmp(String, On) == 0)
	{
		return true;
	}
	if (Stricmp(String, False) == 0 || Stricmp(String, No) == 0 || Stricmp(String, Off) == 0)
	{
		return false;
	}
	// The text is read as an integer, so "2" is true, but "0.5" stops at the dot and is false, as
	// is text with no leading number.
	return Atoi64(String) != 0;
}

template <typename T>
const typename TCString<T>::CharType* TCString<T>::Spc(int32 NumSpaces)
{
	static constexpr int32 MaxSpaces = 255;
	// One shared buffer for each character type, filled on the first call; callers must not free
	// it.
	static const struct FSpaces
	{
		CharType Chars[MaxSpaces + 1];
		FSpaces()
		{
			for (int32 Index = 0; Index < MaxSpaces; ++Index)
			{
				Chars[Index] = CharType(' ');
			}
			Chars[MaxSpaces] = 0;
		}
	} Spaces;
	NumSpaces = NumSpaces < 0 ? 0 : NumSpaces > MaxSpaces ? MaxSpaces : NumSpaces;
	// Returns the tail of the buffer: 3 spaces start at offset 252 and run to the terminator at
	// 255. Requests above 255 give 255 spaces, and negative ones an empty string.
	return Spaces.Chars + (MaxSpaces - NumSpaces);
}
