/*
 * Checks the colours and texts that preview handlers make from values. A test gives a handler a
 * value through SetValue, which fills the typed buffer and, in the handlers that have one, the
 * range. It then calls Paint for a row of pixels, or reads texts by index or through the
 * statistics under the mouse. Normalisation and display flags are fields read at that later
 * moment, so they can change without setting the value again. Two rules run through the tests: a
 * one-element buffer serves all pixels, and a pixel without an element reads "Invalid", painted
 * magenta by the handlers that paint.
 */
#include "VoxelPreviewTestUtilities.h"
#include "VoxelPinValueTestTypes.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Utilities/VoxelTextUtilities.h"
#include "Preview/VoxelBoolPreviewHandler.h"
#include "Preview/VoxelDistanceFieldPreviewHandlers.h"
#include "Preview/VoxelDoublePreviewHandlers.h"
#include "Preview/VoxelEnumPreviewHandler.h"
#include "Preview/VoxelFloatPreviewHandlers.h"
#include "Preview/VoxelGenericPreviewHandler.h"
#include "Preview/VoxelIntegerPreviewHandlers.h"

#include <gtest/gtest.h>

using namespace VoxelPreviewTest;

namespace
{
	// The expected colour where there is nothing to show: a NaN or infinite component, a pixel
	// past the buffer's end, or a byte that names no enumerator.
	const FLinearColor Magenta(1.f, 0.f, 1.f, 1.f);

	// Value may lie outside 0..1, as tests without normalisation expect raw numbers such as 2.5 or
	// 200. Alpha stays 1.
	FLinearColor Gray(const float Value)
	{
		return FLinearColor(Value, Value, Value, 1.f);
	}

	// Compares channel by channel within 1e-5. A NaN channel is not within any tolerance, so a
	// division of zero by zero in the painting would fail here.
	void ExpectColor(const FLinearColor& Actual, const FLinearColor& Expected, const int32 Pixel)
	{
		EXPECT_TRUE(Actual.Equals(Expected, 1e-5f))
			<< "pixel " << Pixel << ": " << TCHAR_TO_UTF8(*Actual.ToString()) << " instead of " << TCHAR_TO_UTF8(*Expected.ToString());
	}

	void ExpectColors(const TArray<FLinearColor>& Actual, const TArray<FLinearColor>& Expected)
	{
		// The counts have to match before the loop indexes both arrays. This ASSERT leaves the
		// helper alone; the calling test carries on.
		ASSERT_EQ(Actual.Num(), Expected.Num());
		for (int32 Index = 0; Index < Actual.Num(); Index++)
		{
			ExpectColor(Actual[Index], Expected[Index], Index);
		}
	}

	// The "Value" statistic at pixel Index of a one-row image.
	TArray<FString> ValueTextsAt(FVoxelPreviewHandler& Handler, const int32 Index, const int32 Resolution)
	{
		// Adding 0.5 aims at the pixel's centre, which rounds down to Index in row 0. Index has to
		// be below Resolution, or the mouse would be clamped to the last pixel and its text
		// returned. Both fields stay changed on the handler afterwards.
		Handler.Resolution = Resolution;
		Handler.MousePosition = FVector2D(Index + 0.5, 0.5);
		// FindStat points into the temporary array from GetStats, so the texts have to be fetched
		// within this same statement. The result is dereferenced directly, so the handler needs a
		// "Value" statistic.
		return FindStat(GetStats(Handler), TEXT("Value"))->GetComponentTexts();
	}
}

TEST(VoxelPreviewImage, ASingleFloatIsItsOwnRange)
{
	const TSharedRef<FVoxelPreviewHandler_Grayscale_Float> Handler = MakeHandler<FVoxelPreviewHandler_Grayscale_Float>();
	Handler->SetValue(FVoxelRuntimePinValue::Make(2.5f));

	EXPECT_TRUE(Handler->bIsSingleValue);
	EXPECT_EQ(Handler->Buffer->Num(), 1);
	EXPECT_EQ(Handler->MinValue, 2.5f);
	EXPECT_EQ(Handler->MaxValue, 2.5f);
	// With a single value the minimum and maximum would repeat it, so those two statistics are
	// absent.
	EXPECT_EQ(GetStatNames(*Handler), (TArray<FString>{TEXT("Value"), TEXT("Position")}));

	Handler->bNormalize = false;
	// Without normalisation the raw 2.5 reaches the image unclamped, and one element fills four
	// pixels.
	ExpectColors(Paint(*Handler, 4), {Gray(2.5f), Gray(2.5f), Gray(2.5f), Gray(2.5f)});

	// Normalised, a range of one value would divide zero by zero: it paints black, not NaN.
	Handler->bNormalize = true;
	ExpectColors(Paint(*Handler, 2), {Gray(0.f), Gray(0.f)});

	// A buffer after a single value has a range again.
	Handler->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{1.f, 3.f}));
	EXPECT_FALSE(Handler->bIsSingleValue);
	EXPECT_EQ(GetStatNames(*Handler), (TArray<FString>{TEXT("Value"), TEXT("Min Value"), TEXT("Max Value"), TEXT("Position")}));
}

