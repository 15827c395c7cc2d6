/*
 * Checks the vector and integer point types through their operators, conversions and text forms;
 * no test depends on state left by another. Results that are exact in binary are compared with
 * EXPECT_EQ, while those that pass through trigonometry or division by a length are mostly
 * compared with a tolerance. The text tests run in both directions: the output of ToString goes
 * back into InitFromString, and both the return value and the contents of the target are checked.
 */
#include "Math/IntPoint.h"
#include "Math/IntVector.h"
#include "Math/Vector.h"
#include "Math/Vector2D.h"
#include "Math/Vector4.h"
#include "MathTestUtilities.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

#include <limits>

TEST(MathVector, AxesAreLeftHandedZUp)
{
	// ^ is the cross product and | the dot product. The cross formula is the same for either
	// handedness; what makes the frame left-handed is that right is +Y while X is forward and Z is
	// up.
	EXPECT_EQ(FVector::ForwardVector ^ FVector::RightVector, FVector::UpVector);
	EXPECT_EQ(FVector::CrossProduct(FVector(0, 1, 0), FVector(0, 0, 1)), FVector(1, 0, 0));
	// 1*4 + 2*(-5) + 3*6 = 12, exact in doubles.
	EXPECT_EQ(FVector(1, 2, 3) | FVector(4, -5, 6), 12.0);
	EXPECT_EQ(FVector::UpVector, FVector(0, 0, 1));
	EXPECT_EQ(FVector::LeftVector, FVector(0, -1, 0));
	EXPECT_EQ(FVector::ZeroVector, FVector(0.0));

	// Directions become rotators without roll.
	const FRotator Right = FVector(0, 5, 0).Rotation();
	EXPECT_NEAR(Right.Yaw, 90.0, 1e-12);
	EXPECT_NEAR(Right.Pitch, 0.0, 1e-12);
	// Equal X and Z give 45 degrees, so positive pitch looks up, towards +Z.
	EXPECT_NEAR(FVector(1, 0, 1).Rotation().Pitch, 45.0, 1e-12);
	// (1,1,0) and (3,3,0) differ only in length, so normalising one and turning the other into a
	// quaternion must give the same direction, about (0.707, 0.707, 0).
	EXPECT_TRUE(VectorsNear(FVector(1, 1, 0).GetSafeNormal(), FVector(3, 3, 0).ToOrientationQuat().GetForwardVector()));
}

TEST(MathVector, NormalisationOfShortVectors)
{
	EXPECT_EQ(FVector(0, 0, 0).GetSafeNormal(), FVector::ZeroVector);
	// The tolerance is held against the squared length, here 1e-10, so this vector counts as zero
	// although its length is far above UE_SMALL_NUMBER.
	EXPECT_EQ(FVector(1e-5, 0, 0).GetSafeNormal(), FVector::ZeroVector);
	EXPECT_EQ(FVector(0, 0, 0).GetSafeNormal(UE_SMALL_NUMBER, FVector(1, 0, 0)), FVector(1, 0, 0));
	EXPECT_TRUE(VectorsNear(FVector(3, 0, 4).GetSafeNormal(), FVector(0.6, 0, 0.8)));

	FVector Short(1e-5, 0, 0);
	// Unlike GetSafeNormal, which returns zero for a vector this short, Normalize reports failure
	// and leaves the vector as it was.
	EXPECT_FALSE(Short.Normalize());
	EXPECT_EQ(Short, FVector(1e-5, 0, 0));

	FVector Direction;
	double Length = 0;
	FVector(0, 3, 4).ToDirectionAndLength(Direction, Length);
	EXPECT_DOUBLE_EQ(Length, 5.0);
	EXPECT_TRUE(VectorsNear(Direction, FVector(0, 0.6, 0.8)));

	// A zero component gets sign 1, so the result holds no zeros and can be used as a factor.
	EXPECT_EQ(FVector(-1, 0, 2).GetSignVector(), FVector(-1, 1, 1));
	// The maximum is taken per component, so the result (3,5,-1) is neither of the inputs.
	EXPECT_EQ(FVector::Max(FVector(1, 5, -2), FVector(3, 0, -1)), FVector(3, 5, -1));
	EXPECT_EQ(FVector(1, -7, 3).GetAbsMax(), 7.0);
	EXPECT_TRUE(VectorsNear(FVector(1, 0, 0).RotateAngleAxis(90, FVector(0, 0, 1)), FVector(0, 1, 0)));
	EXPECT_TRUE(VectorsNear(FVector(10, 0, 0).GetClampedToMaxSize(2), FVector(2, 0, 0)));
}

