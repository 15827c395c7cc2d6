/*
 * Turns durations, plain numbers and distances into short display text, and examines or tidies
 * text. The formatters scale a value to a fitting unit, choose how many decimals to show, let
 * FText format the number and append the unit. Number and distance formatting work on the
 * magnitude and multiply the sign back in at the end.
 */
#include "Utilities/VoxelTextUtilities.h"

#include "Misc/AssertionMacros.h"

#include <cmath>

namespace
{
	// Digits after the point so that the number shows NumSignificantDigits digits in all;
	// values below 1 get them all after the point.
	int32 GetNumFractionalDigits(const double Value, const int32 NumSignificantDigits)
	{
		if (Value < 1)
		{
			return NumSignificantDigits;
		}
		// 123.4 truncates to 123, whose logarithm is about 2.09, giving 3 integral digits; 4
		// significant digits then leave 1 decimal. Value must be finite, which the callers check
		// first.
		const int32 NumIntegralDigits = int32(std::floor(std::log10(std::trunc(Value)))) + 1;
		return NumSignificantDigits > NumIntegralDigits ? NumSignificantDigits - NumIntegralDigits : 0;
	}

	FText FormatWithFractionalDigits(const double Value, const int32 NumFractionalDigits)
	{
		FNumberFormattingOptions Options;
		Options.MinimumFractionalDigits = NumFractionalDigits;
		Options.MaximumFractionalDigits = NumFractionalDigits;
		return FText::AsNumber(Value, &Options);
	}

	// Zero, negative zero and NaN all give 0. Multiplying by it turns negative zero into plain
	// zero, so no stray minus sign is shown.
	double GetSign(const double Value)
	{
		return Value > 0 ? 1.0 : (Value < 0 ? -1.0 : 0.0);
	}

	// The unit is marked culture invariant and is never translated, while the number keeps its
	// localized format.
	FText JoinNumberAndUnit(const FText& Number, const TCHAR* Unit)
	{
		return FText::Format(INVTEXT("{0}{1}"), Number, FText::AsCultureInvariant(FString(Unit)));
	}

	bool IsDigit(const TCHAR Char)
	{
		return Char >= TEXT('0') && Char <= TEXT('9');
	}
}

// 90 seconds become 1.5m and 7200 become 2.0h. 0.0005 is 0.5 ms, still below 1, so it shows as
// 500.0us. The upper limits are strict: exactly 60 stays in seconds. Zero falls through to 0.0ns.
FText FVoxelUtilities::SecondsToText(const double Seconds, const int32 ExtraDigits)
{
	double Value = Seconds;
	const TCHAR* Unit = TEXT("s");
	if (Seconds > 60)
	{
		Value = Seconds / 60;
		Unit = TEXT("m");
		if (Value > 60)
		{
			Value /= 60;
			Unit = TEXT("h");
		}
	}
	else if (Seconds < 1)
	{
		Value = Seconds * 1000;
		Unit = TEXT("ms");
		if (Value < 1)
		{
			Value *= 1000;
			Unit = TEXT("us");
			if (Value < 1)
			{
				Value *= 1000;
				Unit = TEXT("ns");
			}
		}
	}

	// Enough digits to show the first significant one; the formatter stops at 18 anyway.
	int32 NumDigits = 1;
	// Zero has no significant digit and would otherwise run the loop to its limit. For 0.004 ns
	// the loop stops at 3 digits, where 1000 x 0.004 reaches 1.
	if (Value > 0)
	{
		while (NumDigits < 18 && std::pow(10.0, NumDigits) * Value < 1)
		{
			NumDigits++;
		}
	}

	FNumberFormattingOptions Options;
	Options.MinimumFractionalDigits = NumDigits;
	// Extra digits raise only the maximum, so they appear when the value has them and add no
	// trailing zeros. A negative count is taken as none.
	Options.MaximumFractionalDigits = NumDigits + (ExtraDigits > 0 ? ExtraDigits : 0);
	return JoinNumberAndUnit(FText::AsNumber(Value, &Options), Unit);
}

FString FVoxelUtilities::SecondsToString(const double Seconds, const int32 ExtraDigits)
{
	return SecondsToText(Seconds, ExtraDigits).ToString();
}

FText FVoxelUtilities::FormatNumber(const double Value, const int32 NumSignificantDigits)
{
	// Infinity and NaN have no digit count to compute, so they skip the scaling.
	if (!std::isfinite(Value))
	{
		return FText::AsNumber(Value);
	}

	const double Sign = GetSign(Value);
	double Magnitude = std::fabs(Value);

	const TCHAR* Suffix = TEXT("");
	const TCHAR* const Suffixes[] = { TEXT("K"), TEXT("M"), TEXT("G"), TEXT("T") };
	// With 4 significant digits, 1234567 is divided twice to 1.234567, keeps 3 decimals and shows
	// as 1.235M. Exactly 1000 gets no suffix, and values past the last suffix stay in T with more
	// integral digits.
	for (const TCHAR* NextSuffix : Suffixes)
	{
		if (Magnitude <= 1000)
		{
			break;
		}
		Magnitude /= 1000;
		Suffix = NextSuffix;
	}

	const int32 NumFractionalDigits = GetNumFractionalDigits(Magnitude, NumSignificantDigits);
	return JoinNumberAndUnit(FormatWithFractionalDigits(Magnitude * Sign, NumFractionalDigits), Suffix);
}