TEST(VoxelPreviewImage, NaNIsLeftOutOfTheRangeAndPaintedMagenta)
{
	const TSharedRef<FVoxelPreviewHandler_Grayscale_Float> Handler = MakeHandler<FVoxelPreviewHandler_Grayscale_Float>();
	// The finite values span 0 to 1, so 0.5 normalises to itself. Were NaN taken into the range,
	// the other pixels could not keep their shades.
	Handler->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{0.f, 1.f, NAN, 0.5f}));

	EXPECT_FALSE(Handler->bIsSingleValue);
	EXPECT_EQ(Handler->MinValue, 0.f);
	EXPECT_EQ(Handler->MaxValue, 1.f);
	ExpectColors(Paint(*Handler, 4), {Gray(0.f), Gray(1.f), Magenta, Gray(0.5f)});

	// NaN has no sign: no space before it.
	const TArray<FString> NaNTexts = ValueTextsAt(*Handler, 2, 4);
	ASSERT_EQ(NaNTexts.Num(), 1);
	EXPECT_EQ(NaNTexts[0], FVoxelUtilities::NumberToString(NAN));
	EXPECT_FALSE(NaNTexts[0].StartsWith(TEXT(" ")));
	// The contrast to NaN: a positive number does get a space where a minus would stand.
	EXPECT_EQ(ValueTextsAt(*Handler, 3, 4), TArray<FString>{TEXT(" 0.5000")});

	// Every value void: nothing to paint but magenta.
	Handler->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{NAN, INFINITY}));
	ExpectColors(Paint(*Handler, 2), {Magenta, Magenta});

	// Doubles alike, infinities included; the range is taken in double precision.
	const TSharedRef<FVoxelPreviewHandler_Grayscale_Double> Double = MakeHandler<FVoxelPreviewHandler_Grayscale_Double>();
	Double->SetValue(MakeBufferValue<FVoxelDoubleBuffer>(TArray<double>{-INFINITY, 1e10, 1e10 + 4, NAN}));
	// Floats near 1e10 lie 1024 apart, so a float range could not hold the difference of 4 between
	// these two ends. The image does not show that difference either: both finite pixels are
	// expected black.
	EXPECT_EQ(Double->MinValue, 1e10);
	EXPECT_EQ(Double->MaxValue, 1e10 + 4);
	ExpectColors(Paint(*Double, 4), {Magenta, Gray(0.f), Gray(0.f), Magenta});
	EXPECT_EQ(Double->GetMaxTexts(true), TArray<FString>{TEXT(" 10000000004.0")});
}

TEST(VoxelPreviewImage, PixelsBeyondTheBufferArePaintedMagenta)
{
	// Three values for four pixels: the last pixel has none to read.
	const TSharedRef<FVoxelPreviewHandler_Grayscale_Float> Float = MakeHandler<FVoxelPreviewHandler_Grayscale_Float>();
	// Turned off so that the expected greys are the buffer's own numbers.
	Float->bNormalize = false;
	Float->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{0.25f, 0.5f, 0.75f}));
	ExpectColors(Paint(*Float, 4), {Gray(0.25f), Gray(0.5f), Gray(0.75f), Magenta});
	EXPECT_EQ(ValueTextsAt(*Float, 3, 4), TArray<FString>{TEXT("Invalid")});

	Float->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{}));
	// Zero elements is not the constant case: there is nothing to repeat, so both pixels are
	// magenta.
	ExpectColors(Paint(*Float, 2), {Magenta, Magenta});

	// A struct buffer reads no member past its end, whichever member is the short one.
	FVoxelVectorBuffer Vectors;
	// The temporary value owning the source buffer ends with this statement, so the member is
	// assigned by value.
	Vectors.X = static_cast<const FVoxelFloatBuffer&>(*MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f, 3.f}).GetBuffer());
	Vectors.Y = static_cast<const FVoxelFloatBuffer&>(*MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{4.f}).GetBuffer());
	Vectors.Z = static_cast<const FVoxelFloatBuffer&>(*MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{5.f, 6.f}).GetBuffer());
	const TSharedRef<FVoxelPreviewHandler_Vector> Vector = MakeHandler<FVoxelPreviewHandler_Vector>();
	Vector->bNormalize = false;
	Vector->SetValue(FVoxelRuntimePinValue::Make(MoveTemp(Vectors)));
	// The members have 3, 1 and 2 elements. Y is a constant 4 and serves pixels 0 and 1. Pixel 2
	// has an X but no Z, and one missing component is enough to make the whole pixel magenta.
	ExpectColors(Paint(*Vector, 4), {FLinearColor(1.f, 4.f, 5.f, 1.f), FLinearColor(2.f, 4.f, 6.f, 1.f), Magenta, Magenta});
	// The text follows the same rule: it is "Invalid" as a whole, with no partial listing of X and
	// Y.
	EXPECT_EQ(ValueTextsAt(*Vector, 2, 4), TArray<FString>{TEXT("Invalid")});
}

