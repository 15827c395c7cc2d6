/*
 * Pins down the matrix conventions with small numeric cases: row vectors, composition from left to
 * right, inverses that fall back to the identity, scale extraction, rotator conversion, projection
 * depth, planes and 2D transforms. Each test builds its own matrices, from the specialised
 * constructors or element by element through MakeMatrix, and compares the results with hand-worked
 * values or with a second route to the same answer. The tests share no state and can run in any
 * order.
 */
#include "Math/Matrix.h"
#include "Math/PerspectiveMatrix.h"
#include "Math/RotationMatrix.h"
#include "Math/ScaleMatrix.h"
#include "Math/TransformCalculus2D.h"
#include "Math/TranslationMatrix.h"
#include "MathTestUtilities.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// Fills the matrix row by row, so a literal list reads like the matrix on paper: the value at
	// index 6 goes to M[6 / 4][6 % 4], which is M[1][2]. The index arithmetic relies on the caller
	// passing sixteen values.
	FMatrix MakeMatrix(std::initializer_list<double> Values)
	{
		FMatrix Result;
		int32 Index = 0;
		for (double Value : Values)
		{
			Result.M[Index / 4][Index % 4] = Value;
			++Index;
		}
		return Result;
	}
}

TEST(MathMatrix, RowVectorsAndCompositionOrder)
{
	// P * M: translation lives in the last row, and A * B applies A first.
	const FVector Point(1, 2, 3);
	EXPECT_TRUE(VectorsNear(FTranslationMatrix(FVector(10, 20, 30)).TransformPosition(Point), FVector(11, 22, 33)));
	EXPECT_TRUE(VectorsNear(FTranslationMatrix(FVector(10, 20, 30)).TransformVector(Point), Point));
	EXPECT_EQ(FTranslationMatrix(FVector(10, 20, 30)).GetOrigin(), FVector(10, 20, 30));

	// The two products differ only in order: scaling (1, 0, 0) first gives 2 * 1 + 1 = 3, while
	// moving first gives (1 + 1) * 2 = 4.
	const FMatrix ScaleThenMove = FScaleMatrix(2.0) * FTranslationMatrix(FVector(1, 0, 0));
	const FMatrix MoveThenScale = FTranslationMatrix(FVector(1, 0, 0)) * FScaleMatrix(2.0);
	EXPECT_TRUE(VectorsNear(ScaleThenMove.TransformPosition(FVector(1, 0, 0)), FVector(3, 0, 0)));
	EXPECT_TRUE(VectorsNear(MoveThenScale.TransformPosition(FVector(1, 0, 0)), FVector(4, 0, 0)));

	// The rotator's arguments are pitch, yaw and roll in degrees. Positive yaw turns X to Y,
	// positive pitch raises X to Z, and positive roll turns Y to -Z.
	const FMatrix Yaw90 = FRotationMatrix(FRotator(0, 90, 0));
	EXPECT_TRUE(VectorsNear(Yaw90.TransformVector(FVector(1, 0, 0)), FVector(0, 1, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(Yaw90.GetScaledAxis(EAxis::X), FVector(0, 1, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(FRotationMatrix(FRotator(90, 0, 0)).TransformVector(FVector(1, 0, 0)), FVector(0, 0, 1), 1e-12));
	EXPECT_TRUE(VectorsNear(FRotationMatrix(FRotator(0, 0, 90)).TransformVector(FVector(0, 1, 0)), FVector(0, 0, -1), 1e-12));

	// The value 5 starts at M[1][0] and must end at M[0][1]. Column 0 of the result is the
	// source's first row without its fourth value.
	const FMatrix Transposed = MakeMatrix({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}).GetTransposed();
	EXPECT_EQ(Transposed.M[0][1], 5.0);
	EXPECT_EQ(Transposed.M[3][0], 4.0);
	EXPECT_EQ(Transposed.GetColumn(0), FVector(1, 2, 3));
}

TEST(MathMatrix, InverseTimesMatrixIsIdentity)
{
	// The list covers a pure move, uneven scale, a mirror and a very thin axis. The last matrix
	// has a fourth column other than (0, 0, 0, 1), so an inverse that assumed an affine matrix
	// would fail on it.
	const FMatrix Cases[] = {
		FMatrix::Identity,
		FTranslationMatrix(FVector(5, -3, 2)),
		FScaleMatrix(FVector(2, 0.5, 4)),
		FRotationTranslationMatrix(FRotator(30, -60, 15), FVector(100, 200, -300)),
		FScaleMatrix(FVector(1e-3, 1, 1)) * FRotationMatrix(FRotator(10, 20, 30)),
		FScaleRotationTranslationMatrix(FVector(-1, 2, 3), FRotator(5, 80, -40), FVector(1, 2, 3)),
		MakeMatrix({2, 1, 0, 0.5, 1, 3, 1, 0, 0, 1, 4, 0.25, 1, 2, 3, 1}),
	};
	for (const FMatrix& M : Cases)
	{
		const FMatrix Inverse = M.Inverse();
		EXPECT_TRUE((M * Inverse).Equals(FMatrix::Identity, 1e-9));
		EXPECT_TRUE((Inverse * M).Equals(FMatrix::Identity, 1e-9));
		EXPECT_TRUE(M.InverseFast().Equals(Inverse, 1e-9));
		// The determinant of an inverse is the reciprocal of the original's, so the product is 1
		// whatever the scale, even for the case scaled by 1e-3.
		EXPECT_NEAR(M.Determinant() * Inverse.Determinant(), 1.0, 1e-9);
	}
	// This is the case with rotation and translation. The position pair has to undo both, the
	// vector pair only the rotation.
	const FMatrix M = Cases[3];
	const FVector P(7, -8, 9);
	EXPECT_TRUE(VectorsNear(M.InverseTransformPosition(FVector(M.TransformPosition(P))), P, 1e-9));
	EXPECT_TRUE(VectorsNear(M.InverseTransformVector(FVector(M.TransformVector(P))), P, 1e-9));
}

TEST(MathMatrix, SingularMatricesInvertToIdentity)
{
	// A uniform scale of 1e-9 has a determinant near 1e-27 and counts as singular, although it is
	// invertible on paper.
	const FMatrix Tiny = FScaleMatrix(1e-9);
	const FMatrix ZeroAxis = FScaleMatrix(FVector(1, 0, 1));
	const FMatrix Zero(ForceInit);
	FMatrix WithNaN = FMatrix::Identity;
	WithNaN.M[1][2] = std::numeric_limits<double>::quiet_NaN();
	FMatrix Infinite = FMatrix::Identity;
	Infinite.M[0][0] = std::numeric_limits<double>::infinity();
	// The second row is twice the first, so the determinant is 0 without any row being zero.
	const FMatrix RankTwo = MakeMatrix({1, 2, 3, 0, 2, 4, 6, 0, 0, 0, 1, 0, 0, 0, 0, 1});

	for (const FMatrix* M : std::initializer_list<const FMatrix*>{&Tiny, &ZeroAxis, &Zero, &WithNaN, &Infinite, &RankTwo})
	{
		// The comparison is exact because the fallback is the identity itself, not a computed
		// result. A NaN left in any element would also fail it.
		EXPECT_EQ(M->Inverse(), FMatrix::Identity);
	}

	// Small but regular matrices still invert.
	const FMatrix Small = FScaleMatrix(FVector(1e-6, 1, 1));
	EXPECT_TRUE((Small * Small.Inverse()).Equals(FMatrix::Identity, 1e-9));
}

TEST(MathMatrix, DeterminantAndScale)
{
	EXPECT_DOUBLE_EQ(FScaleMatrix(FVector(2, 3, 4)).Determinant(), 24.0);
	// Mirroring one axis flips the sign, which is how a determinant tells a reflection from a
	// rotation.
	EXPECT_DOUBLE_EQ(FScaleMatrix(FVector(-2, 3, 4)).Determinant(), -24.0);
	// Expanding along the fourth column gives -3 - 3 + 18 = 12, so the terms outside the upper 3x3
	// block, which alone gives 18, take part.
	EXPECT_DOUBLE_EQ(MakeMatrix({2, 1, 0, 0.5, 1, 3, 1, 0, 0, 1, 4, 0.25, 1, 2, 3, 1}).Determinant(), 12.0);
	EXPECT_NEAR(FRotationMatrix(FRotator(33, 44, 55)).Determinant(), 1.0, 1e-12);

	// The scale comes first in the product, so it multiplies whole rows and the row lengths stay
	// 2, 3 and 0 after the rotation.
	FMatrix Scaled = FScaleMatrix(FVector(2, 3, 0)) * FRotationMatrix(FRotator(0, 45, 0));
	EXPECT_TRUE(VectorsNear(Scaled.GetScaleVector(), FVector(2, 3, 0), 1e-12));
	EXPECT_NEAR(Scaled.GetMaximumAxisScale(), 3.0, 1e-12);
	// The call returns the scale and also changes the matrix: the Y row had length 3 and has
	// length 1 afterwards. The checks above must therefore run first.
	const FVector Extracted = Scaled.ExtractScaling();
	EXPECT_TRUE(VectorsNear(Extracted, FVector(2, 3, 0), 1e-12));
	EXPECT_NEAR(Scaled.GetScaledAxis(EAxis::Y).Size(), 1.0, 1e-12);
}

TEST(MathMatrix, RotatorRoundTrip)
{
	// Each pitch stays short of 90 degrees. At 90, yaw and roll turn about the same axis and the
	// original pair can't be recovered.
	const FRotator Cases[] = {{0, 0, 0}, {10, 20, 30}, {-45, 170, -120}, {89, -90, 45}, {0, 180, 0}};
	for (const FRotator& Rotator : Cases)
	{
		const FRotator Back = FRotationMatrix(Rotator).Rotator();
		EXPECT_TRUE(Back.Equals(Rotator, 1e-9)) << Back.Pitch << " " << Back.Yaw << " " << Back.Roll;
		EXPECT_TRUE(FRotationMatrix(Rotator).Equals(FQuatRotationMatrix(Rotator.Quaternion()), 1e-12));
	}

	// The input has length 5 but the axis must come back with length 1. A determinant of 1 also
	// shows that the two axes chosen by the function form an unmirrored frame.
	const FMatrix FromZ = FRotationMatrix::MakeFromZ(FVector(0, 0, 5));
	EXPECT_TRUE(VectorsNear(FromZ.GetScaledAxis(EAxis::Z), FVector(0, 0, 1)));
	EXPECT_NEAR(FromZ.Determinant(), 1.0, 1e-12);
	const FMatrix FromX = FRotationMatrix::MakeFromX(FVector(1, 1, 0));
	EXPECT_TRUE(VectorsNear(FromX.GetScaledAxis(EAxis::X), FVector(1, 1, 0).GetSafeNormal()));
	EXPECT_TRUE(VectorsNear(FromX.GetScaledAxis(EAxis::Z), FVector(0, 0, 1)));
}

TEST(MathMatrix, PerspectiveAndFrustumPlanes)
{
	const double HalfFov = UE_DOUBLE_PI / 4;
	const FMatrix Projection = FReversedZPerspectiveMatrix(HalfFov, 1920.0, 1080.0, 10.0);
	// With reversed Z the near plane maps to depth 1 and infinity to 0.
	const FVector4 Near = Projection.TransformFVector4(FVector4(0, 0, 10, 1));
	EXPECT_NEAR(Near.Z / Near.W, 1.0, 1e-12);
	// Depth here is the near distance divided by the view distance, so at 1e9 it is 10 / 1e9 =
	// 1e-8, inside the tolerance of 1e-7.
	const FVector4 Far = Projection.TransformFVector4(FVector4(0, 0, 1e9, 1));
	EXPECT_NEAR(Far.Z / Far.W, 0.0, 1e-7);

	const FMatrix Forward = FPerspectiveMatrix(HalfFov, 1.0, 1.0, 1.0, 100.0);
	const FVector4 ForwardNear = Forward.TransformFVector4(FVector4(0, 0, 1, 1));
	const FVector4 ForwardFar = Forward.TransformFVector4(FVector4(0, 0, 100, 1));
	EXPECT_NEAR(ForwardNear.Z / ForwardNear.W, 0.0, 1e-12);
	EXPECT_NEAR(ForwardFar.Z / ForwardFar.W, 1.0, 1e-12);

	FPlane Left, Right;
	// ASSERT is used because the checks below read the planes, which are only meaningful after a
	// successful call.
	ASSERT_TRUE(Forward.GetFrustumLeftPlane(Left));
	ASSERT_TRUE(Forward.GetFrustumRightPlane(Right));
	EXPECT_NEAR(Left.GetNormal().Size(), 1.0, 1e-12);
	// With a half angle of 45 degrees the side planes lean by 45 degrees, so the X parts are 1 /
	// sqrt(2) in size. The signs show that the normals point out of the frustum.
	EXPECT_NEAR(Left.X, UE_DOUBLE_INV_SQRT_2 * -1.0, 1e-12);
	EXPECT_NEAR(Right.X, UE_DOUBLE_INV_SQRT_2, 1e-12);
	FPlane Degenerate;
	EXPECT_FALSE(FMatrix(ForceInit).GetFrustumLeftPlane(Degenerate));
}

TEST(MathMatrix, PlaneTransformAndDistance)
{
	const FPlane Ground(FVector(0, 0, 5), FVector(0, 0, 1));
	// The plane lies at z = 5 facing up, so the signed distance of a point at z = 8 is 3.
	EXPECT_DOUBLE_EQ(Ground.PlaneDot(FVector(3, 4, 8)), 3.0);
	const FPlane Moved = Ground.TransformBy(FTranslationMatrix(FVector(0, 0, 2)));
	EXPECT_NEAR(Moved.W, 7.0, 1e-12);
	// Mirroring Z moves the plane to z = -5 and turns its normal to -Z, so a point at z = -6 lies
	// 1 in front of it.
	const FPlane Mirrored = Ground.TransformBy(FScaleMatrix(FVector(1, 1, -1)));
	EXPECT_NEAR(Mirrored.PlaneDot(FVector(0, 0, -6)), 1.0, 1e-12);
	EXPECT_TRUE(VectorsNear(FPlane(FVector(0, 0, 0), FVector(1, 0, 0), FVector(0, 1, 0)).GetNormal(), FVector(0, 0, 1)));
}

TEST(MathMatrix, TwoDimensionalTransform)
{
	// Row vectors: (x, y) -> (x*m00 + y*m10 + tx, x*m01 + y*m11 + ty).
	const FTransform2d Transform(FMatrix2x2(0, 2, -3, 0), FVector2D(10, 20));
	EXPECT_EQ(Transform.TransformPoint(FVector2D(1, 0)), FVector2D(10, 22));
	EXPECT_EQ(Transform.TransformPoint(FVector2D(0, 1)), FVector2D(7, 20));
	const FVector2D Back = Transform.Inverse().TransformPoint(FVector2D(7, 20));
	EXPECT_NEAR(Back.X, 0.0, 1e-12);
	EXPECT_NEAR(Back.Y, 1.0, 1e-12);
	// The determinant is 1 * 4 - 2 * 2 = 0, and the 2x2 inverse falls back to the identity as the
	// 4x4 one does.
	EXPECT_TRUE(FMatrix2x2(1, 2, 2, 4).Inverse().IsIdentity());

	const FTransform2d Then(FMatrix2x2(2.0), FVector2D(1, 1));
	// Concatenate applies the left transform first: (1, 0) goes to (10, 22), then doubling and
	// adding 1 gives (21, 45).
	EXPECT_EQ(Transform.Concatenate(Then).TransformPoint(FVector2D(1, 0)), Then.TransformPoint(Transform.TransformPoint(FVector2D(1, 0))));
	EXPECT_EQ(FTransform2f(Transform).GetTranslation(), FVector2f(10, 20));
}

TEST(MathMatrix, TextForm)
{
	// The space after the last bracket is part of the expected text.
	EXPECT_EQ(ToUtf8(FMatrix::Identity.ToString()), "[1 0 0 0] [0 1 0 0] [0 0 1 0] [0 0 0 1] ");
}
