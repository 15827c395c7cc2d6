/*
 * Pins the exact text that the time, number and distance formatters produce, then which strings
 * count as numeric, how type names are cleaned and how names join. Most tests walk a table of
 * inputs and expected results, choosing values at unit boundaries and rounding ties. The tests
 * share only a small string converter and can run in any order.
 */
#include "Utilities/VoxelNameUtilities.h"
#include "Utilities/VoxelTextUtilities.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Lets results compare with plain literals and print in failure messages. Each character is
	// narrowed to one byte, which is exact for ASCII text such as the expected strings here.
	std::string ToUtf8(const FString& String)
	{
		std::string Result;
		for (const TCHAR Char : String.GetCharArray())
		{
			// The character array includes the terminating zero, which would otherwise end up
			// inside the std::string and make it unequal to the literal.
			if (Char)
			{
				Result.push_back(char(Char));
			}
		}
		return Result;
	}
}

TEST(VoxelTextUtilities, SecondsToText)
{
	// An upper bound stays in the smaller unit: 60 is 60.0s and 3600 is 60.0m, while 90 becomes
	// 1.5m. ExtraDigits adds to the usual single decimal, so 1.25 gives 1.2s with 0 and 1.25s with
	// 1.
	const struct
	{
		double Seconds;
		int32 ExtraDigits;
		const char* Expected;
	} Cases[] = {
		{ 90, 0, "1.5m" },
		{ 0.0005, 0, "500.0us" },
		{ 0.0123, 0, "12.3ms" },
		{ 60, 0, "60.0s" },
		{ 1, 0, "1.0s" },
		{ 1.25, 0, "1.2s" }, // half to even
		{ 1.25, 1, "1.25s" },
		{ 7200, 0, "2.0h" },
		{ 3600, 0, "60.0m" },
		{ 0.5e-9, 0, "0.5ns" },
		{ 0.04e-9, 0, "0.04ns" },
		{ 0, 0, "0.0ns" },
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(ToUtf8(FVoxelUtilities::SecondsToString(Case.Seconds, Case.ExtraDigits)), Case.Expected) << Case.Seconds;
	}
	EXPECT_EQ(FVoxelUtilities::SecondsToText(90, 0).ToString(), FVoxelUtilities::SecondsToString(90, 0));
}

TEST(VoxelTextUtilities, FormatNumber)
{
	// Digits counts significant digits: 1500 with 4 gives 1.500K. Whole digits are not cut to fit,
	// so 123456 with 2 is 123K, and a leading zero does not count, so -0.5 keeps four decimals.
	const struct
	{
		double Value;
		int32 Digits;
		const char* Expected;
	} Cases[] = {
		{ -2500000, 4, "-2.500M" },
		{ 999.5, 4, "999.5" },
		{ 1500, 4, "1.500K" },
		{ 1000, 4, "1,000" },
		{ 1000.5, 4, "1.000K" }, // strictly above 1000 takes the suffix; 1.0005 rounds to even
		{ 0, 4, "0.0000" },
		{ 0.125, 2, "0.12" },
		{ 12.5, 4, "12.50" },
		{ 123456, 2, "123K" },
		{ 5e15, 4, "5,000T" },
		{ -0.5, 4, "-0.5000" },
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(ToUtf8(FVoxelUtilities::NumberToString(Case.Value, Case.Digits)), Case.Expected) << Case.Value;
	}
}

TEST(VoxelTextUtilities, FormatNumberOfNonFiniteValues)
{
	EXPECT_EQ(ToUtf8(FVoxelUtilities::NumberToString(std::numeric_limits<double>::quiet_NaN(), 4)), "NaN");
	EXPECT_EQ(ToUtf8(FVoxelUtilities::NumberToString(-std::numeric_limits<double>::infinity(), 4)), "-Infinity");
}

TEST(VoxelTextUtilities, DistanceToString)
{
	// Here a boundary moves to the larger unit: 100 is already 1.000m, and 10000, which is 100 m,
	// becomes 0.1000km. Sign does not affect the choice, so -250 is in metres.
	const struct
	{
		double Centimeters;
		const char* Expected;
		uint8 Unit;
		int32 FractionalDigits;
	} Cases[] = {
		{ 0.05, "0.5000mm", 1, 4 },
		{ 99, "99.00cm", 2, 2 },
		{ 1, "1.000cm", 2, 3 },
		{ 9999, "99.99m", 3, 2 },
		{ 100, "1.000m", 3, 3 },
		{ 10000, "0.1000km", 4, 4 },
		{ 15000, "0.1500km", 4, 4 },
		{ 123456789, "1,235km", 4, 0 },
		{ -250, "-2.500m", 3, 3 },
	};
	for (const auto& Case : Cases)
	{
		// No row expects 0 or -1, so an output left unwritten fails the checks below.
		uint8 Unit = 0;
		int32 FractionalDigits = -1;
		EXPECT_EQ(ToUtf8(FVoxelUtilities::DistanceToString(Case.Centimeters, 4, Unit, FractionalDigits)), Case.Expected) << Case.Centimeters;
		EXPECT_EQ(Unit, Case.Unit) << Case.Centimeters;
		EXPECT_EQ(FractionalDigits, Case.FractionalDigits) << Case.Centimeters;
	}
}

