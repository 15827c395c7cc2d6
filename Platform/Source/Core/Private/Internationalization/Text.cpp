/*
 * Creates FText values, turns numbers into text and fills in patterns. FormatDouble and
 * FormatInteger split a number into sign, integral and fractional digits, and AssembleNumber
 * applies limits, sign and grouping for both. Null options mean the shared defaults with grouping.
 * Format arguments are turned into strings when they are constructed, so Format has only to insert
 * finished text.
 */
#include "Internationalization/Text.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace
{
	// The digits of a number before grouping, signs and limits are applied.
	struct FNumberDigits
	{
		std::string Integral;
		std::string Fractional;
		// Kept apart from the digits so that a value that comes out as zero can drop its sign.
		bool bNegative = false;
	};

	// With 18 digits the scaled fraction stays below 10^18, which fits the 64-bit integer
	// FormatDouble prints it from.
	constexpr int32 MaxSupportedFractionalDigits = 18;

	FString AssembleNumber(FNumberDigits Digits, const FNumberFormattingOptions& Options, int32 MinFrac)
	{
		// Trailing zeros are removed down to the minimum: "500" becomes "5" with a minimum of 1
		// and "50" with a minimum of 2.
		while (int32(Digits.Fractional.size()) > MinFrac && !Digits.Fractional.empty() && Digits.Fractional.back() == '0')
		{
			Digits.Fractional.pop_back();
		}
		const SIZE_T FirstNonZero = Digits.Integral.find_first_not_of('0');
		// A plain zero becomes empty here; the padding below brings it back if integral digits are
		// required.
		Digits.Integral = FirstNonZero == std::string::npos ? std::string() : Digits.Integral.substr(FirstNonZero);
		const int32 MinIntegral = Options.MinimumIntegralDigits < 0 ? 0 : Options.MinimumIntegralDigits;
		// When the limits contradict each other, the minimum wins.
		const int32 MaxIntegral = Options.MaximumIntegralDigits < MinIntegral ? MinIntegral : Options.MaximumIntegralDigits;
		if (int32(Digits.Integral.size()) < MinIntegral)
		{
			Digits.Integral.insert(0, SIZE_T(MinIntegral) - Digits.Integral.size(), '0');
		}
		if (int32(Digits.Integral.size()) > MaxIntegral)
		{
			// Surplus digits are cut from the left, so 1234 with a maximum of 2 becomes 34.
			Digits.Integral.erase(0, Digits.Integral.size() - SIZE_T(MaxIntegral));
		}
		// Tested after rounding and limits, so -0.001 shown with two decimals has no minus sign.
		// With AlwaysSign it gets a plus.
		const bool bAllZero = Digits.Integral.find_first_not_of('0') == std::string::npos && Digits.Fractional.find_first_not_of('0') == std::string::npos;

		std::string Out;
		if (Digits.bNegative && !bAllZero)
		{
			Out.push_back('-');
		}
		else if (Options.AlwaysSign)
		{
			Out.push_back('+');
		}
		const SIZE_T NumIntegral = Digits.Integral.size();
		for (SIZE_T Index = 0; Index < NumIntegral; ++Index)
		{
			// A comma goes in where the digits still to come are a multiple of three: 1234567 has
			// 6 left at index 1 and 3 left at index 4, giving 1,234,567. Padding zeros are grouped
			// as well.
			if (Options.UseGrouping && Index > 0 && (NumIntegral - Index) % 3 == 0)
			{
				Out.push_back(',');
			}
			Out.push_back(Digits.Integral[Index]);
		}
		if (!Digits.Fractional.empty())
		{
			if (NumIntegral == 0)
			{
				// "0." rather than a bare "." when integral digits were limited away.
				Out.push_back('0');
			}
			Out.push_back('.');
			Out += Digits.Fractional;
		}
		// Both parts can be empty, as for zero with no required digits; the text then still shows
		// a 0.
		if (Out.empty() || Out == "-" || Out == "+")
		{
			Out.push_back('0');
		}
		return FString(int32(Out.size()), Out.c_str());
	}

	// Leaves 0 <= OutMin <= OutMax <= 18. A minimum of 4 with a maximum of 2 yields 4 for both.
	void ClampFractional(const FNumberFormattingOptions& Options, int32& OutMin, int32& OutMax)
	{
		OutMin = Options.MinimumFractionalDigits < 0 ? 0 : Options.MinimumFractionalDigits;
		OutMax = Options.MaximumFractionalDigits < OutMin ? OutMin : Options.MaximumFractionalDigits;
		OutMin = OutMin > MaxSupportedFractionalDigits ? MaxSupportedFractionalDigits : OutMin;
		OutMax = OutMax > MaxSupportedFractionalDigits ? MaxSupportedFractionalDigits : OutMax;
	}

	// Remainder is the part cut off, as a fraction of one unit in the last kept digit. The digits
	// are those of the magnitude, so rounding up means away from zero, and the directed modes need
	// the sign: -2.5 without decimals becomes -3 towards negative infinity and -2 towards positive
	// infinity.
	bool ShouldRoundUp(ERoundingMode Mode, double Remainder, bool bLastDigitOdd, bool bNegative)
	{
		switch (Mode)
		{
		case HalfToEven:
			// An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
			return Remainder > 0.5 || (Remainder == 0.5 && bLastDigitOdd);
		case HalfFromZero:
			return Remainder >= 0.5;
		case HalfToZero:
			return Remainder > 0.5;
		case FromZero:
			return Remainder > 0.0;
		case ToZero:
			return false;
		case ToNegativeInfinity:
			return bNegative && Remainder > 0.0;
		case ToPositiveInfinity:
			return !bNegative && Remainder > 0.0;
		}
		return false;
	}

	FString FormatDouble(double Value, const FNumberFormattingOptions& Options)
	{
		// NaN and infinities have no digits to split, so they return fixed words and ignore the
		// options.
		if (std::isnan(Value))
		{
			return FString(TEXT("NaN"));
		}
		if (std::isinf(Value))
		{
			return FString(Value < 0 ? TEXT("-Infinity") : TEXT("Infinity"));
		}
		int32 MinFrac = 0;
		int32 MaxFrac = 0;
		ClampFractional(Options, MinFrac, MaxFrac);

		FNumberDigits Digits;
		Digits.bNegative = std::signbit(Value);
		const double Magnitude = std::fabs(Value);
		double Integral = std::floor(Magnitude);
		const double Scale = std::pow(10.0, MaxFrac);
		// For 3.14159 with two decimals, Integral is 3, the scaled fraction about 14.159, the kept
		// digits 14 and the remainder about 0.159.
		const double ScaledFraction = (Magnitude - Integral) * Scale;
		double FractionDigits = std::floor(ScaledFraction);
		const double Remainder = ScaledFraction - FractionDigits;
		// Without decimals the last kept digit is the units digit of the integral part.
		const bool bLastDigitOdd = MaxFrac > 0 ? std::fmod(FractionDigits, 2.0) != 0.0 : std::fmod(Integral, 2.0) != 0.0;
		if (ShouldRoundUp(Options.RoundingMode, Remainder, bLastDigitOdd, Digits.bNegative))
		{
			FractionDigits += 1.0;
			// Carries into the integral part: 1.999 with two decimals goes from 99 to 100, which
			// reaches Scale and gives 2 and 0. Without decimals Scale is 1, so each rounding up
			// carries.
			if (FractionDigits >= Scale)
			{
				FractionDigits = 0.0;
				Integral += 1.0;
			}
		}

		// The largest double has 309 integral digits, so the buffer holds any finite value.
		char Buffer[400];
		std::snprintf(Buffer, sizeof(Buffer), "%.0f", Integral);
		Digits.Integral = Buffer;
		if (MaxFrac > 0)
		{
			// The zero padding keeps the place value: 3.0625 with four decimals has the fraction
			// 625, which must be written as 0625.
			std::snprintf(Buffer, sizeof(Buffer), "%0*llu", int(MaxFrac), static_cast<unsigned long long>(FractionDigits));
			Digits.Fractional = Buffer;
		}
		return AssembleNumber(MoveTemp(Digits), Options, MinFrac);
	}

	FString FormatInteger(uint64 Magnitude, bool bNegative, const FNumberFormattingOptions& Options)
	{
		int32 MinFrac = 0;
		int32 MaxFrac = 0;
		ClampFractional(Options, MinFrac, MaxFrac);
		FNumberDigits Digits;
		Digits.bNegative = bNegative;
		Digits.Integral = std::to_string(Magnitude);
		// An integer's decimals are all zero, so just the required ones are made; 5 with a minimum
		// of 2 becomes 5.00.
		Digits.Fractional.assign(SIZE_T(MinFrac), '0');
		return AssembleNumber(MoveTemp(Digits), Options, MinFrac);
	}

	const FNumberFormattingOptions& Resolve(const FNumberFormattingOptions* Options)
	{
		return Options ? *Options : FNumberFormattingOptions::DefaultWithGrouping();
	}

	FText MakeSigned(int64 Value, const FNumberFormattingOptions* Options)
	{
		// Negated as unsigned because the lowest int64 has no positive counterpart; this way it
		// gives 9223372036854775808.
		const uint64 Magnitude = Value < 0 ? uint64(0) - uint64(Value) : uint64(Value);
		return FText::FromString(FormatInteger(Magnitude, Value < 0, Resolve(Options)));
	}

	FText MakeUnsigned(uint64 Value, const FNumberFormattingOptions* Options)
	{
		return FText::FromString(FormatInteger(Value, false, Resolve(Options)));
	}
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultWithGrouping()
{
	static const FNumberFormattingOptions Options;
	return Options;
}

const FNumberFormattingOptions& FNumberFormattingOptions::DefaultNoGrouping()
{
	static const FNumberFormattingOptions Options = FNumberFormattingOptions().SetUseGrouping(false);
	return Options;
}

FText FText::FromString(const FString& String)
{
	FText Text;
	Text.String = String;
	return Text;
}

FText FText::FromString(FString&& String)
{
	FText Text;
	Text.String = MoveTemp(String);
	return Text;
}

FText FText::FromStringView(FStringView String)
{
	return FromString(FString(String));
}

FText FText::FromName(const FName& Name)
{
	return FromString(Name.ToString());
}

FText FText::AsCultureInvariant(const FString& String)
{
	FText Text = FromString(String);
	Text.bCultureInvariant = true;
	return Text;
}

FText FText::AsCultureInvariant(FString&& String)
{
	FText Text = FromString(MoveTemp(String));
	Text.bCultureInvariant = true;
	return Text;
}

const FText& FText::GetEmpty()
{
	static const FText Empty;
	return Empty;
}

FText FText::AsNumber(double Value, const FNumberFormattingOptions* Options)
{
	return FromString(FormatDouble(Value, Resolve(Options)));
}
FText FText::AsNumber(float Value, const FNumberFormattingOptions* Options)
{
	return AsNumber(double(Value), Options);
}
FText FText::AsNumber(int8 Value, const FNumberFormattingOptions* Options)
{
	return MakeSigned(Value, Options);
}
FText FText::AsNumber(int16 Value, const FNumberFormattingOptions* Options)
{
	return MakeSigned(Value, Options);
}
FText FText::AsNumber(int32 Value, const FNumberFormattingOptions* Options)
{
	return MakeSigned(Value, Options);
}
FText FText::AsNumber(int64 Value, const FNumberFormattingOptions* Options)
{
	return MakeSigned(Value, Options);
}
FText FText::AsNumber(uint8 Value, const FNumberFormattingOptions* Options)
{
	return MakeUnsigned(Value, Options);
}
FText FText::AsNumber(uint16 Value, const FNumberFormattingOptions* Options)
{
	return MakeUnsigned(Value, Options);
}
FText FText::AsNumber(uint32 Value, const FNumberFormattingOptions* Options)
{
	return MakeUnsigned(Value, Options);
}
FText FText::AsNumber(uint64 Value, const FNumberFormattingOptions* Options)
{
	return MakeUnsigned(Value, Options);
}

FText FText::AsPercent(double Value, const FNumberFormattingOptions* Options)
{
	// Scaling comes before formatting, so rounding and digit limits apply to the percentage: 0.125
	// is formatted as 12.5.
	FString Text = FormatDouble(Value * 100.0, Resolve(Options));
	Text.AppendChar(TEXT('%'));
	return FromString(MoveTemp(Text));
}

// Replaces {0}, {1} and so on in a single pass. Inserted text is not scanned again, so braces
// inside an argument come out as they are.
FText FText::Format(const FText& Pattern, const FFormatOrderedArguments& Arguments)
{
	const FString& Source = Pattern.ToString();
	FString Out;
	Out.Reserve(Source.Len());
	const int32 Length = Source.Len();
	for (int32 Index = 0; Index < Length; ++Index)
	{
		const TCHAR Char = Source[Index];
		// A backtick escapes a brace or another backtick, so "`{0}" prints {0}. Before any other
		// character, or at the end, it is ordinary text.
		if (Char == TEXT('`') && Index + 1 < Length && (Source[Index + 1] == TEXT('{') || Source[Index + 1] == TEXT('}') || Source[Index + 1] == TEXT('`')))
		{
			Out.AppendChar(Source[++Index]);
			continue;
		}
		if (Char == TEXT('{'))
		{
			int32 End = Index + 1;
			int64 ArgIndex = 0;
			// The bound stops the loop soon after the index passes the int32 range, long before
			// the int64 could overflow.
			while (End < Length && FChar::IsDigit(Source[End]) && ArgIndex < 0x7FFFFFFF)
			{
				ArgIndex = ArgIndex * 10 + (Source[End] - TEXT('0'));
				++End;
			}
			// Needs at least one digit, a closing brace and an existing argument. Otherwise the
			// brace is copied as text: with one argument, "{0} {1} {x}" changes only in its first
			// part.
			if (End > Index + 1 && End < Length && Source[End] == TEXT('}') && ArgIndex < Arguments.Num())
			{
				Out += Arguments[int32(ArgIndex)].ToFormattedString();
				// Index now rests on the closing brace, and the loop's increment steps past it.
				Index = End;
				continue;
			}
		}
		Out.AppendChar(Char);
	}
	return FromString(MoveTemp(Out));
}

// The numeric constructors pass no options of their own. A number that needs special formatting
// should go through AsNumber first and be passed in as FText.
FFormatArgumentValue::FFormatArgumentValue(int32 Value)
	: Formatted(FText::AsNumber(Value).ToString())
{
}
FFormatArgumentValue::FFormatArgumentValue(uint32 Value)
	: Formatted(FText::AsNumber(Value).ToString())
{
}
FFormatArgumentValue::FFormatArgumentValue(int64 Value)
	: Formatted(FText::AsNumber(Value).ToString())
{
}
FFormatArgumentValue::FFormatArgumentValue(uint64 Value)
	: Formatted(FText::AsNumber(Value).ToString())
{
}
FFormatArgumentValue::FFormatArgumentValue(float Value)
	: Formatted(FText::AsNumber(Value).ToString())
{
}
FFormatArgumentValue::FFormatArgumentValue(double Value)
	: Formatted(FText::AsNumber(Value).ToString())
{
}
FFormatArgumentValue::FFormatArgumentValue(const FText& Value)
	: Formatted(Value.ToString())
{
}
FFormatArgumentValue::FFormatArgumentValue(FText&& Value)
	: Formatted(Value.ToString())
{
}

FString FFormatArgumentValue::ToFormattedString() const
{
	return Formatted;
}