TEST(VoxelPreviewImage, ComponentsAreNormalisedOnTheirOwnRanges)
{
	// Y is constant: its range is one value, which paints 0.
	const TSharedRef<FVoxelPreviewHandler_Vector2D> Handler = MakeHandler<FVoxelPreviewHandler_Vector2D>();
	Handler->SetValue(MakeBufferValue<FVoxelVector2DBuffer>(TArray<FVector2D>{{-2, 7}, {0, 7}, {2, 7}}));
	EXPECT_EQ(Handler->MinValue, FVector2f(-2.f, 7.f));
	EXPECT_EQ(Handler->MaxValue, FVector2f(2.f, 7.f));
	// X spans -2 to 2, so 0 becomes (0 + 2) / 4 = 0.5. Blue stays 0 because there is no third
	// component.
	ExpectColors(Paint(*Handler, 3), {FLinearColor(0.f, 0.f, 0.f, 1.f), FLinearColor(0.5f, 0.f, 0.f, 1.f), FLinearColor(1.f, 0.f, 0.f, 1.f)});

	// Integers of a constant buffer.
	const TSharedRef<FVoxelPreviewHandler_Integer> Integer = MakeHandler<FVoxelPreviewHandler_Integer>();
	Integer->SetValue(MakeBufferValue<FVoxelInt64Buffer>(TArray<int64>{7, 7}));
	ExpectColors(Paint(*Integer, 2), {Gray(0.f), Gray(0.f)});

	const TSharedRef<FVoxelPreviewHandler_Byte> Byte = MakeHandler<FVoxelPreviewHandler_Byte>();
	Byte->SetValue(MakeBufferValue<FVoxelByteBuffer>(TArray<uint8>{10, 200, 60}));
	EXPECT_EQ(Byte->MinValue, 10);
	EXPECT_EQ(Byte->MaxValue, 200);
	// The value 60 lands at (60 - 10) / (200 - 10) = 50 / 190 of the range.
	ExpectColors(Paint(*Byte, 3), {Gray(0.f), Gray(1.f), Gray(50.f / 190.f)});
	Byte->bNormalize = false;
	// Raw bytes are painted as they are, not divided by 255, and switching the flag needs no
	// second SetValue.
	ExpectColors(Paint(*Byte, 3), {Gray(10.f), Gray(200.f), Gray(60.f)});
}

TEST(VoxelPreviewImage, OnlyThreeComponentsAreShownAsColour)
{
	const TSharedRef<FVoxelPreviewHandler_IntVector4> IntVector4 = MakeHandler<FVoxelPreviewHandler_IntVector4>();
	IntVector4->bNormalize = false;
	IntVector4->SetValue(FVoxelRuntimePinValue::Make(FIntVector4(1, 2, 3, 4)));
	// W appears in the texts but not in the image, where alpha stays 1.
	ExpectColors(Paint(*IntVector4, 1), {FLinearColor(1.f, 2.f, 3.f, 1.f)});
	EXPECT_EQ(IntVector4->GetValueTexts(0, false), (TArray<FString>{TEXT("X= 1"), TEXT("Y= 2"), TEXT("Z= 3"), TEXT("W= 4")}));

	// The alpha is text only; a NaN alpha still makes the pixel magenta.
	const TSharedRef<FVoxelPreviewHandler_Color> Color = MakeHandler<FVoxelPreviewHandler_Color>();
	Color->bNormalize = false;
	// Both elements have the same finite red, green and blue, so the alpha alone decides the
	// second pixel.
	Color->SetValue(MakeBufferValue<FVoxelLinearColorBuffer>(TArray<FLinearColor>{{0.1f, 0.2f, 0.3f, 0.2f}, {0.1f, 0.2f, 0.3f, NAN}}));
	ExpectColors(Paint(*Color, 2), {FLinearColor(0.1f, 0.2f, 0.3f, 1.f), Magenta});
	EXPECT_EQ(Color->GetValueTexts(0, true), (TArray<FString>{TEXT("R= 0.1"), TEXT("G= 0.2"), TEXT("B= 0.3"), TEXT("A= 0.2")}));

	const TSharedRef<FVoxelPreviewHandler_DoubleColor> DoubleColor = MakeHandler<FVoxelPreviewHandler_DoubleColor>();
	DoubleColor->bNormalize = false;
	DoubleColor->SetValue(FVoxelRuntimePinValue::Make(FVoxelDoubleLinearColor{0.5, 0.25, 0.125, 9.0}));
	// The alpha of 9 is not passed on to the image.
	ExpectColors(Paint(*DoubleColor, 1), {FLinearColor(0.5f, 0.25f, 0.125f, 1.f)});
}

