#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"

#include <charconv>
#include <cmath>
#include <string>
#include <type_traits>

namespace UE::Core::Private
{
	// Reads a whole text as a number of type T: an optional sign and decimal digits for integers
	// (in range), decimal or exponent notation for floating point. Surrounding whitespace is
	// allowed; anything else makes it fail and leaves Out untouched. Console values, command-line
	// values and config values all go through this, so "3x" is refused the same way everywhere.
	template <typename T>
	bool ParseNumberStrict(const TCHAR* Begin, const TCHAR* End, T& Out)
	{
		while (Begin < End && (*Begin == u' ' || *Begin == u'\t' || *Begin == u'\r' || *Begin == u'\n'))
		{
			++Begin;
		}
		while (End > Begin && (End[-1] == u' ' || End[-1] == u'\t' || End[-1] == u'\r' || End[-1] == u'\n'))
		{
			--End;
		}
		// Long enough for any double in fixed notation as the maths types print them: the
		// largest, with a sign and three decimals, takes 314 characters.
		if (Begin == End || End - Begin > 320)
		{
			return false;
		}
		std::string Ascii;
		for (const TCHAR* It = Begin; It < End; ++It)
		{
			if (*It > 0x7F)
			{
				return false;
			}
			Ascii.push_back(char(*It));
		}
		const char* First = Ascii.data();
		const char* Last = First + Ascii.size();
		if (*First == '+')
		{
			++First;
			if (First == Last || *First == '-' || *First == '+')
			{
				return false;
			}
		}
		T Value{};
		std::from_chars_result Result;
		if constexpr (std::is_floating_point_v<T>)
		{
			Result = std::from_chars(First, Last, Value, std::chars_format::general);
			if (Result.ec == std::errc() && !std::isfinite(Value))
			{
				return false;
			}
		}
		else
		{
			Result = std::from_chars(First, Last, Value, 10);
		}
		if (Result.ec != std::errc() || Result.ptr != Last)
		{
			return false;
		}
		Out = Value;
		return true;
	}

	template <typename T>
	bool ParseNumberStrict(const TCHAR* Text, T& Out)
	{
		const TCHAR* End = Text;
		while (*End)
		{
			++End;
		}
		return ParseNumberStrict(Text, End, Out);
	}

	// The shortest text that reads back as the same value ("0.1", "3", "-2.5e-07").
	template <typename T>
	FString FormatNumber(T Value)
	{
		char Buffer[64];
		const std::to_chars_result Result = std::to_chars(Buffer, Buffer + sizeof(Buffer) - 1, Value);
		*Result.ptr = 0;
		TCHAR Wide[64];
		int32 Index = 0;
		for (const char* It = Buffer; *It; ++It)
		{
			Wide[Index++] = TCHAR(*It);
		}
		Wide[Index] = 0;
		return FString(Wide);
	}

	// Reads "true/yes/on" or "false/no/off" (any case) or a number (non-zero is true), as ParseNumberStrict reads numbers.
	inline bool ParseBoolStrict(const TCHAR* Text, bool& Out)
	{
		if (!Text)
		{
			return false;
		}
		const TCHAR* Begin = Text;
		while (*Begin == u' ' || *Begin == u'\t')
		{
			++Begin;
		}
		const TCHAR* End = Begin;
		while (*End)
		{
			++End;
		}
		while (End > Begin && (End[-1] == u' ' || End[-1] == u'\t' || End[-1] == u'\r' || End[-1] == u'\n'))
		{
			--End;
		}
		const auto Is = [Begin, End](const char* Word)
		{
			const TCHAR* It = Begin;
			for (; *Word; ++Word, ++It)
			{
				if (It == End || (*It | 0x20) != *Word)
				{
					return false;
				}
			}
			return It == End;
		};
		if (Is("true") || Is("yes") || Is("on"))
		{
			Out = true;
			return true;
		}
		if (Is("false") || Is("no") || Is("off"))
		{
			Out = false;
			return true;
		}
		double Number = 0.0;
		if (ParseNumberStrict(Begin, End, Number))
		{
			Out = Number != 0.0;
			return true;
		}
		return false;
	}
}
