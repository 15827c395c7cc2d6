/*
 * Checks the scalar helpers, the half-precision float conversion and the seeded random stream.
 * Deterministic functions run through tables of inputs and expected results that favour edges such
 * as zero, halves, negatives and limits. The process-wide generator can only be tested by its
 * ranges, while the seeded stream is compared value by value with a recurrence computed in the
 * test.
 */
#include "Math/Float16.h"
#include "Math/RandomStream.h"
#include "Math/UnrealMathUtility.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

TEST(MathUtility, RoundingOfNegativesAndHalves)
{
	struct FCase
	{
		double Value;
		int64 Floor;
		int64 Ceil;
		int64 Round;
		int64 Trunc;
	};
	// Halves round towards positive infinity, so 2.5 gives 3 but -2.5 gives -2. Floor and
	// truncation part ways below zero: -2.5 gives -3 and -2.
	const FCase Cases[] = {
		{2.5, 2, 3, 3, 2},
		{-2.5, -3, -2, -2, -2},
		{-1.5, -2, -1, -1, -1},
		{-0.5, -1, 0, 0, 0},
		{0.49999999, 0, 1, 0, 0},
		{-3.0, -3, -3, -3, -3},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FMath::FloorToInt(Case.Value), Case.Floor) << Case.Value;
		EXPECT_EQ(FMath::CeilToInt(Case.Value), Case.Ceil) << Case.Value;
		EXPECT_EQ(FMath::RoundToInt(Case.Value), Case.Round) << Case.Value;
		EXPECT_EQ(FMath::TruncToInt(Case.Value), Case.Trunc) << Case.Value;
		// Rounding has no float check here. As a float, 0.49999999 becomes 0.5, which would round
		// to 1, while its floor and ceiling stay the same.
		EXPECT_EQ(FMath::FloorToInt32(float(Case.Value)), int32(Case.Floor)) << Case.Value;
		EXPECT_EQ(FMath::CeilToInt32(float(Case.Value)), int32(Case.Ceil)) << Case.Value;
	}
	// The result width follows the argument: a double gives 64 bits and a float 32. This is
	// settled at compile time.
	static_assert(std::is_same_v<decltype(FMath::FloorToInt(1.0)), int64>);
	static_assert(std::is_same_v<decltype(FMath::FloorToInt(1.0f)), int32>);
	// Frac measures from the floor, -1.25 - (-2) = 0.75, while Fractional measures from the
	// truncated value and keeps the sign.
	EXPECT_FLOAT_EQ(FMath::Frac(-1.25f), 0.75f);
	EXPECT_FLOAT_EQ(FMath::Fractional(-1.25f), -0.25f);
}

TEST(MathUtility, IntegerHelpers)
{
	// Zero counts as a power of two here, so callers that need a nonzero size must test for that
	// themselves.
	EXPECT_TRUE(FMath::IsPowerOfTwo(0u));
	EXPECT_TRUE(FMath::IsPowerOfTwo(64u));
	EXPECT_FALSE(FMath::IsPowerOfTwo(96u));

	struct FCase
	{
		uint32 Arg;
		uint32 CeilLog;
		uint32 FloorLog;
		uint32 RoundUp;
	};
	// Zero has no logarithm, yet both logs return 0 and rounding up gives 1. The pair 1024 and
	// 1025 shows that only the ceiling and the rounded value move just past a power.
	const FCase Cases[] = {
		{0, 0, 0, 1},
		{1, 0, 0, 1},
		{2, 1, 1, 2},
		{3, 2, 1, 4},
		{5, 3, 2, 8},
		{1024, 10, 10, 1024},
		{1025, 11, 10, 2048},
		{0x80000000u, 31, 31, 0x80000000u},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FMath::CeilLogTwo(Case.Arg), Case.CeilLog) << Case.Arg;
		EXPECT_EQ(FMath::FloorLog2(Case.Arg), Case.FloorLog) << Case.Arg;
		EXPECT_EQ(FMath::RoundUpToPowerOfTwo(Case.Arg), Case.RoundUp) << Case.Arg;
	}
	// The shift binds tighter than the bitwise or, so the argument is 2^40 + 1 and needs the full
	// 64 bits.
	EXPECT_EQ(FMath::RoundUpToPowerOfTwo64(uint64(1) << 40 | 1), uint64(1) << 41);

	// With no bit set, both counts return the full width of the type.
	EXPECT_EQ(FMath::CountLeadingZeros(0u), 32u);
	EXPECT_EQ(FMath::CountTrailingZeros(0u), 32u);
	EXPECT_EQ(FMath::CountLeadingZeros(1u), 31u);
	EXPECT_EQ(FMath::CountTrailingZeros(8u), 3u);
	EXPECT_EQ(FMath::CountLeadingZeros64(uint64(1) << 40), 23u);
	EXPECT_EQ(FMath::CountTrailingZeros64(0), 64u);

	EXPECT_EQ(FMath::DivideAndRoundUp(10, 4), 3);
	EXPECT_EQ(FMath::DivideAndRoundUp(8, 4), 2);
	EXPECT_EQ(FMath::DivideAndRoundDown(10, 4), 2);
	EXPECT_EQ(FMath::DivideAndRoundNearest(10, 4), 3);
	// The quotient -2.5 goes to -2, the same direction for halves as RoundToInt.
	EXPECT_EQ(FMath::DivideAndRoundNearest(-10, 4), -2);

	EXPECT_EQ(MAX_int32, std::numeric_limits<int32>::max());
	EXPECT_EQ(MIN_int64, std::numeric_limits<int64>::min());
	EXPECT_EQ(MAX_uint16, 0xFFFF);
	EXPECT_EQ(TNumericLimits<float>::Lowest(), -MAX_flt);
}