TEST(VoxelPreviewImage, ValueTextForms)
{
	// What labels the row in failure messages, and bFull picks between the full text and the short
	// one.
	struct FCase
	{
		const char* What;
		TSharedRef<FVoxelScalarPreviewHandler> Handler;
		FVoxelRuntimePinValue Value;
		bool bFull;
		TArray<FString> Texts;
	};
	// The short form gives 0.25 as 0.2500, -3 as -3.000 and -2500000 as -2.500M; the full form
	// gives 0.25 and -3.0. Integers read the same either way. A byte cannot be negative and gets
	// no space for a sign. The value 5000000000 does not fit an int32, so it also checks that 64
	// bits are kept.
	const TArray<FCase> Cases = {
		{"0.25 in full", MakeHandler<FVoxelPreviewHandler_Vector2D>(), FVoxelRuntimePinValue::Make(FVector2D(0.25, -3)), true, {TEXT("X= 0.25"), TEXT("Y=-3.0")}},
		{"0.25 short", MakeHandler<FVoxelPreviewHandler_Vector2D>(), FVoxelRuntimePinValue::Make(FVector2D(0.25, -3)), false, {TEXT("X= 0.2500"), TEXT("Y=-3.000")}},
		{"thousands", MakeHandler<FVoxelPreviewHandler_Grayscale_Double>(), FVoxelRuntimePinValue::Make(-2500000.0), false, {TEXT("-2.500M")}},
		{"doubles in full", MakeHandler<FVoxelPreviewHandler_DoubleVector>(), FVoxelRuntimePinValue::Make(FVoxelDoubleVector{1, 0, -0.5}), true, {TEXT("X= 1.0"), TEXT("Y= 0.0"), TEXT("Z=-0.5")}},
		{"negative integer", MakeHandler<FVoxelPreviewHandler_Integer>(), FVoxelRuntimePinValue::Make(int64(-3)), true, {TEXT("-3")}},
		{"positive integer", MakeHandler<FVoxelPreviewHandler_Integer>(), FVoxelRuntimePinValue::Make(int32(7)), false, {TEXT(" 7")}},
		{"byte", MakeHandler<FVoxelPreviewHandler_Byte>(), FVoxelRuntimePinValue::Make(uint8(200)), false, {TEXT("200")}},
		{"int point", MakeHandler<FVoxelPreviewHandler_IntPoint>(), FVoxelRuntimePinValue::Make(FIntPoint(-1, 0)), false, {TEXT("X=-1"), TEXT("Y= 0")}},
		{"int vector", MakeHandler<FVoxelPreviewHandler_IntVector>(), FVoxelRuntimePinValue::Make(FInt64Vector(5000000000ll, 1, 2)), false, {TEXT("X= 5000000000"), TEXT("Y= 1"), TEXT("Z= 2")}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// The case is const, but the handler behind its shared reference is not, so it can still
		// take a value.
		Case.Handler->SetValue(Case.Value);
		EXPECT_EQ(Case.Handler->GetValueTexts(0, Case.bFull), Case.Texts);
		// A single value: its own minimum and maximum.
		EXPECT_EQ(Case.Handler->GetMinTexts(Case.bFull), Case.Texts);
		EXPECT_EQ(Case.Handler->GetMaxTexts(Case.bFull), Case.Texts);
	}
}

TEST(VoxelPreviewImage, StatisticsJoinTheirComponentsAndFollowTheDisplayFlag)
{
	const TSharedRef<FVoxelPreviewHandler_Vector> Handler = MakeHandler<FVoxelPreviewHandler_Vector>();
	Handler->SetValue(MakeBufferValue<FVoxelVectorBuffer>(TArray<FVector>{{1, 2, 3}, {-4, 0.5, 6}}));
	Handler->Resolution = 2;
	Handler->MousePosition = FVector2D(0.5, 0.5);

	// Value, Min and Max below point into this array, so it has to stay alive and unchanged while
	// they are used.
	const TArray<FStat> Stats = GetStats(*Handler);
	const FStat* Value = FindStat(Stats, TEXT("Value"));
	const FStat* Min = FindStat(Stats, TEXT("Min Value"));
	const FStat* Max = FindStat(Stats, TEXT("Max Value"));
	ASSERT_TRUE(Value && Min && Max);
	// GetText gives the full form even while the display flag is off; GetComponentTexts follows
	// the flag and gives the short one.
	EXPECT_EQ(Value->GetText(), TEXT("X= 1.0, Y= 2.0, Z= 3.0"));
	EXPECT_EQ(Value->GetComponentTexts(), (TArray<FString>{TEXT("X= 1.000"), TEXT("Y= 2.000"), TEXT("Z= 3.000")}));
	// The minimum is taken per component: -4 and 0.5 come from the second element, 3 from the
	// first. The result need not be an element of the buffer.
	EXPECT_EQ(Min->GetText(), TEXT("X=-4.0, Y= 0.5, Z= 3.0"));
	EXPECT_EQ(Max->GetText(), TEXT("X= 1.0, Y= 2.0, Z= 6.0"));

	// Read when asked for: the pixel under the mouse and the display flag as they are then.
	Handler->MousePosition = FVector2D(1.5, 0.5);
	Handler->bShowFullValue = true;
	EXPECT_EQ(Value->GetComponentTexts(), (TArray<FString>{TEXT("X=-4.0"), TEXT("Y= 0.5"), TEXT("Z= 6.0")}));
	// And the buffer as it is then.
	Handler->SetValue(MakeBufferValue<FVoxelVectorBuffer>(TArray<FVector>{{7, 8, 9}}));
	// The mouse is still on pixel 1, but the new buffer has one element, which serves that pixel
	// too.
	EXPECT_EQ(Value->GetText(), TEXT("X= 7.0, Y= 8.0, Z= 9.0"));
	// Two elements are needed for the check below, as a one-element buffer would serve pixel 2 as
	// well and not read "Invalid".
	Handler->SetValue(MakeBufferValue<FVoxelVectorBuffer>(TArray<FVector>{{1, 2, 3}, {-4, 0.5, 6}}));
	// Off the buffer's end.
	Handler->Resolution = 3;
	// Resolution 3 lets the mouse reach pixel 2, one past the two elements. At resolution 2 it
	// would be clamped back to pixel 1.
	Handler->MousePosition = FVector2D(2.5, 0.5);
	EXPECT_EQ(Value->GetText(), TEXT("Invalid"));
}

TEST(VoxelPreviewImage, InvalidIndicesAndConstants)
{
	const TSharedRef<FVoxelPreviewHandler_Integer> Handler = MakeHandler<FVoxelPreviewHandler_Integer>();
	Handler->SetValue(MakeBufferValue<FVoxelInt64Buffer>(TArray<int64>{1, 2, 3}));
	// Valid indices run from 0 to 2; -1 and the count itself are the nearest misses on either
	// side.
	EXPECT_EQ(Handler->GetValueTexts(-1, false), TArray<FString>{TEXT("Invalid")});
	EXPECT_EQ(Handler->GetValueTexts(3, false), TArray<FString>{TEXT("Invalid")});
	EXPECT_EQ(Handler->GetValueTexts(2, false), TArray<FString>{TEXT(" 3")});

	// A one-element buffer serves every pixel.
	Handler->SetValue(MakeBufferValue<FVoxelInt64Buffer>(TArray<int64>{-9}));
	EXPECT_EQ(Handler->GetValueTexts(1000, false), TArray<FString>{TEXT("-9")});
	// Being a constant lifts the upper limit only: a negative index is still refused.
	EXPECT_EQ(Handler->GetValueTexts(-1, false), TArray<FString>{TEXT("Invalid")});
}

TEST(VoxelPreviewImage, Int32ValuesAreWidenedOnce)
{
	const TSharedRef<FVoxelPreviewHandler_Integer> Integer = MakeHandler<FVoxelPreviewHandler_Integer>();
	// The smallest int32 is written as a subtraction because 2147483648 does not fit an int, so
	// negating that literal would not have type int.
	Integer->SetValue(MakeBufferValue<FVoxelInt32Buffer>(TArray<int32>{-2147483647 - 1, 5, 2147483647}));
	// SetValue converts int32 input to an int64 buffer, so the range and texts below work on one
	// element type for both widths.
	EXPECT_EQ(Integer->Buffer->GetStruct(), FVoxelInt64Buffer::StaticStruct());
	EXPECT_EQ(Integer->Buffer->Num(), 3);
	EXPECT_EQ(Integer->MinValue, -2147483648ll);
	EXPECT_EQ(Integer->MaxValue, 2147483647ll);
	EXPECT_EQ(Integer->GetValueTexts(0, false), TArray<FString>{TEXT("-2147483648")});

	// Each member keeps its own count: a constant member stays a constant.
	FVoxelIntPointBuffer Points;
	// X has two elements and Y one, so the structure counts 2 with Y as its constant.
	Points.X = static_cast<const FVoxelInt32Buffer&>(*MakeBufferValue<FVoxelInt32Buffer>(TArray<int32>{-1, 4}).GetBuffer());
	Points.Y = static_cast<const FVoxelInt32Buffer&>(*MakeBufferValue<FVoxelInt32Buffer>(TArray<int32>{9}).GetBuffer());
	const TSharedRef<FVoxelPreviewHandler_IntPoint> IntPoint = MakeHandler<FVoxelPreviewHandler_IntPoint>();
	IntPoint->SetValue(FVoxelRuntimePinValue::Make(MoveTemp(Points)));
	EXPECT_EQ(IntPoint->Buffer->Num(), 2);
	EXPECT_EQ(IntPoint->Buffer->X.Num(), 2);
	EXPECT_EQ(IntPoint->Buffer->Y.Num(), 1);
	EXPECT_EQ(IntPoint->MinValue, FInt64Point(-1, 9));
	EXPECT_EQ(IntPoint->MaxValue, FInt64Point(4, 9));
	// Index 1 pairs the second X, 4, with the one Y there is, 9.
	EXPECT_EQ(IntPoint->GetValueTexts(1, false), (TArray<FString>{TEXT("X= 4"), TEXT("Y= 9")}));
}

TEST(VoxelPreviewImage, DistanceFieldsShadeBySignAndDistance)
{
	// The expected shade at full distance, where the value's magnitude equals the largest in the
	// field. Fade is about 0.950 and Bands about 0.940, a product of about 0.893. Outside is then
	// roughly (0.80, 0.54, 0.27), and Inside roughly (0.98, 1.25, 1.52), so channels above 1 are
	// expected unclamped.
	const float Fade = 1.f - FMath::Exp(-3.f);
	const float Bands = 0.8f + 0.2f * FMath::Cos(150.f);
	const FLinearColor Outside((1.f - 0.1f) * Fade * Bands, (1.f - 0.4f) * Fade * Bands, (1.f - 0.7f) * Fade * Bands, 1.f);
	const FLinearColor Inside((1.f + 0.1f) * Fade * Bands, (1.f + 0.4f) * Fade * Bands, (1.f + 0.7f) * Fade * Bands, 1.f);
	const FLinearColor White(1.f, 1.f, 1.f, 1.f);

	const TSharedRef<FVoxelPreviewHandler_DistanceField_Float> Float = MakeHandler<FVoxelPreviewHandler_DistanceField_Float>();
	Float->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{-10.f, 0.f, 10.f, NAN}));
	EXPECT_EQ(Float->MinValue, -10.f);
	EXPECT_EQ(Float->MaxValue, 10.f);
	// The values -10 and 10 lie equally far from zero and differ by sign alone. Zero itself is the
	// white line, NaN is magenta, and the fifth pixel has no element.
	ExpectColors(Paint(*Float, 5), {Inside, White, Outside, Magenta, Magenta});

	const TSharedRef<FVoxelPreviewHandler_DistanceField_Double> Double = MakeHandler<FVoxelPreviewHandler_DistanceField_Double>();
	Double->SetValue(MakeBufferValue<FVoxelDoubleBuffer>(TArray<double>{-10.0, 0.0, 10.0}));
	ExpectColors(Paint(*Double, 3), {Inside, White, Outside});

	// Near zero the white line fades out.
	Float->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{0.05f, 10.f}));
	// At 0.05 of 10 the pixel should lie between white and the outside colour. The outside blue
	// factor is 0.3 at most, so a blue above 0.5 shows that white is mixed in, and one below 1
	// shows that it is already fading.
	const FLinearColor Near = Paint(*Float, 1)[0];
	EXPECT_GT(Near.B, 0.5f);
	EXPECT_LT(Near.B, 1.f);

	// A field of zeros has no scale: all of it is the zero line, not NaN.
	Float->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{0.f, 0.f}));
	ExpectColors(Paint(*Float, 2), {White, White});
}

