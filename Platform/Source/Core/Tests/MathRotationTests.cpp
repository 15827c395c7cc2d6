/*
 * Checks that quaternions, rotators, matrices and scaled transforms describe the same rotations,
 * and fixes their composition order, degenerate cases and text forms. Most comparisons push the
 * vectors in Probes through two routes and compare where they land, since two representations may
 * hold different numbers for one rotation. The two tables at the top are constant and are the only
 * data the tests share.
 */
#include "Math/Matrix.h"
#include "Math/Quat.h"
#include "Math/RotationMatrix.h"
#include "Math/Rotator.h"
#include "Math/Transform.h"
#include "MathTestUtilities.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

namespace
{
	// Pitch stays within 80 degrees either way, leaving the poles to the gimbal lock test. The
	// last yaw, 359.5, is the same heading as -0.5, so the round trip also needs a comparison that
	// ignores full turns.
	const FRotator RoundTripRotators[] = {
		{0, 0, 0},
		{0, 90, 0},
		{45, 0, 0},
		{0, 0, -30},
		{10, 20, 30},
		{-80, 135, -170},
		{60, -179, 90},
		{1e-3, 359.5, 0},
	};

	// Agreement on the three axes proves two rotations equal. The fourth probe lies off the plane
	// x + y + z = 1 that holds the other three, so the set also pins down a map with a
	// translation.
	const FVector Probes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, -2, 3}};
}

TEST(MathRotation, RotatorQuatRoundTrip)
{
	for (const FRotator& Rotator : RoundTripRotators)
	{
		const FQuat Quat = Rotator.Quaternion();
		EXPECT_NEAR(Quat.Size(), 1.0, 1e-12);
		EXPECT_TRUE(Quat.Rotator().Equals(Rotator, 1e-9)) << Rotator.Pitch << " " << Rotator.Yaw << " " << Rotator.Roll;
		// The trip through a rotator may return the negated quaternion, which QuatsNear accepts as
		// the same rotation.
		EXPECT_TRUE(QuatsNear(FQuat(FRotator(Quat)), Quat));
		for (const FVector& Probe : Probes)
		{
			// Quaternion, rotator and matrix agree on every rotation.
			EXPECT_TRUE(VectorsNear(Quat.RotateVector(Probe), Rotator.RotateVector(Probe), 1e-9));
			EXPECT_TRUE(VectorsNear(Quat.UnrotateVector(Quat.RotateVector(Probe)), Probe, 1e-9));
			EXPECT_TRUE(VectorsNear(Rotator.UnrotateVector(Rotator.RotateVector(Probe)), Probe, 1e-9));
		}
		EXPECT_TRUE(QuatsNear(FQuat(FRotationMatrix(Rotator)), Quat));
	}

	// Windings of 360 degrees give the same quaternion.
	EXPECT_TRUE(QuatsNear(FRotator(370, -350, 720).Quaternion(), FRotator(10, 10, 0).Quaternion()));
}

TEST(MathRotation, AxisConventions)
{
	EXPECT_TRUE(VectorsNear(FRotator(0, 90, 0).RotateVector(FVector(1, 0, 0)), FVector(0, 1, 0)));
	EXPECT_TRUE(VectorsNear(FRotator(90, 0, 0).RotateVector(FVector(1, 0, 0)), FVector(0, 0, 1)));
	EXPECT_TRUE(VectorsNear(FRotator(0, 0, 90).RotateVector(FVector(0, 1, 0)), FVector(0, 0, -1)));
	EXPECT_TRUE(VectorsNear(FRotator(30, 60, 0).Vector(), FRotator(30, 60, 0).Quaternion().GetForwardVector()));
	// Euler lists the angles by axis, so roll comes first, then pitch, then yaw: pitch 1, yaw 2,
	// roll 3 becomes (3, 1, 2).
	EXPECT_EQ(FRotator(1, 2, 3).Euler(), FVector(3, 1, 2));
	EXPECT_TRUE(FRotator::MakeFromEuler(FVector(3, 1, 2)).Equals(FRotator(1, 2, 3)));

	// The axis and angle constructor takes radians, while rotators take degrees.
	const FQuat AboutZ(FVector(0, 0, 1), UE_DOUBLE_HALF_PI);
	EXPECT_TRUE(QuatsNear(AboutZ, FRotator(0, 90, 0).Quaternion()));
	EXPECT_NEAR(AboutZ.GetAngle(), UE_DOUBLE_HALF_PI, 1e-12);
	EXPECT_TRUE(VectorsNear(AboutZ.GetRotationAxis(), FVector(0, 0, 1)));
}