TEST(MathUtility, ComparisonsAndInterpolation)
{
	EXPECT_EQ(FMath::Clamp(5, 0, 3), 3);
	EXPECT_EQ(FMath::Clamp(-1.0, 0.0, 3.0), 0.0);
	EXPECT_EQ(FMath::Max3(1, 7, 3), 7);
	EXPECT_EQ(FMath::Min3(4.f, 2.f, 3.f), 2.f);
	EXPECT_EQ(FMath::Sign(-3.5), -1.0);
	EXPECT_EQ(FMath::Sign(0), 0);
	// Mixed argument types are compared in the wider one, so the 64-bit value isn't cut down.
	EXPECT_EQ(FMath::Min(int32(3), int64(-5)), int64(-5));

	EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.0 + 1e-9));
	EXPECT_FALSE(FMath::IsNearlyEqual(1.0, 1.001));
	EXPECT_TRUE(FMath::IsNearlyEqual(1.0, 1.001, 0.01));
	EXPECT_TRUE(FMath::IsNearlyZero(1e-9f));
	EXPECT_FALSE(FMath::IsFinite(std::numeric_limits<double>::infinity()));
	EXPECT_TRUE(FMath::IsNaN(std::nan("")));

	EXPECT_DOUBLE_EQ(FMath::Lerp(2.0, 4.0, 0.25), 2.5);
	EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 2.0, 1.0), 0.5);
	EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 2.0, -1.0), 0.0);
	EXPECT_DOUBLE_EQ(FMath::SmoothStep(0.0, 2.0, 2.0), 1.0);
	EXPECT_NEAR(FMath::InterpEaseInOut(0.0, 10.0, 0.5, 2.0), 5.0, 1e-12);
	// With exponent 2 the first half follows 0.5 * (2t)^2: at 0.25 that is 0.125, or 1.25 of 10.
	// The second half mirrors it, giving 8.75 at 0.75.
	EXPECT_NEAR(FMath::InterpEaseInOut(0.0, 10.0, 0.25, 2.0), 1.25, 1e-12);
	EXPECT_NEAR(FMath::InterpEaseInOut(0.0, 10.0, 0.75, 2.0), 8.75, 1e-12);

	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(0, 10), FVector2D(100, 200), 5.0), 150.0);
	// An input of 20 is twice the input range. Clamped it stops at 200; unclamped it continues to
	// 100 + 2 * 100 = 300.
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueClamped(FVector2D(0, 10), FVector2D(100, 200), 20.0), 200.0);
	EXPECT_DOUBLE_EQ(FMath::GetMappedRangeValueUnclamped(FVector2D(0, 10), FVector2D(100, 200), 20.0), 300.0);

	EXPECT_DOUBLE_EQ(FMath::GridSnap(14.0, 10.0), 10.0);
	EXPECT_DOUBLE_EQ(FMath::GridSnap(15.0, 10.0), 20.0);
	EXPECT_DOUBLE_EQ(FMath::GridSnap(-14.0, 10.0), -10.0);
	// A grid of 0 returns the value unchanged, avoiding a division by zero.
	EXPECT_DOUBLE_EQ(FMath::GridSnap(7.0, 0.0), 7.0);

	EXPECT_DOUBLE_EQ(FMath::Fmod(7.5, 2.0), 1.5);
	// The remainder takes the sign of the dividend.
	EXPECT_DOUBLE_EQ(FMath::Fmod(-7.5, 2.0), -1.5);
	// A zero or nearly zero divisor gives 0 where the standard function would return NaN for zero.
	EXPECT_EQ(FMath::Fmod(3.0, 0.0), 0.0);
	EXPECT_EQ(FMath::Fmod(3.0f, 1e-9f), 0.0f);

	// One full turn is removed or added: 270 - 360 = -90 and -540 + 360 = -180.
	EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(270.0), -90.0);
	EXPECT_DOUBLE_EQ(FMath::UnwindDegrees(-540.0), -180.0);
	EXPECT_NEAR(FMath::RadiansToDegrees(UE_DOUBLE_PI), 180.0, 1e-12);
	EXPECT_NEAR(FMath::DegreesToRadians(90.f), UE_HALF_PI, 1e-6f);
	// Rounding can push a cosine slightly past 1. The argument is clamped, so the result is 0 and
	// not NaN.
	EXPECT_DOUBLE_EQ(FMath::Acos(1.0000001), 0.0);
}