TEST(VoxelPreviewImage, DistanceFieldTextsAreBareNumbers)
{
	const TSharedRef<FVoxelPreviewHandler_DistanceField_Float> Handler = MakeHandler<FVoxelPreviewHandler_DistanceField_Float>();
	Handler->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{0.25f, -1500.f}));
	// These handlers return a single string, and a positive number gets no space for its sign,
	// unlike the scalar handlers' texts above.
	EXPECT_EQ(Handler->GetValueText(0, true), TEXT("0.25"));
	EXPECT_EQ(Handler->GetValueText(1, false), TEXT("-1.500K"));
	EXPECT_EQ(Handler->GetValueText(2, false), TEXT("Invalid"));
	EXPECT_EQ(Handler->GetMinText(true), TEXT("-1500.0"));
	EXPECT_EQ(Handler->GetMaxText(false), TEXT("0.2500"));

	Handler->Resolution = 2;
	Handler->MousePosition = FVector2D(1.5, 0.5);
	EXPECT_EQ(GetStatNames(*Handler), (TArray<FString>{TEXT("Value"), TEXT("Min Value"), TEXT("Max Value"), TEXT("Position")}));
	// Index 0 is the "Value" statistic, as the name list just checked confirms. The mouse is on
	// pixel 1, so it reads -1500.
	const FStat Value = GetStats(*Handler)[0];
	EXPECT_EQ(Value.GetText(), TEXT("-1500.0"));
	EXPECT_EQ(Value.GetComponentTexts(), TArray<FString>{TEXT("-1.500K")});
}

