/*
 * Compares formatted text with exact UTF-8 strings, so an expectation fixes spelling, padding and
 * precision to the character. Printf and Appendf follow a format string, SanitizeFloat tidies a
 * fixed-point number, and LexToSanitizedString writes the shortest text that LexTryParseString
 * turns back into the same bits. The last test also covers parsing, where LexTryParseString
 * reports failure through its result and keeps the old value in its target.
 */
#include "Containers/UnrealString.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

TEST(StringFormatTests, PrintfTable)
{
	struct FCase
	{
		FString Result;
		const char* Expected;
	};
	int Local = 0;
	// Arguments are converted to what the specifier asks for: 3.9 under %d gives 3, and 2 under %f
	// gives 2.000000. Short sizes keep the low bits, so %hhd of 300 is 300 - 256 = 44 and %hd of
	// 70000 is 70000 - 65536 = 4464. An unknown specifier, or one with no argument left, is copied
	// through as written. %.0f of 2.5 gives 2 because the tie goes to the even digit.
	const FCase Cases[] = {
		{FString::Printf(TEXT("%d"), 42), "42"},
		{FString::Printf(TEXT("%i"), -7), "-7"},
		{FString::Printf(TEXT("%u"), 4000000000u), "4000000000"},
		{FString::Printf(TEXT("%u"), -1), "4294967295"},
		{FString::Printf(TEXT("%lld"), INT64_MIN), "-9223372036854775808"},
		{FString::Printf(TEXT("%llu"), UINT64_MAX), "18446744073709551615"},
		{FString::Printf(TEXT("%x|%X"), 255, 0xABCu), "ff|ABC"},
		{FString::Printf(TEXT("%08X"), 0xBEEFu), "0000BEEF"},
		{FString::Printf(TEXT("%#x"), 16), "0x10"},
		{FString::Printf(TEXT("%5d|%-5d|%05d|%+d"), 42, 42, 42, 42), "   42|42   |00042|+42"},
		{FString::Printf(TEXT("%*d"), 4, 7), "   7"},
		{FString::Printf(TEXT("%f"), 1.5), "1.500000"},
		{FString::Printf(TEXT("%.2f"), 3.14159), "3.14"},
		{FString::Printf(TEXT("%.0f"), 2.5), "2"},
		{FString::Printf(TEXT("%8.3f"), -1.0f), "  -1.000"},
		{FString::Printf(TEXT("%g"), 0.0001), "0.0001"},
		{FString::Printf(TEXT("%g"), 1e20), "1e+20"},
		{FString::Printf(TEXT("%e"), 12345.678), "1.234568e+04"},
		{FString::Printf(TEXT("%s"), TEXT("wide")), "wide"},
		{FString::Printf(TEXT("%S"), "narrow"), "narrow"},
		{FString::Printf(TEXT("[%6s|%-6s|%.2s]"), TEXT("ab"), TEXT("ab"), TEXT("abcdef")), "[    ab|ab    |ab]"},
		{FString::Printf(TEXT("%s"), static_cast<const TCHAR*>(nullptr)), "(null)"},
		{FString::Printf(TEXT("%s"), TEXT("ÄÖ\U0001F600")), "ÄÖ\U0001F600"},
		{FString::Printf(TEXT("%S"), "\xC3\xA4"), "ä"},
		{FString::Printf(TEXT("%c%c"), TEXT('o'), 'k'), "ok"},
		{FString::Printf(TEXT("100%%")), "100%"},
		{FString::Printf(TEXT("%d %s"), 1), "1 %s"},
		{FString::Printf(TEXT("%y"), 1), "%y"},
		{FString::Printf(TEXT("%hhd|%hd"), 300, 70000), "44|4464"},
		{FString::Printf(TEXT("%d"), 3.9), "3"},
		{FString::Printf(TEXT("%f"), 2), "2.000000"},
		{FString::Printf(TEXT("%zu"), sizeof(int64)), "8"},
		{FString::Printf(TEXT("no args")), "no args"},
		{FString::Printf(TEXT("%.*s|"), 3, TEXT("abcdef")), "abc|"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ToUtf8(Case.Result), Case.Expected);
	}

	// Wider than the formatter's stack buffer.
	const FString Wide = FString::Printf(TEXT("%0300d|%.200f"), 7, 1.0);
	// 300 padded digits, one bar, then "1." with 200 decimals.
	EXPECT_EQ(Wide.Len(), 300 + 1 + 202);
	EXPECT_TRUE(Wide.StartsWith(TEXT("000")));
	// Padding goes on the left, so the 7 is the last of the first 300 units.
	EXPECT_EQ(Wide[299], TEXT('7'));

	const FString Pointer = FString::Printf(TEXT("%p"), &Local);
	EXPECT_TRUE(Pointer.StartsWith(TEXT("0x")));
	EXPECT_GT(Pointer.Len(), 2);
}