TEST(MathUtility, ProcessRandomStaysInRange)
{
	for (int32 Index = 0; Index < 2000; ++Index)
	{
		const float F = FMath::FRand();
		ASSERT_GE(F, 0.f);
		ASSERT_LT(F, 1.f);
		// Both ends of the integer range can be returned, whereas FRand never returns 1.
		const int32 R = FMath::RandRange(-3, 3);
		ASSERT_GE(R, -3);
		ASSERT_LE(R, 3);
		ASSERT_EQ(FMath::RandHelper(1), 0);
	}
	EXPECT_EQ(FMath::RandHelper(0), 0);
	EXPECT_NEAR(FMath::VRand().Size(), 1.0, 1e-9);
}

TEST(MathUtility, ClosestPointOnTriangleByRegion)
{
	// Triangle (0,0,0), (4,0,0), (0,4,0): one point in each of its seven regions, lifted off the plane.
	const FVector A(0, 0, 0), B(4, 0, 0), C(0, 4, 0);
	struct FCase
	{
		const char* Region;
		FVector Point;
		FVector Nearest;
	};
	// Each point floats at z = 2, so the answer must also drop to the plane. For edge BC, (3, 3)
	// projects onto the line x + y = 4 at (2, 2).
	const FCase Cases[] = {
		{"vertex A", FVector(-1, -1, 2), FVector(0, 0, 0)},
		{"vertex B", FVector(6, -1, 2), FVector(4, 0, 0)},
		{"vertex C", FVector(-1, 6, 2), FVector(0, 4, 0)},
		{"edge AB", FVector(2, -3, 2), FVector(2, 0, 0)},
		{"edge AC", FVector(-3, 1, 2), FVector(0, 1, 0)},
		{"edge BC", FVector(3, 3, 2), FVector(2, 2, 0)},
		{"face", FVector(1, 1, 2), FVector(1, 1, 0)},
	};
	for (const FCase& Case : Cases)
	{
		const FVector Nearest = FMath::ClosestPointOnTriangleToPoint(Case.Point, A, B, C);
		EXPECT_NEAR(FVector::Dist(Nearest, Case.Nearest), 0, 1e-12) << Case.Region;
		const FVector3f Nearest3f = FMath::ClosestPointOnTriangleToPoint(FVector3f(Case.Point), FVector3f(A), FVector3f(B), FVector3f(C));
		EXPECT_NEAR(FVector3f::Dist(Nearest3f, FVector3f(Case.Nearest)), 0.f, 1e-6f) << Case.Region;
	}

	// Degenerate triangles: corners on one line give the nearest point of the line's segment,
	// corners in one place that place; never NaN.
	EXPECT_EQ(FMath::ClosestPointOnTriangleToPoint(FVector(3, 1, 0), FVector(0, 0, 0), FVector(4, 0, 0), FVector(2, 0, 0)), FVector(3, 0, 0));
	EXPECT_EQ(FMath::ClosestPointOnTriangleToPoint(FVector(1, 2, 3), FVector(5, 5, 5), FVector(5, 5, 5), FVector(5, 5, 5)), FVector(5, 5, 5));
}