namespace
{
	// A byte buffer value whose type carries Enum, as the graph hands it over.
	FVoxelRuntimePinValue MakeEnumBuffer(const UEnum* Enum, const TArray<uint8>& Elements)
	{
		// The value is first stored as an array of enum elements and then converted, which keeps
		// the enumeration in the type. A plain byte buffer would carry none, and the handler could
		// not name or colour its elements.
		const FVoxelPinType Type = FVoxelPinType::MakeEnum(Enum).GetBufferArrayType();
		FVoxelPinValue Stored(Type);
		for (const uint8 Element : Elements)
		{
			// Elements are not checked against the enumeration, so a test can pass 200 to get a
			// byte that names no enumerator.
			Stored.GetArray().Add(FVoxelTerminalPinValue(FVoxelPinValue::MakeEnum(Enum, Element)));
		}
		return FVoxelRuntimePinValue::MakeFromPinValue(Type, Stored);
	}
}

TEST(VoxelPreviewImage, EnumeratorsGetHuesApart)
{
	const UEnum* Enum = StaticEnum<EVoxelPinValueTestEnum>();
	const TSharedRef<FVoxelPreviewHandler_Enum> Handler = MakeHandler<FVoxelPreviewHandler_Enum>();
	const FVoxelRuntimePinValue Value = MakeEnumBuffer(Enum, {0, 1, 2, 200});
	ASSERT_TRUE(Value.IsValid());
	Handler->SetValue(Value);

	// Hue 0, then 145.62 degrees (0.42705 of the third sextant), at saturation 1 and value 0.75;
	// 200 is no enumerator.
	const TArray<FLinearColor> Colors = Paint(*Handler, 4);
	ExpectColor(Colors[0], FLinearColor(0.75f, 0.f, 0.f, 1.f), 0);
	// A hue of 145.62 degrees is 2.427 sextants. In the third one red is 0, green is at the full
	// 0.75, and blue has risen to 0.75 * 0.427, about 0.320.
	ExpectColor(Colors[1], FLinearColor(0.f, 0.75f, 0.75f * 0.427045f, 1.f), 1);
	EXPECT_EQ(Colors[2].A, 1.f);
	// The third colour is not pinned to numbers; it has to be opaque and differ from the second.
	EXPECT_NE(Colors[2], Colors[1]);
	ExpectColor(Colors[3], Magenta, 3);

	EXPECT_EQ(ValueTextsAt(*Handler, 1, 4), TArray<FString>{Enum->GetDisplayNameTextByValue(1).ToString()});
	// Resolution 5 is needed to reach index 4, one past the four elements.
	EXPECT_EQ(ValueTextsAt(*Handler, 4, 5), TArray<FString>{TEXT("Invalid")});

	// A single enumerator serves every pixel.
	Handler->SetValue(FVoxelRuntimePinValue::MakeFromPinValue(FVoxelPinType::MakeEnum(Enum), FVoxelPinValue::MakeEnum(Enum, 2)));
	EXPECT_EQ(Handler->Buffer->Num(), 1);
	EXPECT_EQ(ValueTextsAt(*Handler, 3, 4), TArray<FString>{Enum->GetDisplayNameTextByValue(2).ToString()});
	// Enumerator 2 gets the same colour alone as it did among others, so the colour depends on the
	// enumerator, not on its pixel or on a range.
	EXPECT_EQ(Paint(*Handler, 2)[1], Colors[2]);
}

