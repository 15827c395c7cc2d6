/*
 * Checks the placement records that Make builds from a stamp's transform, the world's transform
 * and a local box. The height record splits the placement into scale, yaw, slope and a height
 * range; the volume record carries a distance by which its bounds grow. Both are then used to take
 * boxes to the world and back. Expected values are mostly worked out by hand, with a tolerance
 * where trigonometry is involved, and one test compares bits instead. The tests share no state
 * except GVoxelDisableMaxDistance, which is read while a record is made and restored by the test
 * that sets it.
 */
#include "Stamps/VoxelStampTransforms.h"
#include "Startup/DizedDiagnostics.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// The axis must have unit length, as the quaternion constructor doesn't normalize it.
	FTransform Rotated(const FVector& Axis, const double Degrees)
	{
		return FTransform(FQuat(Axis, FMath::DegreesToRadians(Degrees)));
	}

	// The sides are 200, 100 and 10, all different, so swapped axes show up in the results.
	const FVoxelBox UnitBox(FVector(-100, -50, 0), FVector(100, 50, 10));
}

TEST(VoxelHeightTransform, PlacementOfUprightYawedAndTiltedStamps)
{
	const FVoxelHeightTransform Identity = FVoxelHeightTransform::Make(FTransform::Identity, FTransform::Identity, UnitBox, 0.f);
	EXPECT_EQ(Identity.Scale, FVector2f(1.f, 1.f));
	// The yaw is stored as its cosine and sine: (1, 0) is no turn and 90 degrees gives (0, 1).
	EXPECT_EQ(Identity.Rotation, FVector2f(1.f, 0.f));
	EXPECT_EQ(Identity.Slope, FVector2f(0.f, 0.f));
	EXPECT_EQ(Identity.ScaleZ, 1.f);
	EXPECT_EQ(Identity.OffsetZ, 0.f);

	const FVoxelHeightTransform Yawed = FVoxelHeightTransform::Make(Rotated(FVector(0, 0, 1), 90), FTransform::Identity, UnitBox, 0.f);
	EXPECT_NEAR(Yawed.Rotation.X, 0.f, 1e-6f);
	EXPECT_NEAR(Yawed.Rotation.Y, 1.f, 1e-6f);
	EXPECT_NEAR(Yawed.Slope.X, 0.f, 1e-6f);
	EXPECT_NEAR(Yawed.Slope.Y, 0.f, 1e-6f);

	// The world placement and the stamp's together: yaw, scale and translation of both.
	const FTransform Stamp(FQuat(FVector(0, 0, 1), 0.3), FVector(10, 20, 30), FVector(2, 3, 4));
	// The world scale is uniform and both turns are about Z, so the parts combine simply: yaw 0.3
	// + 0.2 = 0.5, X scale 2 * 1.5 = 3, Z scale 4 * 1.5 = 6.
	const FTransform World(FQuat(FVector(0, 0, 1), 0.2), FVector(-5, 7, 1), FVector(1.5));
	const FVoxelHeightTransform Both = FVoxelHeightTransform::Make(Stamp, World, UnitBox, 0.f);
	const FTransform Combined = Stamp * World;
	EXPECT_NEAR(Both.Rotation.X, std::cos(0.5), 1e-6);
	EXPECT_NEAR(Both.Rotation.Y, std::sin(0.5), 1e-6);
	EXPECT_EQ(Both.Translation, FVector2d(Combined.GetTranslation().X, Combined.GetTranslation().Y));
	EXPECT_FLOAT_EQ(Both.Scale.X, 3.f);
	EXPECT_FLOAT_EQ(Both.ScaleZ, 6.f);
	EXPECT_FLOAT_EQ(Both.OffsetZ, float(Combined.GetTranslation().Z));

	// Tilts: about local Y the height falls along X, about local X it rises along Y.
	for (const double Degrees : {10.0, -25.0, 40.0})
	{
		// For 10 degrees this is about 0.176, so the slope is -0.176 along X or +0.176 along Y.
		// The negative angle checks that the sign follows the tilt.
		const double Tan = std::tan(FMath::DegreesToRadians(Degrees));
		EXPECT_NEAR(FVoxelHeightTransform::Make(Rotated(FVector(0, 1, 0), Degrees), FTransform::Identity, UnitBox, 0.f).Slope.X, -Tan, 1e-5) << Degrees;
		EXPECT_NEAR(FVoxelHeightTransform::Make(Rotated(FVector(1, 0, 0), Degrees), FTransform::Identity, UnitBox, 0.f).Slope.Y, Tan, 1e-5) << Degrees;
	}
}