TEST(MathFloat16, NarrowingRoundsToNearestEven)
{
	struct FCase
	{
		float Value;
		uint16 Bits;
	};
	// Ties go to the even bit pattern. 65520 lies halfway between 65504, the largest finite half,
	// and 65536, so it becomes infinity, while 65519 falls back. Below the normal range the step
	// is 2^-24: half a step becomes 0, one and a half steps become 2, and 1023.5 steps carry into
	// the smallest normal value.
	const FCase Cases[] = {
		{0.0f, 0x0000},
		{-0.0f, 0x8000},
		{1.0f, 0x3C00},
		{-2.0f, 0xC000},
		{65504.0f, 0x7BFF},
		{65519.0f, 0x7BFF},
		{65520.0f, 0x7C00},
		{1e10f, 0x7C00},
		{-1e10f, 0xFC00},
		{std::numeric_limits<float>::infinity(), 0x7C00},
		{std::ldexp(1.0f, -14), 0x0400},
		{std::ldexp(1.0f, -24), 0x0001},
		{std::ldexp(1.0f, -25), 0x0000},
		{std::ldexp(1.5f, -25), 0x0001},
		{std::ldexp(3.0f, -25), 0x0002},
		{1.0f + std::ldexp(1.0f, -11), 0x3C00},
		{1.0f + std::ldexp(3.0f, -11), 0x3C02},
		{std::ldexp(1023.5f, -24), 0x0400},
		{0.1f, 0x2E66},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FFloat16::FloatToHalfBits(Case.Value), Case.Bits) << Case.Value;
	}
	EXPECT_EQ(FFloat16::FloatToHalfBits(std::numeric_limits<float>::quiet_NaN()), 0x7E00);
	EXPECT_EQ(FFloat16::FloatToHalfBits(-std::numeric_limits<float>::quiet_NaN()), 0xFE00);
}

TEST(MathFloat16, WideningIsExactForEveryValue)
{
	// The counter is wider than the 16 bits it covers; a uint16 would wrap at 0xFFFF and the loop
	// would never end.
	for (uint32 Bits = 0; Bits <= 0xFFFF; ++Bits)
	{
		const float Wide = FFloat16::HalfBitsToFloat(uint16(Bits));
		// An exponent of all ones with a nonzero fraction is NaN. Such values are checked for NaN
		// and sign only, since NaN never equals itself and its payload need not survive.
		const bool bIsNaN = ((Bits & 0x7C00) == 0x7C00) && (Bits & 0x3FF) != 0;
		if (bIsNaN)
		{
			ASSERT_TRUE(std::isnan(Wide)) << Bits;
			ASSERT_EQ(std::signbit(Wide), (Bits & 0x8000) != 0) << Bits;
		}
		else
		{
			// Narrowing the widened value must give back the same bits, which also covers both
			// zeros, the infinities and the subnormals.
			ASSERT_EQ(FFloat16::FloatToHalfBits(Wide), Bits) << Bits;
		}
	}
	EXPECT_EQ(FFloat16::HalfBitsToFloat(0x0001), std::ldexp(1.0f, -24));
	EXPECT_EQ(FFloat16::HalfBitsToFloat(0xFBFF), -65504.0f);

	FFloat16 Half(2.5f);
	EXPECT_EQ(Half.Encoded, 0x4100);
	EXPECT_EQ(float(Half), 2.5f);
}

