/*
 * Checks how numbers, formatted messages and basic text objects turn into display strings. Each
 * result is converted with ToUtf8 and compared with a plain literal, so a failure shows readable
 * text. Floating-point cases run from a table of value, options and expected string, while
 * integers, placeholders and comparison have direct checks. The tests share no state beyond the
 * small Fractional helper. The expected strings assume comma grouping and a point as decimal
 * separator.
 */
#include "Internationalization/Text.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
	// Min pads with zeros and Max rounds, so equal values fix the width: Fractional(3, 3) turns
	// -2.5 into "-2.500", while Fractional(0, 3) leaves 1.25 as it is.
	FNumberFormattingOptions Fractional(int32 Min, int32 Max)
	{
		return FNumberFormattingOptions().SetMinimumFractionalDigits(Min).SetMaximumFractionalDigits(Max);
	}
}

TEST(TextTests, AsNumberTable)
{
	struct FCase
	{
		double Value;
		FNumberFormattingOptions Options;
		const char* Expected;
	};
	// Rounding comes before trimming and grouping: 9.9996 at three digits becomes 10.000 and
	// prints "10", and 999.9999 carries into a new group as "1,000". A value that rounds to zero
	// loses its sign, so -0.5 gives "0". A maximum of integral digits keeps the low-order ones, so
	// 12345 limited to three gives "345".
	const FCase Cases[] = {
		{0.0, FNumberFormattingOptions(), "0"},
		{1000.0, FNumberFormattingOptions(), "1,000"},
		{1234567.891, FNumberFormattingOptions(), "1,234,567.891"},
		{999.5, Fractional(1, 1), "999.5"},
		{-2.5, Fractional(3, 3), "-2.500"},
		{0.0, Fractional(4, 4), "0.0000"},
		{1.5, Fractional(3, 3), "1.500"},
		{12.3, Fractional(1, 1), "12.3"},
		{500.0, Fractional(1, 1), "500.0"},
		{0.1500, Fractional(4, 4), "0.1500"},
		// Half to even on exact halves, at the last kept digit.
		{2.5, Fractional(0, 0), "2"},
		{3.5, Fractional(0, 0), "4"},
		{0.125, Fractional(0, 2), "0.12"},
		{0.375, Fractional(0, 2), "0.38"},
		{-0.5, Fractional(0, 0), "0"},
		{9.9996, Fractional(0, 3), "10"},
		{999.9999, Fractional(0, 3), "1,000"},
		{1.25, Fractional(0, 3), "1.25"},
		{1.0, Fractional(0, 3), "1"},
		{1234.5, FNumberFormattingOptions().SetUseGrouping(false), "1234.5"},
		{5.0, FNumberFormattingOptions().SetMinimumIntegralDigits(3), "005"},
		{12345.0, FNumberFormattingOptions().SetMaximumIntegralDigits(3), "345"},
		{2.0, FNumberFormattingOptions().SetAlwaysSign(true), "+2"},
		{2.5, FNumberFormattingOptions().SetMaximumFractionalDigits(0).SetRoundingMode(HalfFromZero), "3"},
		{-2.5, FNumberFormattingOptions().SetMaximumFractionalDigits(0).SetRoundingMode(HalfFromZero), "-3"},
		{2.7, FNumberFormattingOptions().SetMaximumFractionalDigits(0).SetRoundingMode(ToZero), "2"},
		{-2.1, FNumberFormattingOptions().SetMaximumFractionalDigits(0).SetRoundingMode(ToNegativeInfinity), "-3"},
		{2.1, FNumberFormattingOptions().SetMaximumFractionalDigits(0).SetRoundingMode(ToPositiveInfinity), "3"},
		{1e21, FNumberFormattingOptions(), "1,000,000,000,000,000,000,000"},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(ToUtf8(FText::AsNumber(Case.Value, &Case.Options).ToString()), Case.Expected) << Case.Value;
	}

	// Non-finite values have no digits to group or round, so they come out as words, with the sign
	// kept for infinity.
	EXPECT_EQ(ToUtf8(FText::AsNumber(std::numeric_limits<double>::quiet_NaN()).ToString()), "NaN");
	EXPECT_EQ(ToUtf8(FText::AsNumber(-std::numeric_limits<double>::infinity()).ToString()), "-Infinity");
}