TEST(MathVector, PrecisionConversionsAreExplicit)
{
	// is_convertible accepts implicit conversions only, while is_constructible also accepts
	// explicit ones. Together they require a change of precision to be spelled out where it
	// happens.
	static_assert(!std::is_convertible_v<FVector3f, FVector>);
	static_assert(!std::is_convertible_v<FVector, FVector3f>);
	static_assert(std::is_constructible_v<FVector, FVector3f>);
	// The sizes leave no room for padding: three doubles take 24 bytes, three floats 12.
	static_assert(sizeof(FVector) == 24 && sizeof(FVector3f) == 12 && sizeof(FVector2D) == 16 && sizeof(FVector4) == 32);
	static_assert(sizeof(FIntVector) == 12 && sizeof(FInt64Vector4) == 32 && sizeof(FIntPoint) == 8);

	EXPECT_EQ(FVector3f(FVector(1.5, 2, 3)), FVector3f(1.5f, 2, 3));
	EXPECT_EQ(FVector(FIntVector(1, -2, 3)), FVector(1, -2, 3));
	// Conversion to integers truncates towards zero: -1.9 becomes -1, where rounding down would
	// give -2. IntPoint below rounds to nearest instead, so 1.6 becomes 2.
	EXPECT_EQ(FIntVector(FVector(1.9, -1.9, 0.5)), FIntVector(1, -1, 0));
	EXPECT_EQ(FVector(FIntPoint(4, 5)), FVector(4, 5, 0));
	EXPECT_EQ(FVector2D(FIntPoint(4, 5)), FVector2D(4, 5));
	EXPECT_EQ(FVector2D(1.4, 1.6).IntPoint(), FIntPoint(1, 2));
	EXPECT_EQ(FVector(FVector2D(1, 2), 3), FVector(1, 2, 3));
	// W is dropped, not divided by; dividing by 4 would give (0.25, 0.5, 0.75).
	EXPECT_EQ(FVector(FVector4(1, 2, 3, 4)), FVector(1, 2, 3));
}

TEST(MathVector, FourComponentDefaultsAndProducts)
{
	EXPECT_EQ(FVector4().W, 1.0);
	EXPECT_EQ(FVector4(FVector(1, 2, 3)).W, 1.0);
	EXPECT_EQ(FVector4(FVector(1, 2, 3), 0).W, 0.0);
	EXPECT_EQ(Dot4(FVector4(1, 2, 3, 4), FVector4(1, 1, 1, 1)), 10.0);
	EXPECT_EQ(Dot3(FVector4(1, 2, 3, 4), FVector4(1, 1, 1, 1)), 6.0);
	// Only X, Y and Z enter the cross product: the 5 and 7 in W are ignored and the result has W
	// 0.
	EXPECT_EQ((FVector4(1, 0, 0, 5) ^ FVector4(0, 1, 0, 7)), FVector4(0, 0, 1, 0));
}

TEST(MathVector, TwoDimensionalOperations)
{
	EXPECT_EQ(FVector2D(2, 3) ^ FVector2D(4, 5), 2.0 * 5 - 3.0 * 4);
	// One vector is less than another only if both components are smaller. (1,3) and (2,2) are
	// therefore unordered in either direction, which makes this operator unfit as a sort key.
	EXPECT_TRUE(FVector2D(1, 1) < FVector2D(2, 2));
	EXPECT_FALSE(FVector2D(1, 3) < FVector2D(2, 2));
	const FVector2D Rotated = FVector2D(1, 0).GetRotated(90);
	EXPECT_NEAR(Rotated.X, 0.0, 1e-12);
	EXPECT_NEAR(Rotated.Y, 1.0, 1e-12);
	EXPECT_EQ(FVector2D(0, 0).GetSafeNormal(), FVector2D::ZeroVector);
}