// At a pitch of 90 or -90 degrees yaw and roll act about the same axis, so only their combination
// is defined. The returned yaw and roll may differ from the input, and the test therefore compares
// rotated probes instead of angles.
TEST(MathRotation, GimbalLockKeepsTheRotation)
{
	for (const FRotator& Rotator : {FRotator(90, 30, 10), FRotator(-90, -45, 60)})
	{
		const FRotator Back = Rotator.Quaternion().Rotator();
		// The check allows only a few units in the last place, so the conversion has to land on
		// the pole itself and not merely close to it.
		EXPECT_DOUBLE_EQ(FMath::Abs(Back.Pitch), 90.0);
		for (const FVector& Probe : Probes)
		{
			EXPECT_TRUE(VectorsNear(Back.RotateVector(Probe), Rotator.RotateVector(Probe), 1e-6));
		}
	}
}

TEST(MathRotation, ProductOrderAndInverse)
{
	const FQuat A = FRotator(10, 20, 30).Quaternion();
	const FQuat B = FRotator(-40, 50, 60).Quaternion();
	for (const FVector& Probe : Probes)
	{
		// A * B applies B first.
		EXPECT_TRUE(VectorsNear((A * B).RotateVector(Probe), A.RotateVector(B.RotateVector(Probe)), 1e-9));
		EXPECT_TRUE(VectorsNear((A * A.Inverse()).RotateVector(Probe), Probe, 1e-12));
	}
	EXPECT_TRUE((A * A.Inverse()).IsIdentity(1e-12));
	// Equals compares rotations, so a quaternion matches its negation; operator== compares
	// components, so it doesn't.
	EXPECT_TRUE(A.Equals(-A));
	EXPECT_FALSE(A == -A);

	// A length of 1e-6 is too short to give a reliable direction, and Normalize replaces the value
	// with the identity.
	FQuat Tiny(1e-6, 0, 0, 0);
	Tiny.Normalize();
	EXPECT_EQ(Tiny, FQuat::Identity);
	// A default quaternion is all zeros and is no rotation. ForceInit must be passed to get the
	// identity.
	EXPECT_EQ(FQuat(), FQuat(0, 0, 0, 0));
	EXPECT_EQ(FQuat(ForceInit), FQuat::Identity);

	const FQuat Half = FQuat::Slerp(FQuat::Identity, FRotator(0, 90, 0).Quaternion(), 0.5);
	EXPECT_TRUE(QuatsNear(Half, FRotator(0, 45, 0).Quaternion()));
	// The inputs have lengths 2 and 3, so the function must not depend on unit vectors.
	EXPECT_TRUE(VectorsNear(FQuat::FindBetweenVectors(FVector(2, 0, 0), FVector(0, 0, 3)).RotateVector(FVector(1, 0, 0)), FVector(0, 0, 1)));
	// Opposite vectors have a zero cross product and no unique axis of rotation. Only the effect
	// on X is checked, leaving the choice of axis open.
	EXPECT_TRUE(VectorsNear(FQuat::FindBetweenNormals(FVector(1, 0, 0), FVector(-1, 0, 0)).RotateVector(FVector(1, 0, 0)), FVector(-1, 0, 0)));
}

TEST(MathRotation, SwingTwistAboutZ)
{
	const FVector Up(0, 0, 1);
	const FQuat Twist = FRotator(0, 35, 0).Quaternion();
	const FQuat Swing = FQuat(FVector(1, 0, 0), FMath::DegreesToRadians(20.0));
	// The right factor is applied first, so this twists about Z and then swings, the same order in
	// which ToSwingTwist returns its parts.
	const FQuat Rotation = Swing * Twist;

	FQuat OutSwing, OutTwist;
	Rotation.ToSwingTwist(Up, OutSwing, OutTwist);
	EXPECT_TRUE(QuatsNear(OutSwing * OutTwist, Rotation));
	EXPECT_NEAR(OutTwist.X, 0.0, 1e-12);
	EXPECT_NEAR(OutTwist.Y, 0.0, 1e-12);
	// The yaw survives unchanged because the swing of 20 degrees about X is taken out first.
	EXPECT_NEAR(OutTwist.Rotator().Yaw, 35.0, 1e-9);
	EXPECT_NEAR(OutTwist.Size(), 1.0, 1e-12);
	// The swing has no part about the twist axis.
	EXPECT_NEAR(OutSwing.Z, 0.0, 1e-12);
	EXPECT_NEAR(Rotation.GetTwistAngle(Up), FMath::DegreesToRadians(35.0), 1e-9);

	// A rotation with nothing about Z (here a half turn about X) has the identity as twist.
	const FQuat HalfTurnX(1, 0, 0, 0);
	// With Z and W both 0, the part about the twist axis has length 0 and can't be normalised, so
	// the twist becomes the identity and the swing holds the whole rotation.
	HalfTurnX.ToSwingTwist(Up, OutSwing, OutTwist);
	EXPECT_EQ(OutTwist, FQuat::Identity);
	EXPECT_EQ(OutSwing, HalfTurnX);
}