FString FVoxelUtilities::NumberToString(const double Value, const int32 NumSignificantDigits)
{
	return FormatNumber(Value, NumSignificantDigits).ToString();
}

// With 3 significant digits, 250 becomes 2.50m. Kilometers start at 10000 cm, so 25000 shows as
// 0.250km: below 1, all the digits go after the point. The unit and decimal count are also
// returned to the caller.
FString FVoxelUtilities::DistanceToString(const double Centimeters, const int32 NumSignificantDigits, uint8& OutUnit, int32& OutNumFractionalDigits)
{
	const double Sign = GetSign(Centimeters);
	double Magnitude = std::fabs(Centimeters);

	EVoxelDistanceUnit Unit;
	const TCHAR* UnitString;
	if (Magnitude < 1)
	{
		Unit = EVoxelDistanceUnit::Millimeters;
		UnitString = TEXT("mm");
		Magnitude *= 10;
	}
	else if (Magnitude < 100)
	{
		Unit = EVoxelDistanceUnit::Centimeters;
		UnitString = TEXT("cm");
	}
	else if (Magnitude < 10000)
	{
		Unit = EVoxelDistanceUnit::Meters;
		UnitString = TEXT("m");
		Magnitude /= 100;
	}
	else
	{
		Unit = EVoxelDistanceUnit::Kilometers;
		UnitString = TEXT("km");
		Magnitude /= 100000;
	}

	OutUnit = uint8(Unit);
	// Infinity and NaN fail every comparison above and end up in kilometers; they get no decimals
	// because their digits cannot be counted.
	OutNumFractionalDigits = std::isfinite(Magnitude) ? GetNumFractionalDigits(Magnitude, NumSignificantDigits) : 0;
	return FormatWithFractionalDigits(Magnitude * Sign, OutNumFractionalDigits).ToString() + UnitString;
}

FString FVoxelUtilities::DistanceToString(const double Centimeters, const int32 NumSignificantDigits)
{
	uint8 Unit = 0;
	int32 NumFractionalDigits = 0;
	return DistanceToString(Centimeters, NumSignificantDigits, Unit, NumFractionalDigits);
}

// Walks the text once: optional sign, digits, optional fraction, optional exponent. In 1.5e-3 the
// fraction loop stops at e, the sign is skipped and the remaining 3 must be a digit.
bool FVoxelUtilities::IsNumeric(const FStringView Text)
{
	const TCHAR* It = Text.GetData();
	const TCHAR* End = It + Text.Len();
	if (It == End)
	{
		return false;
	}

	if (*It == TEXT('-') || *It == TEXT('+'))
	{
		It++;
		if (It == End)
		{
			return false;
		}
	}

	// A float suffix is cut off before scanning, so 1.5f is read as 1.5. Reading the last
	// character relies on the empty checks above.
	if (End[-1] == TEXT('f'))
	{
		End--;
		if (It == End)
		{
			return false;
		}
	}

	while (It != End && IsDigit(*It))
	{
		It++;
	}
	if (It == End)
	{
		return true;
	}

	if (*It == TEXT('.'))
	{
		It++;
		if (It == End)
		{
			return true;
		}
		while (It != End && IsDigit(*It))
		{
			It++;
		}
		if (It == End)
		{
			return true;
		}
	}

	// Only a lowercase e starts an exponent, and something must follow it: 1E5 and 1e are both
	// rejected.
	if (*It != TEXT('e') || It + 1 == End)
	{
		return false;
	}
	It++;

	if (*It == TEXT('-') || *It == TEXT('+'))
	{
		It++;
		if (It == End)
		{
			return false;
		}
	}

	for (; It != End; It++)
	{
		if (!IsDigit(*It))
		{
			return false;
		}
	}
	return true;
}

FString FVoxelUtilities::CleanupTypeName(FString Name)
{
	// Replaced wherever they occur, so template arguments are covered too: TArray<class UFoo *>
	// becomes TArray<UFoo*>.
	Name.ReplaceInline(TEXT("class "), TEXT(""), ESearchCase::IgnoreCase);
	Name.ReplaceInline(TEXT("struct "), TEXT(""), ESearchCase::IgnoreCase);
	Name.ReplaceInline(TEXT("enum "), TEXT(""), ESearchCase::IgnoreCase);
	Name.TrimStartAndEndInline();
	Name.ReplaceInline(TEXT(" *"), TEXT("*"), ESearchCase::CaseSensitive);
	return Name;
}