TEST(TextTests, AsNumberIntegers)
{
	EXPECT_EQ(ToUtf8(FText::AsNumber(1234567).ToString()), "1,234,567");
	EXPECT_EQ(ToUtf8(FText::AsNumber(-1000).ToString()), "-1,000");
	// The two extremes catch a detour through other types: the magnitude of INT64_MIN does not fit
	// in int64, and UINT64_MAX as a double would round up to end in 616.
	EXPECT_EQ(ToUtf8(FText::AsNumber(int64(INT64_MIN)).ToString()), "-9,223,372,036,854,775,808");
	EXPECT_EQ(ToUtf8(FText::AsNumber(uint64(UINT64_MAX)).ToString()), "18,446,744,073,709,551,615");
	const FNumberFormattingOptions TwoDigits = Fractional(2, 2);
	EXPECT_EQ(ToUtf8(FText::AsNumber(7, &TwoDigits).ToString()), "7.00");
	EXPECT_EQ(ToUtf8(FText::AsNumber(uint8(255), &FNumberFormattingOptions::DefaultNoGrouping()).ToString()), "255");
	EXPECT_EQ(ToUtf8(FText::AsNumber(123456, &FNumberFormattingOptions::DefaultNoGrouping()).ToString()), "123456");
	EXPECT_EQ(ToUtf8(FText::AsPercent(0.25).ToString()), "25%");
}

TEST(TextTests, FormatOrderedArguments)
{
	EXPECT_EQ(ToUtf8(FText::Format(INVTEXT("{0}{1}"), FText::AsNumber(1.5), FText::FromString(TEXT("m"))).ToString()), "1.5m");
	// The number in braces picks the argument, not its place in the pattern, and a bare 1000 gets
	// the default grouping.
	EXPECT_EQ(ToUtf8(FText::Format(INVTEXT("{1} before {0}"), 1000, 2).ToString()), "2 before 1,000");
	// Placeholders with no matching argument, and a brace that is not closed, stay in the output
	// as written.
	EXPECT_EQ(ToUtf8(FText::Format(INVTEXT("{0} and {3} and {x} and {"), 1).ToString()), "1 and {3} and {x} and {");
	// A backtick makes the following brace literal, so the first {0} survives and the second is
	// replaced by 5.
	EXPECT_EQ(ToUtf8(FText::Format(INVTEXT("`{0`} {0}"), 5).ToString()), "{0} 5");
	EXPECT_EQ(ToUtf8(FText::Format(INVTEXT("{0}{0}"), 2.25).ToString()), "2.252.25");
}

TEST(TextTests, ConstructionAndComparison)
{
	EXPECT_TRUE(FText().IsEmpty());
	EXPECT_TRUE(FText::GetEmpty().IsEmpty());
	EXPECT_TRUE(FText::FromString(TEXT(" \t")).IsEmptyOrWhitespace());
	EXPECT_EQ(ToUtf8(FText::FromName(FName(TEXT("Named_4"))).ToString()), "Named_4");
	EXPECT_EQ(ToUtf8(LOCTEXT("Key", "Localised").ToString()), "Localised");
	EXPECT_EQ(ToUtf8(NSLOCTEXT("Namespace", "Key", "Spaced").ToString()), "Spaced");
	EXPECT_TRUE(INVTEXT("x").IsCultureInvariant());
	EXPECT_TRUE(FText::FromString(TEXT("Abc")).EqualTo(FText::FromString(TEXT("Abc"))));
	EXPECT_FALSE(FText::FromString(TEXT("Abc")).EqualTo(FText::FromString(TEXT("abc"))));
	EXPECT_TRUE(FText::FromString(TEXT("Abc")).EqualToCaseIgnored(FText::FromString(TEXT("abc"))));
}
