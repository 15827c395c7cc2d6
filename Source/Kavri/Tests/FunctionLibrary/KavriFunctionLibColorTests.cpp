/*
 * Checks the conversion between hex strings and linear colours in three ways: fixed strings
 * against expected channels, fixed colours against expected strings, and a trip through both
 * functions.
 */
#include "FunctionLibrary/KavriFunctionLib.h"

#include <gtest/gtest.h>

namespace
{
	TEST(KavriColorTest, HexToColor)
	{
		struct FCase
		{
			const TCHAR* Text;
			bool bIsLinear;
			// Text that can't be read is expected to give transparent black, so alpha 0 tells a
			// refusal from a parsed black, whose alpha would be 1 when the text has no alpha
			// digits.
			FLinearColor Expected;
		};
		const FCase Cases[] = {
			{TEXT("#FF000080"), true, FLinearColor(1, 0, 0, 128.0f / 255.0f)}, // alpha read linearly
			{TEXT("F00"), true, FLinearColor(1, 0, 0, 1)},                      // digits doubled, alpha 255
			{TEXT("00FF00"), true, FLinearColor(0, 1, 0, 1)},
			{TEXT("12345"), true, FLinearColor(0, 0, 0, 0)},                    // no such length
			{TEXT("#GG0000"), true, FLinearColor(0, 0, 0, 0)},                  // not hexadecimal
			{TEXT(""), false, FLinearColor(0, 0, 0, 0)},
			{TEXT("FFFFFF"), false, FLinearColor(1, 1, 1, 1)},                  // sRGB end points are exact
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(testing::Message() << "case " << int32(&Case - Cases));
			const FLinearColor Color = UKavriFunctionLib::HexToColor(Case.Text, Case.bIsLinear);
			EXPECT_NEAR(Color.R, Case.Expected.R, 1e-5f);
			EXPECT_NEAR(Color.G, Case.Expected.G, 1e-5f);
			EXPECT_NEAR(Color.B, Case.Expected.B, 1e-5f);
			EXPECT_NEAR(Color.A, Case.Expected.A, 1e-5f);
		}
		// sRGB mid grey decodes to about 0.2159 linear.
		EXPECT_NEAR(UKavriFunctionLib::HexToColor(TEXT("808080"), false).R, 0.2159f, 1e-3f);
	}

	TEST(KavriColorTest, ColorToHexAndBack)
	{
		// The output has eight digits with alpha last; 0.5 * 255 = 127.5 must round up to 128,
		// which is 80 in hex.
		EXPECT_EQ(UKavriFunctionLib::ColorToHex(FLinearColor(1, 0.5f, 0, 1), true), FString(TEXT("FF8000FF")));
		EXPECT_EQ(UKavriFunctionLib::ColorToHex(FLinearColor(2, -1, 0, 1), true), FString(TEXT("FF0000FF"))); // clamped
		EXPECT_EQ(UKavriFunctionLib::ColorToHex(FLinearColor(0.2159f, 0.2159f, 0.2159f, 1), false), FString(TEXT("808080FF")));
		const FLinearColor Colors[] = {FLinearColor(0.1f, 0.7f, 0.33f, 0.9f), FLinearColor(0, 0, 0, 0), FLinearColor(1, 1, 1, 1)};
		for (const FLinearColor& Color : Colors)
		{
			const FLinearColor Back = UKavriFunctionLib::HexToColor(UKavriFunctionLib::ColorToHex(Color, true), true);
			// Eight bits per channel lose precision: 0.1 * 255 = 25.5 comes back as 25/255 or
			// 26/255, so one whole step is allowed.
			EXPECT_NEAR(Back.R, Color.R, 1.0f / 255.0f);
			EXPECT_NEAR(Back.G, Color.G, 1.0f / 255.0f);
			EXPECT_NEAR(Back.B, Color.B, 1.0f / 255.0f);
			EXPECT_NEAR(Back.A, Color.A, 1.0f / 255.0f);
		}
	}
}
