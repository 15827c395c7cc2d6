/*
 * Creates, formats and parses 128-bit identifiers held as four 32-bit words. NewGuid draws from
 * one process-wide generator behind a mutex. AppendString writes every text form, and ParseExact
 * uses its output for an all-ones GUID as the template to read against, so changing a format
 * string also changes what is accepted. Parse chooses the form from the length of the text.
 */
#include "Misc/Guid.h"
#include "Misc/Char.h"

#include <chrono>
#include <mutex>
#include <random>

namespace
{
	struct FGuidRandom
	{
		std::mutex Mutex;
		std::mt19937_64 Engine;

		FGuidRandom()
		{
			std::random_device Device;
			const uint64 Time = uint64(std::chrono::high_resolution_clock::now().time_since_epoch().count());
			// The standard allows random_device to be deterministic, so the clock is mixed in to
			// vary the seed between runs.
			std::seed_seq Seq{Device(), Device(), Device(), Device(), uint32(Time), uint32(Time >> 32)};
			Engine.seed(Seq);
		}
	};

	FGuidRandom& GetGuidRandom()
	{
		static FGuidRandom Instance;
		return Instance;
	}


	// Works because no format has a literal F in its punctuation; one that did would be taken for
	// a digit position.
	bool IsHexPlaceholder(TCHAR Char)
	{
		return Char == TEXT('F') || Char == TEXT('f');
	}

	// Every form lists the 32 hexadecimal digits of A, B, C and D in order, with fixed punctuation
	// between them; the form written for an all-ones GUID marks where the digits go.
	FString GetFormatPattern(EGuidFormats Format)
	{
		return FGuid(0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF).ToString(Format);
	}
}

FGuid::FGuid(const FString& InGuidStr)
{
	if (!Parse(InGuidStr, *this))
	{
		// A failed Parse writes nothing to this object, so its words have to be set here.
		Invalidate();
	}
}

FGuid FGuid::NewGuid()
{
	FGuidRandom& Random = GetGuidRandom();
	std::lock_guard Lock(Random.Mutex);
	FGuid Result;
	do
	{
		const uint64 High = Random.Engine();
		const uint64 Low = Random.Engine();
		// Drawn again if the words happen to form the invalid GUID, so the caller always gets a
		// valid one.
		Result = FGuid(uint32(High >> 32), uint32(High), uint32(Low >> 32), uint32(Low));
	} while (!Result.IsValid());
	return Result;
}

uint32& FGuid::operator[](int32 Index)
{
	switch (Index)
	{
	case 0: return A;
	case 1: return B;
	case 2: return C;
	default: return D;
	}
}

const uint32& FGuid::operator[](int32 Index) const
{
	switch (Index)
	{
	case 0: return A;
	case 1: return B;
	case 2: return C;
	default: return D;
	}
}

FString FGuid::ToString(EGuidFormats Format) const
{
	FString Result;
	AppendString(Result, Format);
	return Result;
}

void FGuid::AppendString(FString& Out, EGuidFormats Format) const
{
	switch (Format)
	{
	case EGuidFormats::DigitsLower:
		Out += FString::Printf(TEXT("%08x%08x%08x%08x"), A, B, C, D);
		break;
	case EGuidFormats::DigitsWithHyphens:
		// B and C are split into halves and D follows C's low half without a hyphen, giving groups
		// of 8-4-4-4-12 digits: B = 0x12345678 appears as 1234-5678.
		Out += FString::Printf(TEXT("%08X-%04X-%04X-%04X-%04X%08X"), A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
		break;
	case EGuidFormats::DigitsWithHyphensLower:
		Out += FString::Printf(TEXT("%08x-%04x-%04x-%04x-%04x%08x"), A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
		break;
	case EGuidFormats::DigitsWithHyphensInBraces:
		Out += FString::Printf(TEXT("{%08X-%04X-%04X-%04X-%04X%08X}"), A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
		break;
	case EGuidFormats::DigitsWithHyphensInParentheses:
		Out += FString::Printf(TEXT("(%08X-%04X-%04X-%04X-%04X%08X)"), A, B >> 16, B & 0xFFFF, C >> 16, C & 0xFFFF, D);
		break;
	case EGuidFormats::HexValuesInBraces:
		// C and D are written as single bytes, highest first: C = 0x89ABCDEF gives
		// 0x89,0xAB,0xCD,0xEF.
		Out += FString::Printf(TEXT("{0x%08X,0x%04X,0x%04X,{0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X,0x%02X}}"),
			A, B >> 16, B & 0xFFFF,
			C >> 24, (C >> 16) & 0xFF, (C >> 8) & 0xFF, C & 0xFF,
			D >> 24, (D >> 16) & 0xFF, (D >> 8) & 0xFF, D & 0xFF);
		break;
	case EGuidFormats::UniqueObjectGuid:
		Out += FString::Printf(TEXT("%08X-%08X-%08X-%08X"), A, B, C, D);
		break;
	case EGuidFormats::Digits:
	default:
		Out += FString::Printf(TEXT("%08X%08X%08X%08X"), A, B, C, D);
		break;
	}
}

bool FGuid::ParseExact(const FString& GuidString, EGuidFormats Format, FGuid& OutGuid)
{
	const FString Pattern = GetFormatPattern(Format);
	if (GuidString.Len() != Pattern.Len())
	{
		return false;
	}

	uint32 Words[4] = {0, 0, 0, 0};
	int32 DigitCount = 0;
	for (int32 Index = 0; Index < Pattern.Len(); ++Index)
	{
		const TCHAR Expected = Pattern[Index];
		const TCHAR Actual = GuidString[Index];
		if (IsHexPlaceholder(Expected))
		{
			const int32 Digit = FChar::HexDigitValue(Actual);
			if (Digit < 0)
			{
				return false;
			}
			// Eight digits fill one word, highest first: digits 0 to 7 go to Words[0], and
			// "0000002A" builds up to 2, then 2 * 16 + 10 = 42.
			uint32& Word = Words[DigitCount / 8];
			Word = (Word << 4) | uint32(Digit);
			++DigitCount;
		}
		else if (Actual != Expected)
		{
			return false;
		}
	}
	if (DigitCount != 32)
	{
		return false;
	}

	// Assigned only after the whole text has matched, so a refused text leaves OutGuid unchanged.
	OutGuid = FGuid(Words[0], Words[1], Words[2], Words[3]);
	return true;
}

bool FGuid::Parse(const FString& GuidString, FGuid& OutGuid)
{
	// The lengths follow from 32 digits plus punctuation: four hyphens make 36, an enclosing pair
	// 38, three hyphens 35. Braces and parentheses share 38, so the first character decides.
	// Surrounding spaces are not trimmed and make the text fail.
	const int32 Length = GuidString.Len();
	if (Length == 32)
	{
		return ParseExact(GuidString, EGuidFormats::Digits, OutGuid);
	}
	if (Length == 36)
	{
		return ParseExact(GuidString, EGuidFormats::DigitsWithHyphens, OutGuid);
	}
	if (Length == 38)
	{
		if (GuidString[0] == TEXT('{'))
		{
			return ParseExact(GuidString, EGuidFormats::DigitsWithHyphensInBraces, OutGuid);
		}
		return ParseExact(GuidString, EGuidFormats::DigitsWithHyphensInParentheses, OutGuid);
	}
	if (Length == 68)
	{
		return ParseExact(GuidString, EGuidFormats::HexValuesInBraces, OutGuid);
	}
	if (Length == 35)
	{
		return ParseExact(GuidString, EGuidFormats::UniqueObjectGuid, OutGuid);
	}
	return false;
}