TEST(MathVector, IntegerVectors)
{
	EXPECT_EQ(FIntVector(1, 2, 3) * 2 + FIntVector(1), FIntVector(3, 5, 7));
	EXPECT_EQ(FIntVector(7, -8, 9) / 2, FIntVector(3, -4, 4));
	EXPECT_EQ(FIntVector(1, 2, 3) << 2, FIntVector(4, 8, 12));
	EXPECT_EQ(FIntVector(3, 4, 12).Size(), 13);
	// Exact multiples stay as they are: 5/4 goes up to 2, 8/4 stays 2, 1/4 goes up to 1.
	EXPECT_EQ(FIntVector::DivideAndRoundUp(FIntVector(5, 8, 1), 4), FIntVector(2, 2, 1));
	EXPECT_EQ(FIntVector(1, 5, -3).ComponentMax(FIntVector(2, 0, -4)), FIntVector(2, 5, -3));
	EXPECT_EQ(FIntVector::NoneValue, FIntVector(INDEX_NONE));
	EXPECT_EQ(FIntPoint(3, 4) - FIntPoint(1, 1), FIntPoint(2, 3));
	EXPECT_EQ(FIntPoint::DivideAndRoundUp(FIntPoint(5, 9), 2), FIntPoint(3, 5));
	// 1 << 40 does not fit 32 bits, so narrowing anywhere in the sum would show.
	EXPECT_EQ(FInt64Point(1ll << 40, 2), FInt64Point(FIntPoint(0, 2)) + FInt64Point(1ll << 40, 0));
	EXPECT_EQ(FIntVector4(FIntVector(1, 2, 3), 4).W, 4);
	EXPECT_EQ(FUintVector(4000000000u, 1, 2).X, 4000000000u);
	// The same components in another order must hash differently, which a plain sum or xor of them
	// would not achieve.
	EXPECT_NE(GetTypeHash(FIntVector(1, 2, 3)), GetTypeHash(FIntVector(3, 2, 1)));
	EXPECT_EQ(GetTypeHash(FVector(1, 2, 3)), GetTypeHash(FVector(1, 2, 3)));
}

TEST(MathVector, TextForms)
{
	EXPECT_EQ(ToUtf8(FVector(1, 2, 3).ToString()), "X=1.000 Y=2.000 Z=3.000");
	EXPECT_EQ(ToUtf8(FVector3f(-0.5f, 0, 1234.5678f).ToString()), "X=-0.500 Y=0.000 Z=1234.568");
	EXPECT_EQ(ToUtf8(FVector2D(1, -2).ToString()), "X=1.000 Y=-2.000");
	EXPECT_EQ(ToUtf8(FVector4(1, 2, 3, 4).ToString()), "X=1.000 Y=2.000 Z=3.000 W=4.000");
	EXPECT_EQ(ToUtf8(FIntPoint(-1, 2).ToString()), "X=-1 Y=2");
	EXPECT_EQ(ToUtf8(FIntVector(1, 2, 3).ToString()), "X=1 Y=2 Z=3");
	EXPECT_EQ(ToUtf8(FIntVector4(1, 2, 3, 4).ToString()), "X=1 Y=2 Z=3 W=4");
	EXPECT_EQ(ToUtf8(FInt64Point(5000000000ll, -1).ToString()), "X=5000000000 Y=-1");
	EXPECT_EQ(ToUtf8(FInt64Vector(5000000000ll, 0, -5000000000ll).ToString()), "X=5000000000 Y=0 Z=-5000000000");

	// The nines make it visible if parsing leaves a component unwritten.
	FVector Parsed(9, 9, 9);
	EXPECT_TRUE(Parsed.InitFromString(FVector(1.25, -2, 300).ToString()));
	EXPECT_EQ(Parsed, FVector(1.25, -2, 300));

	// The exported-property form separates components with commas inside parentheses.
	EXPECT_TRUE(Parsed.InitFromString(FString(TEXT("(X=1.5,Y=-2,Z=3)"))));
	EXPECT_EQ(Parsed, FVector(1.5, -2, 3));

	FVector Missing(9, 9, 9);
	// Without Z the whole parse fails, and X and Y, though readable, are not kept: the target is
	// reset to zero.
	EXPECT_FALSE(Missing.InitFromString(FString(TEXT("X=1 Y=2"))));
	EXPECT_EQ(Missing, FVector::ZeroVector);

	FVector2D Parsed2D;
	EXPECT_TRUE(Parsed2D.InitFromString(FString(TEXT("X=4 Y=5"))));
	EXPECT_EQ(Parsed2D, FVector2D(4, 5));

	FIntPoint ParsedPoint;
	EXPECT_TRUE(ParsedPoint.InitFromString(FString(TEXT("X=4 Y=-5"))));
	EXPECT_EQ(ParsedPoint, FIntPoint(4, -5));
}