TEST(StringFormatTests, AppendfAppends)
{
	FString Text(TEXT("n="));
	Text.Appendf(TEXT("%d;"), 1);
	Text.Appendf(TEXT("%s"), TEXT("x"));
	EXPECT_EQ(ToUtf8(Text), "n=1;x");
	// Repeated appends must still leave just one terminator, at the end.
	EXPECT_EQ(Text.GetCharArray().Num(), Text.Len() + 1);
}

TEST(StringFormatTests, SanitizeFloat)
{
	struct FCase
	{
		double Value;
		int32 MinFractionalDigits;
		const char* Expected;
	};
	// The digit count is a minimum: 1.25 with 4 is padded to 1.2500, while 123456.789 with 1 keeps
	// all three decimals. This form can lose information, as 1e-7 becomes 0.0 and negative zero
	// drops its sign.
	const FCase Cases[] = {
		{1.0, 1, "1.0"},
		{0.1f, 1, "0.1"},
		{-2.5, 1, "-2.5"},
		{3.0, 0, "3"},
		{1.25, 4, "1.2500"},
		{123456.789, 1, "123456.789"},
		{-0.0, 1, "0.0"},
		{1e-7, 1, "0.0"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ToUtf8(FString::SanitizeFloat(Case.Value, Case.MinFractionalDigits)), Case.Expected) << Case.Value;
	}
}

TEST(StringFormatTests, SanitizedFloatTextIsShortestAndReadsBack)
{
	struct FCase
	{
		double Value;
		// When true, Value is narrowed to float first, and the text needs only enough digits to
		// tell floats apart: a third is 0.33333334 instead of 0.3333333333333333.
		bool bAsFloat;
		const char* Expected;
	};
	const double Infinity = std::numeric_limits<double>::infinity();
	const FCase Cases[] = {
		{1.5, false, "1.5"},
		{1.0, false, "1.0"},            // a decimal point even when whole
		{100.0, false, "100.0"},
		{-0.0, false, "-0.0"},          // the sign of zero is kept
		{0.1, false, "0.1"},
		{0.1f, true, "0.1"},            // a float is written as a float, not widened
		{1.0 / 3.0, false, "0.3333333333333333"},
		{1.0f / 3.0f, true, "0.33333334"},
		{1e-7, false, "1e-07"},         // small values keep their digits
		{1e21, false, "1e+21"},
		{16777216.0f, true, "16777216.0"},
		{3.4028234663852886e38, true, "3.4028235e+38"},
		{5e-324, false, "5e-324"},
		{Infinity, false, "inf"},
		{-Infinity, true, "-inf"},
		{std::numeric_limits<double>::quiet_NaN(), false, "nan"},
		{-std::numeric_limits<double>::quiet_NaN(), true, "nan"}, // one spelling for every NaN
	};
	for (const FCase& Case : Cases)
	{
		if (Case.bAsFloat)
		{
			const float Value = float(Case.Value);
			const FString Text = LexToSanitizedString(Value);
			EXPECT_EQ(ToUtf8(Text), Case.Expected) << Case.Value;
			float Back = 0.0f;
			ASSERT_TRUE(LexTryParseString(Back, *Text)) << Case.Expected;
			// Bits are compared because 0.0 == -0.0 would hide a lost sign. NaN is unequal even to
			// itself, so there it is enough that a NaN comes back.
			EXPECT_TRUE(std::isnan(Value) ? std::isnan(Back) : std::memcmp(&Back, &Value, sizeof(Value)) == 0) << Case.Expected;
		}
		else
		{
			const FString Text = LexToSanitizedString(Case.Value);
			EXPECT_EQ(ToUtf8(Text), Case.Expected) << Case.Value;
			double Back = 0.0;
			ASSERT_TRUE(LexTryParseString(Back, *Text)) << Case.Expected;
			EXPECT_TRUE(std::isnan(Case.Value) ? std::isnan(Back) : std::memcmp(&Back, &Case.Value, sizeof(Back)) == 0) << Case.Expected;
		}
	}
}