TEST(VoxelHeightTransform, UpsideDownStampKeepsAnUnrotatedYaw)
{
	// Turned 180 degrees about X: qz = qw = 0, no yaw to extract.
	const FVoxelHeightTransform Transform = FVoxelHeightTransform::Make(FTransform(FQuat(1, 0, 0, 0)), FTransform::Identity, UnitBox, 0.f);
	// Normalizing a zero-length yaw would give NaN and spread it to the bounds. With the fallback
	// of no turn, the footprint stays that of the local box.
	EXPECT_EQ(Transform.Rotation, FVector2f(1.f, 0.f));
	const FVoxelBox Bounds = Transform.TransformBounds(UnitBox);
	EXPECT_FALSE(FMath::IsNaN(Bounds.Min.X) || FMath::IsNaN(Bounds.Max.Y));
	EXPECT_EQ(Bounds.Min.X, -100);
	EXPECT_EQ(Bounds.Max.Y, 50);
}

TEST(VoxelHeightTransform, BoundsPaddingAndClampRange)
{
	const FVoxelBox Local(FVector(-10, -10, 0), FVector(10, 10, 100));
	// The padding is the box height times the multiplier, 100 * 0.5 = 50, added at both ends:
	// 0..100 becomes -50..150.
	const FVoxelHeightTransform Transform = FVoxelHeightTransform::Make(FTransform::Identity, FTransform::Identity, Local, 0.5f);
	EXPECT_EQ(Transform.HeightPadding, 50.f);
	EXPECT_EQ(Transform.MinHeight, -50.f);
	EXPECT_EQ(Transform.MaxHeight, 150.f);
	EXPECT_EQ(Transform.TransformBounds(Local), FVoxelBox(FVector(-10, -10, -50), FVector(10, 10, 150)));

	// A range that float cannot hold exactly is rounded inward.
	const FVoxelHeightTransform Odd = FVoxelHeightTransform::Make(FTransform::Identity, FTransform::Identity, FVoxelBox(FVector(-1, -1, -0.9), FVector(1, 1, 0.1)), 0.f);
	// Compared as doubles, because converting the limits to float would round them and hide the
	// very error being checked.
	EXPECT_GE(double(Odd.MinHeight), -0.9);
	EXPECT_LE(double(Odd.MaxHeight), 0.1);
	// 0.1f lies above 0.1: the step below it.
	EXPECT_EQ(Odd.MaxHeight, std::nextafter(0.1f, 0.f));

	// Yawed 90 degrees and back: the same XY box.
	const FVoxelHeightTransform Yawed = FVoxelHeightTransform::Make(FTransform(FQuat(FVector(0, 0, 1), UE_DOUBLE_HALF_PI), FVector(500, -300, 0), FVector(2)), FTransform::Identity, UnitBox, 0.f);
	const FVoxelBox World = Yawed.TransformBounds(UnitBox);
	EXPECT_NEAR(World.Max.X - World.Min.X, 200, 1e-3);
	EXPECT_NEAR(World.Max.Y - World.Min.Y, 400, 1e-3);
	const FVoxelBox2D Back = Yawed.InverseTransformBounds(FVoxelBox2D(FVector2D(World.Min.X, World.Min.Y), FVector2D(World.Max.X, World.Max.Y)));
	EXPECT_NEAR(Back.Min.X, -100, 1e-3);
	EXPECT_NEAR(Back.Min.Y, -50, 1e-3);
	EXPECT_NEAR(Back.Max.X, 100, 1e-3);
	EXPECT_NEAR(Back.Max.Y, 50, 1e-3);
}

