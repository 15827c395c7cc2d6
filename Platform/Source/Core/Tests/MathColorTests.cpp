/*
 * Checks how byte and float colours convert to and from packed integers, text, linear light and
 * hue, saturation and value. Round trips show that nothing is lost, and tables of cases pin down
 * exact results. Bad text is answered in two ways: FromHex returns a colour of all zeros, while
 * InitFromString returns false.
 */
#include "Math/Color.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

#include <limits>

#include <cstring>

TEST(MathColor, MemoryOrderIsBGRA)
{
	const FColor Color(0x11, 0x22, 0x33, 0x44);
	uint8 Bytes[4];
	// Copies the raw storage, so this tests the layout itself. Blue comes first, and on a
	// little-endian machine the four bytes read as one integer give 0x44112233, alpha on top.
	std::memcpy(Bytes, &Color, sizeof(Bytes));
	EXPECT_EQ(Bytes[0], 0x33);
	EXPECT_EQ(Bytes[1], 0x22);
	EXPECT_EQ(Bytes[2], 0x11);
	EXPECT_EQ(Bytes[3], 0x44);

	EXPECT_EQ(Color.DWColor(), 0x44112233u);
	EXPECT_EQ(Color.ToPackedARGB(), 0x44112233u);
	EXPECT_EQ(Color.ToPackedABGR(), 0x44332211u);
	EXPECT_EQ(Color.ToPackedRGBA(), 0x11223344u);
	EXPECT_EQ(Color.ToPackedBGRA(), 0x33221144u);
	EXPECT_EQ(FColor(0x44112233u), Color);
	// Three components mean an opaque colour, while the default constructor leaves all bits zero,
	// alpha included.
	EXPECT_EQ(FColor(1, 2, 3).A, 255);
	EXPECT_EQ(FColor().Bits, 0u);
}

TEST(MathColor, HexText)
{
	EXPECT_EQ(ToUtf8(FColor(0x12, 0xAB, 0x00, 0xFF).ToHex()), "12AB00FF");

	struct FCase
	{
		const TCHAR* Text;
		FColor Expected;
	};
	// Eight digits include alpha, six mean opaque, and three are each doubled, so f0a becomes FF
	// 00 AA. The hash sign and the letter case are free. Any other length, or a character such as
	// G, gives all zeros, which a caller cannot tell from a real "00000000".
	const FCase Cases[] = {
		{TEXT("12AB00FF"), FColor(0x12, 0xAB, 0x00, 0xFF)},
		{TEXT("#12ab0080"), FColor(0x12, 0xAB, 0x00, 0x80)},
		{TEXT("12AB00"), FColor(0x12, 0xAB, 0x00, 0xFF)},
		{TEXT("#f0a"), FColor(0xFF, 0x00, 0xAA, 0xFF)},
		{TEXT(""), FColor(0, 0, 0, 0)},
		{TEXT("#"), FColor(0, 0, 0, 0)},
		{TEXT("12AB0"), FColor(0, 0, 0, 0)},
		{TEXT("12AB00FF0"), FColor(0, 0, 0, 0)},
		{TEXT("12AG00"), FColor(0, 0, 0, 0)},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FColor::FromHex(FString(Case.Text)), Case.Expected) << ToUtf8(Case.Text);
	}
}

TEST(MathColor, LinearConversions)
{
	// Without sRGB: clamp, then round to nearest.
	EXPECT_EQ(FLinearColor(0.5f, 0.0f, 1.0f, 0.25f).ToFColor(false), FColor(128, 0, 255, 64));
	// Out-of-range values stop at 0 and 255, and 0.001 * 255 = 0.255 rounds down to 0. In the line
	// before, 0.5 gives 127.5 and rounds up to 128.
	EXPECT_EQ(FLinearColor(-1.0f, 2.0f, 0.001f, 1.0f).ToFColor(false), FColor(0, 255, 0, 255));
	// With sRGB, R, G and B are encoded; alpha stays linear.
	EXPECT_EQ(FLinearColor(0.5f, 0.0f, 1.0f, 0.5f).ToFColor(true), FColor(188, 0, 255, 128));

	// Decoding and re-encoding every byte gives it back.
	for (int32 Value = 0; Value < 256; ++Value)
	{
		// The channels take different values as the loop runs, so swapped channels would show.
		const FColor Color(uint8(Value), uint8(255 - Value), uint8(Value / 2), uint8(Value));
		ASSERT_EQ(FLinearColor(Color).ToFColor(true), Color) << Value;
		ASSERT_EQ(Color.ReinterpretAsLinear().ToFColor(false), Color) << Value;
	}
	// Alpha is simply divided, 51 / 255 = 0.2, without sRGB decoding.
	EXPECT_FLOAT_EQ(FLinearColor(FColor(255, 0, 0, 51)).A, 0.2f);
	EXPECT_NEAR(FLinearColor::GetSRGBToLinearTable()[128], 0.2158605, 1e-6);
}