TEST(VoxelPreviewImage, BytesWithoutAnEnumerationArePaintedMagenta)
{
	const TSharedRef<FVoxelPreviewHandler_Enum> Handler = MakeHandler<FVoxelPreviewHandler_Enum>();
	// Bytes 0 and 1 have display colours in the test above; here the type carries no enumeration,
	// so neither can be resolved.
	Handler->SetValue(MakeBufferValue<FVoxelByteBuffer>(TArray<uint8>{0, 1}));
	ExpectColors(Paint(*Handler, 2), {Magenta, Magenta});
	EXPECT_EQ(ValueTextsAt(*Handler, 0, 2), TArray<FString>{TEXT("Invalid")});
}

TEST(VoxelPreviewImage, BooleansAreWhiteOrBlack)
{
	const TSharedRef<FVoxelPreviewHandler_Bool> Handler = MakeHandler<FVoxelPreviewHandler_Bool>();
	Handler->SetValue(MakeBufferValue<FVoxelBoolBuffer>(TArray<bool>{true, false}));
	// Two elements for three pixels: the last is magenta, which cannot be mistaken for false.
	ExpectColors(Paint(*Handler, 3), {FLinearColor(1.f, 1.f, 1.f, 1.f), FLinearColor(0.f, 0.f, 0.f, 1.f), Magenta});
	EXPECT_EQ(ValueTextsAt(*Handler, 0, 3), TArray<FString>{TEXT("true")});
	EXPECT_EQ(ValueTextsAt(*Handler, 1, 3), TArray<FString>{TEXT("false")});
	EXPECT_EQ(ValueTextsAt(*Handler, 2, 3), TArray<FString>{TEXT("Invalid")});

	Handler->SetValue(FVoxelRuntimePinValue::Make(true));
	// A uniform true counts as one element and fills both pixels.
	ExpectColors(Paint(*Handler, 2), {FLinearColor(1.f, 1.f, 1.f, 1.f), FLinearColor(1.f, 1.f, 1.f, 1.f)});
	const FStat Value = GetStats(*Handler)[0];
	EXPECT_EQ(Value.GetText(), TEXT("true"));
	EXPECT_EQ(Value.GetComponentTexts(), TArray<FString>{TEXT("true")});
}