TEST(VoxelTextUtilities, IsNumeric)
{
	// Digits are optional around the point and before an exponent, so "." and "e5" pass. An
	// exponent needs a digit after it and a lower-case e, and a lone f is not enough.
	const TCHAR* Numeric[] = {
		TEXT("1"), TEXT("-1.5"), TEXT("1."), TEXT("."), TEXT("2e-3f"), TEXT("e5"), TEXT("+7"), TEXT("1.5f"), TEXT("1.e5"), TEXT("0012"), TEXT("3e+2"),
	};
	const TCHAR* NotNumeric[] = {
		TEXT(""), TEXT("+"), TEXT("f"), TEXT("-f"), TEXT("1e"), TEXT("1e+"), TEXT("1E5"), TEXT("1.5.2"), TEXT("1ff"), TEXT("abc"), TEXT("1 "), TEXT("--1"), TEXT("1e5.0"),
	};
	for (const TCHAR* Text : Numeric)
	{
		EXPECT_TRUE(FVoxelUtilities::IsNumeric(FStringView(Text))) << ToUtf8(FString(Text));
	}
	for (const TCHAR* Text : NotNumeric)
	{
		EXPECT_FALSE(FVoxelUtilities::IsNumeric(FStringView(Text))) << ToUtf8(FString(Text));
	}
	// Only the given length counts.
	EXPECT_TRUE(FVoxelUtilities::IsNumeric(FStringView(TEXT("12x"), 2)));
}

TEST(VoxelTextUtilities, CleanupTypeName)
{
	// The struct, class and enum keywords go in any case and at any depth, while const stays.
	// Spaces before a star and at the ends go too.
	const struct
	{
		const TCHAR* Input;
		const TCHAR* Expected;
	} Cases[] = {
		{ TEXT("  struct FVoxelBox *  "), TEXT("FVoxelBox*") },
		{ TEXT("class FVoxelGraphParameters::FHeightStamp"), TEXT("FVoxelGraphParameters::FHeightStamp") },
		{ TEXT("TArray<struct FVector, class FDefaultAllocator>"), TEXT("TArray<FVector, FDefaultAllocator>") },
		{ TEXT("ENUM EVoxelTaskThread"), TEXT("EVoxelTaskThread") },
		{ TEXT("const class UObject * const *"), TEXT("const UObject* const*") },
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FVoxelUtilities::CleanupTypeName(FString(Case.Input)), FString(Case.Expected)) << ToUtf8(FString(Case.Input));
	}
}

TEST(VoxelNameUtilities, ConcatenationKeepsNumbers)
{
	const FName Base(TEXT("Stamp_2"));
	// FName stores a number one higher than its text, so _2 is held as 3 and 0 means no number.
	ASSERT_EQ(Base.GetNumber(), 3);

	// The suffix is written out, so appending text after it folds it into the plain name.
	const FName WithSuffix = Base + FStringView(TEXT("_Height"));
	EXPECT_EQ(WithSuffix.ToString(), FString(TEXT("Stamp_2_Height")));
	EXPECT_EQ(WithSuffix.GetNumber(), 0);

	// Digits at the end become the number again.
	const FName Numbered = FStringView(TEXT("Layer_")) + FName(TEXT("7"));
	// "7" has no underscore and is plain text by itself; only the joined "Layer_7" splits, into
	// "Layer" and 7 + 1 = 8.
	EXPECT_EQ(Numbered.GetPlainNameString(), FString(TEXT("Layer")));
	EXPECT_EQ(Numbered.GetNumber(), 8);

	const FName Both = FName(TEXT("Height")) + Base;
	EXPECT_EQ(Both.GetPlainNameString(), FString(TEXT("HeightStamp")));
	EXPECT_EQ(Both.GetNumber(), 3);
	EXPECT_EQ(Both, FName(TEXT("HeightStamp_2")));
}