TEST(MathColor, HueSaturationValue)
{
	struct FCase
	{
		float Hue;
		FLinearColor Expected;
	};
	// Hue is in degrees and wraps both ways: 480 is the same as 120, and -120 the same as 240.
	const FCase Cases[] = {
		{0, FLinearColor(1, 0, 0)},
		{120, FLinearColor(0, 1, 0)},
		{240, FLinearColor(0, 0, 1)},
		{60, FLinearColor(1, 1, 0)},
		{360, FLinearColor(1, 0, 0)},
		{480, FLinearColor(0, 1, 0)},
		{-120, FLinearColor(0, 0, 1)},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_TRUE(FLinearColor(Case.Hue, 1, 1, 1).HSVToLinearRGB().Equals(Case.Expected, 1e-5f)) << Case.Hue;
	}

	const FLinearColor Original(0.2f, 0.6f, 0.4f, 0.5f);
	const FLinearColor HSV = Original.LinearRGBToHSV();
	// Green is the largest at 0.6 and red the smallest at 0.2, so the hue is 120 + 60 * (0.4 -
	// 0.2) / 0.4 = 150. Hue is held in R and value in B; alpha passes through unchanged.
	EXPECT_NEAR(HSV.R, 150.0f, 1e-3f);
	EXPECT_NEAR(HSV.B, 0.6f, 1e-6f);
	EXPECT_TRUE(HSV.HSVToLinearRGB().Equals(Original, 1e-5f));
	EXPECT_EQ(HSV.A, 0.5f);
	EXPECT_TRUE(FLinearColor::MakeFromHSV8(0, 255, 255).Equals(FLinearColor::Red));
}

TEST(MathColor, TextForms)
{
	EXPECT_EQ(ToUtf8(FColor(255, 0, 10, 128).ToString()), "(R=255,G=0,B=10,A=128)");
	EXPECT_EQ(ToUtf8(FLinearColor(1, 0.5f, 0, 1).ToString()), "(R=1.000000,G=0.500000,B=0.000000,A=1.000000)");

	FColor Color;
	EXPECT_TRUE(Color.InitFromString(FString(TEXT("(R=255,G=0,B=10,A=128)"))));
	EXPECT_EQ(Color, FColor(255, 0, 10, 128));
	EXPECT_TRUE(Color.InitFromString(FString(TEXT("(R=1,G=2,B=3)"))));
	// A missing alpha becomes 255 rather than keeping the 128 from the previous parse; a missing
	// green, below, makes the parse fail.
	EXPECT_EQ(Color, FColor(1, 2, 3, 255));
	EXPECT_FALSE(Color.InitFromString(FString(TEXT("(R=1,B=3)"))));

	FLinearColor Linear;
	EXPECT_TRUE(Linear.InitFromString(FLinearColor(0.25f, 0.5f, 0.75f, 0.1f).ToString()));
	EXPECT_TRUE(Linear.Equals(FLinearColor(0.25f, 0.5f, 0.75f, 0.1f), 1e-6f));
}

// Colour components come from outside text: a number a float cannot hold is refused, never
// converted (which is undefined); an alpha beyond it is left at its default like a missing one.
TEST(MathColor, LinearTextBeyondTheFloatRangeIsRefused)
{
	FLinearColor Linear(0.5f, 0.5f, 0.5f, 0.5f);
	EXPECT_FALSE(Linear.InitFromString(FString(TEXT("(R=0,G=0.5,B=1e39,A=0)"))));
	// A refused text does not leave the old colour or a half-read one: even the readable G of 0.5
	// is gone, and the result is opaque black.
	EXPECT_EQ(Linear, FLinearColor(0.0f, 0.0f, 0.0f, 1.0f));
	// The red value just fits a float. Alpha does not, but it is optional, so the parse succeeds
	// and alpha becomes 1.
	EXPECT_TRUE(Linear.InitFromString(FString(TEXT("(R=-3.4e38,G=0.5,B=1,A=-1e300)"))));
	EXPECT_EQ(Linear, FLinearColor(-3.4e38f, 0.5f, 1.0f, 1.0f));
	// The largest float is itself in range and must come back from its own text exactly.
	EXPECT_TRUE(Linear.InitFromString(FLinearColor(std::numeric_limits<float>::max(), 0, 0, 1).ToString()));
	EXPECT_EQ(Linear.R, std::numeric_limits<float>::max());
}