TEST(StringFormatTests, LexRoundTrips)
{
	EXPECT_EQ(ToUtf8(LexToString(-12)), "-12");
	EXPECT_EQ(ToUtf8(LexToString(uint64(18446744073709551615ull))), "18446744073709551615");
	EXPECT_EQ(ToUtf8(LexToString(true)), "true");
	// LexToString keeps six fixed decimals; the sanitized form drops the needless zeros.
	EXPECT_EQ(ToUtf8(LexToString(1.5f)), "1.500000");
	EXPECT_EQ(ToUtf8(LexToSanitizedString(1.5)), "1.5");
	EXPECT_EQ(ToUtf8(LexToString(TEXT("t"))), "t");

	int32 Int = 0;
	LexFromString(Int, TEXT(" -17"));
	EXPECT_EQ(Int, -17);
	uint8 Byte = 0;
	LexFromString(Byte, TEXT("200"));
	EXPECT_EQ(Byte, 200);
	double Double = 0;
	LexFromString(Double, TEXT("2.5e3"));
	EXPECT_EQ(Double, 2500.0);
	bool bValue = false;
	LexFromString(bValue, TEXT("True"));
	EXPECT_TRUE(bValue);

	int32 Parsed = 5;
	EXPECT_TRUE(LexTryParseString(Parsed, TEXT("123")));
	EXPECT_EQ(Parsed, 123);
	EXPECT_FALSE(LexTryParseString(Parsed, TEXT("12x")));
	// Too large for int32, which is a failure here, whereas FCString::Atoi clamps.
	EXPECT_FALSE(LexTryParseString(Parsed, TEXT("99999999999")));
	EXPECT_FALSE(LexTryParseString(Parsed, TEXT("")));
	EXPECT_FALSE(LexTryParseString(Parsed, TEXT("+-4")));
	// Trailing text, overflow, empty text and a double sign were all refused, and the last good
	// value is still there.
	EXPECT_EQ(Parsed, 123);
	EXPECT_TRUE(LexTryParseString(Parsed, TEXT("  +7")));
	EXPECT_EQ(Parsed, 7);
	float Float = 0;
	EXPECT_TRUE(LexTryParseString(Float, TEXT("-0.25")));
	// A quarter is exact in binary, so plain equality is enough.
	EXPECT_EQ(Float, -0.25f);
	EXPECT_FALSE(LexTryParseString(Float, TEXT("abc")));
	EXPECT_FALSE(LexTryParseString(Float, TEXT("+-1.5")));
	EXPECT_EQ(Float, -0.25f);
	bool bParsed = false;
	EXPECT_TRUE(LexTryParseString(bParsed, TEXT("yes")));
	EXPECT_TRUE(bParsed);
	EXPECT_FALSE(LexTryParseString(bParsed, TEXT("maybe")));
}