TEST(MathTransform, CompositionAppliesLeftFirst)
{
	// A and B scale evenly and Mirror only flips an axis. An uneven scale applied after a rotation
	// can shear, which a transform made of one rotation and one scale per axis can't express, and
	// the products would then not match.
	const FTransform A(FRotator(0, 90, 0), FVector(10, 0, 0), FVector(2, 2, 2));
	const FTransform B(FRotator(30, 0, 45), FVector(0, 5, -5), FVector(0.5, 0.5, 0.5));
	const FTransform Mirror(FQuat::Identity, FVector(1, 2, 3), FVector(-1, 1, 1));
	const struct
	{
		const FTransform& First;
		const FTransform& Second;
	} Cases[] = {{A, B}, {B, A}, {A, Mirror}, {Mirror, B}};

	for (const auto& Case : Cases)
	{
		const FTransform Product = Case.First * Case.Second;
		for (const FVector& Probe : Probes)
		{
			EXPECT_TRUE(VectorsNear(Product.TransformPosition(Probe), Case.Second.TransformPosition(Case.First.TransformPosition(Probe)), 1e-9));
		}
		// The matrix product uses the same order as the transform product, so code can switch
		// between the two forms without swapping operands.
		EXPECT_TRUE((Case.First.ToMatrixWithScale() * Case.Second.ToMatrixWithScale()).Equals(Product.ToMatrixWithScale(), 1e-9));
	}

	// Scale, then rotate, then translate.
	const FTransform Simple(FRotator(0, 90, 0), FVector(100, 0, 0), FVector(2, 3, 4));
	// Scaling gives (2, 0, 0), the yaw turns it to (0, 2, 0) and the move adds 100 in X. The
	// vector form below leaves out the move.
	EXPECT_TRUE(VectorsNear(Simple.TransformPosition(FVector(1, 0, 0)), FVector(100, 2, 0)));
	EXPECT_TRUE(VectorsNear(Simple.TransformVector(FVector(1, 0, 0)), FVector(0, 2, 0)));
	EXPECT_TRUE(VectorsNear(FVector(Simple.ToMatrixWithScale().TransformPosition(FVector(1, 1, 1))), Simple.TransformPosition(FVector(1, 1, 1))));
}

TEST(MathTransform, InverseAndRelative)
{
	// The scale is uniform so that Inverse can be written as a transform; inverting an uneven
	// scale under a rotation would in general need shear.
	const FTransform T(FRotator(20, -30, 40), FVector(1, 2, 3), FVector(2, 2, 2));
	for (const FVector& Probe : Probes)
	{
		EXPECT_TRUE(VectorsNear(T.InverseTransformPosition(T.TransformPosition(Probe)), Probe, 1e-9));
		EXPECT_TRUE(VectorsNear(T.Inverse().TransformPosition(T.TransformPosition(Probe)), Probe, 1e-9));
		EXPECT_TRUE(VectorsNear(T.InverseTransformVector(T.TransformVector(Probe)), Probe, 1e-9));
	}

	const FTransform Parent(FRotator(0, 45, 0), FVector(-5, 0, 10), FVector(3, 3, 3));
	// The relative transform is the one that, followed by Parent, gives T again.
	const FTransform Relative = T.GetRelativeTransform(Parent);
	EXPECT_TRUE((Relative * Parent).Equals(T, 1e-9));

	// A zero scale component maps to 0 instead of dividing by zero.
	const FTransform Flat(FQuat::Identity, FVector(0, 0, 1), FVector(1, 1, 0));
	// Z becomes (6 - 1) * 0 = 0, because the reciprocal of a zero scale is taken as 0.
	EXPECT_EQ(Flat.InverseTransformPosition(FVector(4, 5, 6)), FVector(4, 5, 0));
	EXPECT_EQ(FTransform::GetSafeScaleReciprocal(FVector(2, 0, -4)), FVector(0.5, 0, -0.25));
}