TEST(VoxelPreviewImage, OtherValuesAreShownAsTextOnly)
{
	const TSharedRef<FVoxelGenericPreviewHandler> Handler = MakeHandler<FVoxelGenericPreviewHandler>();
	// A handler that has been given no value still answers with a text.
	EXPECT_EQ(ValueTextsAt(*Handler, 0, 1), TArray<FString>{TEXT("Invalid")});

	Handler->SetValue(FVoxelRuntimePinValue::Make(FName(TEXT("Hello"))));
	EXPECT_EQ(Handler->Buffer->Num(), 1);
	// The single name serves pixel 5 of 8, as a constant does in the other handlers.
	EXPECT_EQ(ValueTextsAt(*Handler, 5, 8), TArray<FString>{TEXT("Hello")});
	// The pixels keep the colour they had before painting: this handler writes none, not even
	// magenta.
	ExpectColors(Paint(*Handler, 2), {Unpainted, Unpainted});

	Handler->SetValue(MakeBufferValue<FVoxelNameBuffer>(TArray<FName>{TEXT("A"), TEXT("B")}));
	EXPECT_EQ(ValueTextsAt(*Handler, 1, 2), TArray<FString>{TEXT("B")});
	EXPECT_EQ(ValueTextsAt(*Handler, 2, 3), TArray<FString>{TEXT("Invalid")});

	// The precision follows the display flag, in both texts.
	Handler->SetValue(FVoxelRuntimePinValue::Make(uint16(7)));
	// Even an integer prints three decimals in the short form; the full form further down gives a
	// plain 7.
	EXPECT_EQ(ValueTextsAt(*Handler, 0, 1), TArray<FString>{TEXT("7.000")});
	// Here GetText follows the display flag too, while in the vector handler's statistics above it
	// stays in the full form.
	EXPECT_EQ(FindStat(GetStats(*Handler), TEXT("Value"))->GetText(), TEXT("7.000"));
	Handler->bShowFullValue = true;
	EXPECT_EQ(ValueTextsAt(*Handler, 0, 1), TArray<FString>{TEXT("7")});
	EXPECT_EQ(FindStat(GetStats(*Handler), TEXT("Value"))->GetText(), TEXT("7"));

	// No value at all: nothing to show, nothing written.
	Handler->SetValue(FVoxelRuntimePinValue());
	EXPECT_FALSE(Handler->Buffer.IsValid());
	EXPECT_EQ(ValueTextsAt(*Handler, 0, 1), TArray<FString>{TEXT("Invalid")});
}

TEST(VoxelPreviewImage, AValueOfAnotherTypeIsRefused)
{
	const TSharedRef<FVoxelPreviewHandler_Grayscale_Float> Handler = MakeHandler<FVoxelPreviewHandler_Grayscale_Float>();
	Handler->SetValue(MakeBufferValue<FVoxelFloatBuffer>(TArray<float>{1.f, 2.f}));
	// Holds the current buffer, so that the check below can compare pointers and notice a
	// replacement with equal contents.
	const TSharedPtr<const FVoxelFloatBuffer> Previous = Handler->Buffer;

	// The counter is shared by the whole process, so the test compares against its value
	// beforehand. The bool buffer and the uniform int32 each have to add one failure.
	const int32 NumEnsures = UE::Assert::Private::GetNumEnsureFailures();
	Handler->SetValue(MakeBufferValue<FVoxelBoolBuffer>(TArray<bool>{true}));
	Handler->SetValue(FVoxelRuntimePinValue::Make(3));
	EXPECT_EQ(UE::Assert::Private::GetNumEnsureFailures(), NumEnsures + 2);
	EXPECT_EQ(Handler->Buffer, Previous);
	// The range is unchanged as well, so a refused value leaves no partial update behind.
	EXPECT_EQ(Handler->MaxValue, 2.f);
}