TEST(MathRandomStream, FollowsTheLinearCongruentialStep)
{
	// The sequence is fixed: state = state * 196314165 + 907633515, then the top 23 bits make the fraction.
	FRandomStream Stream(1);
	// The state is unsigned so that the multiplication wraps modulo 2^32, as the sequence
	// requires; signed overflow would be undefined.
	uint32 State = 1;
	for (int32 Index = 0; Index < 100; ++Index)
	{
		State = State * 196314165u + 907633515u;
		// Shifting by 9 leaves 23 bits, which fill the fraction of a float whose exponent is that
		// of 1.0. The value lies in [1, 2), and subtracting 1 moves it to [0, 1).
		const uint32 Bits = 0x3F800000u | (State >> 9);
		float Expected;
		std::memcpy(&Expected, &Bits, sizeof(Expected));
		ASSERT_EQ(Stream.GetFraction(), Expected - 1.0f) << Index;
		// The seed is read after GetFraction because drawing a number is what advances the state.
		ASSERT_EQ(Stream.GetCurrentSeed(), int32(State)) << Index;
	}

	FRandomStream Zero(0);
	// From a seed of 0 the product vanishes and the first number is the increment alone.
	EXPECT_EQ(Zero.GetUnsignedInt(), 907633515u);
	EXPECT_EQ(Zero.GetUnsignedInt(), 907633515u * 196314165u + 907633515u);
}

TEST(MathRandomStream, SameSeedSameSequenceAndReset)
{
	FRandomStream A(12345);
	FRandomStream B(12345);
	float First[16];
	for (float& Value : First)
	{
		Value = A.FRand();
		ASSERT_EQ(Value, B.FRand());
		ASSERT_GE(Value, 0.f);
		ASSERT_LT(Value, 1.f);
	}
	// Reset goes back to the initial seed, so the loop below must see the recorded numbers again,
	// bit for bit.
	A.Reset();
	EXPECT_EQ(A.GetCurrentSeed(), 12345);
	EXPECT_EQ(A.GetInitialSeed(), 12345);
	for (float Value : First)
	{
		ASSERT_EQ(A.FRand(), Value);
	}

	FRandomStream Negative(-7);
	EXPECT_EQ(Negative.GetCurrentSeed(), -7);
	// The negative seed enters the recurrence as its unsigned value, 2^32 - 7.
	EXPECT_EQ(Negative.GetUnsignedInt(), uint32(-7) * 196314165u + 907633515u);
}

TEST(MathRandomStream, RangesAndUnitVectors)
{
	// The fixed seed makes each run draw the same numbers, so the check that both ends of the
	// range turn up can't fail by chance.
	FRandomStream Stream(42);
	bool bSawMin = false;
	bool bSawMax = false;
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		const int32 Value = Stream.RandRange(2, 5);
		ASSERT_GE(Value, 2);
		ASSERT_LE(Value, 5);
		bSawMin |= Value == 2;
		bSawMax |= Value == 5;
		// A count of zero or less yields 0 instead of a division by zero or a negative index.
		ASSERT_EQ(Stream.RandHelper(0), 0);
		ASSERT_EQ(Stream.RandHelper(-3), 0);
		const float F = Stream.FRandRange(-1.f, 1.f);
		ASSERT_GE(F, -1.f);
		ASSERT_LT(F, 1.f);
	}
	EXPECT_TRUE(bSawMin);
	EXPECT_TRUE(bSawMax);

	FRandomStream VectorsA(7);
	FRandomStream VectorsB(7);
	for (int32 Index = 0; Index < 100; ++Index)
	{
		const FVector V = VectorsA.GetUnitVector();
		ASSERT_NEAR(V.Size(), 1.0, 1e-9);
		// GetUnitVector and VRand must draw equally many numbers from the stream, or the two
		// streams would drift apart after the first vector.
		ASSERT_EQ(V, VectorsB.VRand());
	}

	const FVector Dir(0, 0, 1);
	for (int32 Index = 0; Index < 100; ++Index)
	{
		const FVector V = Stream.VRandCone(Dir, 0.2f);
		ASSERT_NEAR(V.Size(), 1.0, 1e-9);
		// Both vectors have length 1, so their dot product is the cosine of the angle between
		// them. An angle of at most 0.2 radians means at least about 0.98.
		ASSERT_GE(V | Dir, std::cos(0.2) - 1e-9);
	}
}