TEST(MathTransform, MatrixDecomposition)
{
	const FTransform Cases[] = {
		FTransform::Identity,
		FTransform(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(1, 2, 3)),
		FTransform(FRotator(-60, 100, 0), FVector(-7, 0, 7), FVector(-2, 1, 1)),
	};
	for (const FTransform& Transform : Cases)
	{
		const FMatrix M = Transform.ToMatrixWithScale();
		const FTransform Decomposed(M);
		EXPECT_TRUE(Decomposed.ToMatrixWithScale().Equals(M, 1e-9));
		EXPECT_TRUE(VectorsNear(Decomposed.GetTranslation(), Transform.GetTranslation()));
		// Only the size is compared, since decomposition may move a mirror's sign to another axis.
		EXPECT_NEAR(Decomposed.GetScale3D().GetAbs().X, FMath::Abs(Transform.GetScale3D().X), 1e-9);
	}

	// A mirroring matrix comes back with a negative X scale.
	const FTransform Mirrored(FScaleMatrix(FVector(1, -1, 1)));
	// Flipping Y equals flipping X and then turning half way round Z, so the mirror is reported on
	// X and the rotation makes up the difference.
	EXPECT_TRUE(VectorsNear(Mirrored.GetScale3D(), FVector(-1, 1, 1)));
	// A zero matrix has no axes to build a rotation from, and the result is the identity.
	EXPECT_TRUE(FTransform(FMatrix(ForceInit)).GetRotation().IsIdentity());

	const FTransform3f Single(FTransform(FRotator(0, 90, 0), FVector(1, 2, 3)));
	EXPECT_EQ(Single.GetTranslation(), FVector3f(1, 2, 3));
}

TEST(MathTransform, Defaults)
{
	const FTransform Default;
	EXPECT_EQ(Default.GetRotation(), FQuat::Identity);
	EXPECT_EQ(Default.GetScale3D(), FVector(1, 1, 1));
	EXPECT_EQ(Default.GetTranslation(), FVector::ZeroVector);
	EXPECT_TRUE(Default.Identical(&FTransform::Identity));
	EXPECT_TRUE(FTransform(FVector(1, 2, 3)).Equals(FTransform(FQuat::Identity, FVector(1, 2, 3))));
}

TEST(MathTransform, TextForms)
{
	EXPECT_EQ(ToUtf8(FRotator(10, -20, 30.5).ToString()), "P=10.000000 Y=-20.000000 R=30.500000");
	EXPECT_EQ(ToUtf8(FQuat::Identity.ToString()), "X=0.000000000 Y=0.000000000 Z=0.000000000 W=1.000000000");

	const FTransform T(FRotator(10, 20, 30), FVector(1, 2, 3), FVector(4, 5, 6));
	// The groups are translation, then pitch, yaw and roll, then scale.
	EXPECT_EQ(ToUtf8(T.ToString()), "1.000000,2.000000,3.000000|10.000000,20.000000,30.000000|4.000000,5.000000,6.000000");

	FTransform Parsed;
	ASSERT_TRUE(Parsed.InitFromString(T.ToString()));
	// The text keeps six decimals, so the parsed value is compared with a looser tolerance than
	// elsewhere.
	EXPECT_TRUE(Parsed.Equals(T, 1e-5));

	// The entries include too few groups, a short group, one group too many, a letter in place of
	// a number and a missing number.
	const TCHAR* Malformed[] = {
		TEXT(""),
		TEXT("1,2,3|4,5,6"),
		TEXT("1,2,3|4,5,6|7,8"),
		TEXT("1,2,3|4,5,6|7,8,9|1,2,3"),
		TEXT("1,2,x|4,5,6|7,8,9"),
		TEXT("1,2,3|4,,6|7,8,9"),
	};
	for (const TCHAR* Text : Malformed)
	{
		// Starting from a non-default translation makes a partial write visible: a failed parse
		// must leave the old value alone.
		FTransform Untouched(FVector(9, 9, 9));
		EXPECT_FALSE(Untouched.InitFromString(FString(Text))) << ToUtf8(Text);
		EXPECT_EQ(Untouched.GetTranslation(), FVector(9, 9, 9));
	}

	FRotator Rotator;
	EXPECT_TRUE(Rotator.InitFromString(FString(TEXT("P=1.5 Y=-2 R=3"))));
	EXPECT_EQ(Rotator, FRotator(1.5, -2, 3));
	// Unlike the transform above, a rotator that fails to parse is reset to zero.
	EXPECT_FALSE(Rotator.InitFromString(FString(TEXT("P=1 R=3"))));
	EXPECT_EQ(Rotator, FRotator::ZeroRotator);
}