TEST(VoxelVolumeTransform, MaxDistanceFromTheBoundsAndItsCap)
{
	// The smallest side is 50, so a multiplier of 2 gives a distance of 100, which a maximum of 80
	// then cuts to 80.
	const FVoxelBox Local(FVector(0), FVector(200, 300, 50));
	struct FCase
	{
		float Multiplier;
		float Maximum;
		float Expected;
	};
	for (const FCase& Case : {
			 FCase{2.f, 1000.f, 100.f},
			 FCase{2.f, 80.f, 80.f},
			 // A NaN extension takes the maximum.
			 FCase{NAN, 80.f, 80.f},
		 })
	{
		EXPECT_EQ(FVoxelVolumeTransform::Make(FTransform::Identity, FTransform::Identity, Local, Case.Multiplier, Case.Maximum).MaxDistance, Case.Expected) << Case.Multiplier << " " << Case.Maximum;
	}

	// The smallest side is measured after the stamp's own transform, not the world's.
	const FVoxelVolumeTransform Scaled = FVoxelVolumeTransform::Make(FTransform(FQuat::Identity, FVector::ZeroVector, FVector(1, 1, 3)), FTransform(FQuat::Identity, FVector::ZeroVector, FVector(5)), Local, 1.f, 1000.f);
	EXPECT_EQ(Scaled.MaxDistance, 150.f);
	EXPECT_EQ(Scaled.MaxScale, 15.f);

	const FVoxelVolumeTransform Transform = FVoxelVolumeTransform::Make(FTransform(FVector(10, 0, 0)), FTransform::Identity, Local, 2.f, 1000.f);
	// The box moves by 10 along X and grows by 100 on each side, so X runs from 0 + 10 - 100 = -90
	// to 200 + 10 + 100 = 310.
	EXPECT_EQ(Transform.TransformBounds(Local), FVoxelBox(FVector(-90, -100, -100), FVector(310, 400, 150)));

	const bool bWasDisabled = GVoxelDisableMaxDistance.exchange(true);
	const FVoxelVolumeTransform Unlimited = FVoxelVolumeTransform::Make(FTransform(FVector(10, 0, 0)), FTransform::Identity, Local, 2.f, 1000.f);
	// Restored before any check runs. The record keeps the infinite distance it was made with, and
	// TransformBounds then leaves the box unextended instead of making it infinite.
	GVoxelDisableMaxDistance = bWasDisabled;
	EXPECT_TRUE(std::isinf(Unlimited.MaxDistance) && Unlimited.MaxDistance > 0);
	EXPECT_EQ(Unlimited.TransformBounds(Local), FVoxelBox(FVector(10, 0, 0), FVector(210, 300, 50)));
}

TEST(VoxelVolumeTransform, NegativeMaxDistanceCollapsesThinAxesToTheirMiddle)
{
	FVoxelVolumeTransform Transform = FVoxelVolumeTransform::Make(FTransform::Identity, FTransform::Identity, FVoxelBox(FVector(0), FVector(200, 300, 50)), 1.f, 1000.f);
	// Each side moves in by 40. X goes from 0..200 to 40..160, but Z would turn from 0..50 into
	// 40..10, so it collapses to its middle, 25.
	Transform.MaxDistance = -40.f;
	EXPECT_EQ(Transform.TransformBounds(FVoxelBox(FVector(0), FVector(200, 300, 50))), FVoxelBox(FVector(40, 40, 25), FVector(160, 260, 25)));
}