// Integer components come from outside text: a number the integer cannot hold is refused, never
// converted (which is undefined), and the point is left at zero.
TEST(MathVector, IntegerTextBeyondTheRangeIsRefused)
{
	struct FCase
	{
		const TCHAR* Text;
		bool bReads;
		FIntPoint Expected;
	};
	// The fraction is dropped before the value has to fit, so 2147483647.9 is accepted as
	// 2147483647. The lowest value is written as -2147483647 - 1 because the literal 2147483648
	// does not fit an int.
	const FCase Cases[] = {
		{TEXT("X=-3 Y=2147483647"), true, FIntPoint(-3, 2147483647)},
		{TEXT("X=-2147483648 Y=2147483647.9"), true, FIntPoint(-2147483647 - 1, 2147483647)},
		{TEXT("X=1.9 Y=-1.9"), true, FIntPoint(1, -1)},
		{TEXT("X=-3 Y=2174748364"), false, FIntPoint(0, 0)},
		{TEXT("X=-2147483649 Y=0"), false, FIntPoint(0, 0)},
		{TEXT("X=1e300 Y=0"), false, FIntPoint(0, 0)},
		{TEXT("X=nan Y=0"), false, FIntPoint(0, 0)},
	};
	for (const FCase& Case : Cases)
	{
		FIntPoint Point(7, 7);
		EXPECT_EQ(Point.InitFromString(FString(Case.Text)), Case.bReads) << ToUtf8(Case.Text);
		EXPECT_EQ(Point, Case.Expected) << ToUtf8(Case.Text);
	}
	FIntVector Vector(7, 7, 7);
	// 4294967296 is 2^32 and would wrap to 0 in 32 bits, so the return value is what tells a
	// refusal from a wrapped result.
	EXPECT_FALSE(Vector.InitFromString(FString(TEXT("X=1 Y=2 Z=4294967296"))));
	EXPECT_EQ(Vector, FIntVector(0, 0, 0));
	FInt64Point Large;
	EXPECT_TRUE(Large.InitFromString(FString(TEXT("X=5000000000 Y=-5000000000"))));
	EXPECT_EQ(Large, FInt64Point(5000000000ll, -5000000000ll));
}

// Vectors are printed in fixed notation: the text of a component of any magnitude must read back.
TEST(MathVector, PrintedComponentsOfAnyMagnitudeReadBack)
{
	// In fixed notation 1e62 has 63 digits before the point and the largest double 309, so neither
	// printing nor parsing may assume a short number.
	for (const double Component : {1e62, -1e100, std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()})
	{
		const FVector Original(1.0, Component, -2.5);
		FVector Parsed;
		ASSERT_TRUE(Parsed.InitFromString(Original.ToString())) << ToUtf8(*Original.ToString());
		EXPECT_EQ(Parsed.Y, Original.Y) << ToUtf8(*Original.ToString());
	}
}