TEST(VoxelVolumeTransform, InverseTransformBoundsUndoesTheRecord)
{
	const FTransform Stamp(FQuat(FVector(1, 2, 3).GetSafeNormal(), 0.7), FVector(100, -200, 300), FVector(2, 3, 4));
	const FVoxelVolumeTransform Transform = FVoxelVolumeTransform::Make(Stamp, FTransform::Identity, FVoxelBox(FVector(-1), FVector(1)), 0.f, 0.f);
	// The box is the single point of the stamp's translation, which must come back as the local
	// origin.
	const FVoxelBox Local = Transform.InverseTransformBounds(FVoxelBox(FVector(100, -200, 300), FVector(100, -200, 300)));
	EXPECT_NEAR(Local.Min.X, 0, 1e-4);
	EXPECT_NEAR(Local.Max.Z, 0, 1e-4);
	EXPECT_EQ(Transform.InverseTransformBounds(FVoxelBox::Infinite), FVoxelBox::Infinite);
}

// The record's box transform may hand back the box Make just made on this thread: the stamp trees
// and the invalidation compare boxes made either way, so it must agree with FVoxelBox::TransformBy
// bit for bit, signed zeros and NaN included.
TEST(VoxelVolumeTransform, BoundsMatchTheGenericBoxTransformBitForBit)
{
	// Compares memory because == treats 0 and -0 as equal and NaN as different from itself.
	const auto SameBits = [](const FVoxelBox& A, const FVoxelBox& B)
	{
		return FMemory::Memcmp(&A, &B, sizeof(FVoxelBox)) == 0;
	};
	const FVoxelBox Boxes[] = {
		FVoxelBox(FVector(-50), FVector(50)),
		FVoxelBox(FVector(0, -0., 3), FVector(1e-300, 0, 1e15)),
		FVoxelBox(FVector(-7.25, 2, -1e6), FVector(-7.25, 9, 1e6)),
		FVoxelBox(FVector(NAN, 0, 0), FVector(1, 1, 1)),
	};
	// Covers negative zeros, a mirrored axis, an axis scaled to zero, and quarter and half turns,
	// where rounding and signs of zero are most likely to differ between two ways of computing a
	// box.
	const FTransform Transforms[] = {
		FTransform::Identity,
		FTransform(FVector(-0., 0, -0.)),
		FTransform(FQuat(FVector(1, 2, 3).GetSafeNormal(), 0.7), FVector(100, -200, 300), FVector(2, 3, 4)),
		FTransform(FQuat(FVector(0, 0, 1), PI / 2), FVector(1e7, -3, 0.1), FVector(-1, 1, 0)),
		FTransform(FQuat(0.5, -0.5, 0.5, -0.5), FVector(-0.), FVector(1e-8, -2.5, 7)),
		FTransform(FQuat(FVector(1, 0, 0), PI), FVector(5), FVector(1)),
	};
	for (int32 TransformIndex = 0; TransformIndex < int32(UE_ARRAY_COUNT(Transforms)); TransformIndex++)
	{
		for (int32 BoxIndex = 0; BoxIndex < int32(UE_ARRAY_COUNT(Boxes)); BoxIndex++)
		{
			const FTransform& Stamp = Transforms[TransformIndex];
			const FVoxelBox& Local = Boxes[BoxIndex];
			// A multiplier of 0 leaves the box unextended: it is the transformed box itself.
			const FVoxelVolumeTransform Record = FVoxelVolumeTransform::Make(Stamp, FTransform::Identity, Local, 0.f, 1000.f);
			EXPECT_TRUE(SameBits(Record.TransformBounds(Local), Local.TransformBy(Record.ToTransform()))) << TransformIndex << " " << BoxIndex;

			const FVoxelBox StampBounds = Local.TransformBy(Stamp);
			const FVector Size = (StampBounds.Max - StampBounds.Min).GetAbs();
			const double Extension = Size.GetMin();
			// The order of the comparison matters: it is false for a NaN extension, which
			// therefore takes the maximum of 1000.
			const float Expected = 1000.f > Extension ? float(Extension) : 1000.f;
			const float MaxDistance = FVoxelVolumeTransform::Make(Stamp, FTransform::Identity, Local, 1.f, 1000.f).MaxDistance;
			EXPECT_TRUE(FMemory::Memcmp(&MaxDistance, &Expected, sizeof(float)) == 0) << TransformIndex << " " << BoxIndex;
		}
	}
}
