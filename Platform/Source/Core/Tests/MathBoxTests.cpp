/*
 * Checks axis-aligned boxes in two and three dimensions and the combined box and sphere bounds:
 * growing, measuring, overlapping, containing and transforming. Corners are mostly small numbers
 * that compare exactly; a tolerance appears where rotations or roots bring in rounding. The rule
 * behind many of the checks is validity: a box starts invalid, its first point makes it valid, and
 * an invalid box adds nothing to another and stays invalid when transformed.
 */
#include "Math/Box.h"
#include "Math/Box2D.h"
#include "Math/BoxSphereBounds.h"
#include "Math/RotationMatrix.h"
#include "Math/Transform.h"
#include "MathTestUtilities.h"
#include "StringTestUtilities.h"

#include <gtest/gtest.h>

TEST(MathBox, ValidityFollowsAccumulation)
{
	FBox Box(ForceInit);
	EXPECT_FALSE(Box.IsValid);
	EXPECT_FALSE(FBox().IsValid);

	// Adding an invalid box changes nothing; adding to an invalid box copies.
	Box += FBox(ForceInit);
	EXPECT_FALSE(Box.IsValid);
	Box += FVector(1, 2, 3);
	EXPECT_TRUE(Box.IsValid);
	// The first point becomes both corners. Merging it with the zeroed corners of the invalid box
	// would wrongly give a Min of (0, 0, 0).
	EXPECT_EQ(Box.Min, FVector(1, 2, 3));
	EXPECT_EQ(Box.Max, FVector(1, 2, 3));
	Box += FVector(-1, 5, 0);
	// Each axis grows by itself: (1, 2, 3) and (-1, 5, 0) give X -1 to 1, Y 2 to 5 and Z 0 to 3.
	EXPECT_EQ(Box, FBox(FVector(-1, 2, 0), FVector(1, 5, 3)));
	Box += FBox(ForceInit);
	EXPECT_EQ(Box, FBox(FVector(-1, 2, 0), FVector(1, 5, 3)));

	FBox Empty(ForceInit);
	Empty += FBox(FVector(0, 0, 0), FVector(1, 1, 1));
	EXPECT_TRUE(Empty.IsValid);
	EXPECT_EQ(Empty.Max, FVector(1, 1, 1));

	const FVector Points[] = {{3, 0, 0}, {-1, 4, 2}, {0, 0, -5}};
	const FBox FromPoints(Points, 3);
	EXPECT_EQ(FromPoints, FBox(FVector(-1, 0, -5), FVector(3, 4, 2)));
	// With a count of zero there is nothing to enclose, so the box stays invalid rather than
	// shrinking to a point at the origin.
	EXPECT_FALSE(FBox(Points, 0).IsValid);

	EXPECT_EQ(ToUtf8(FBox(ForceInit).ToString()), "IsValid=false, Min=(X=0.000 Y=0.000 Z=0.000), Max=(X=0.000 Y=0.000 Z=0.000)");
}

TEST(MathBox, MeasuresAndExpansion)
{
	// Takes a centre and half-sizes, so X runs from 10 - 1 to 10 + 1. The full size is (2, 4, 6)
	// and the volume 48.
	const FBox Box = FBox::BuildAABB(FVector(10, 0, 0), FVector(1, 2, 3));
	EXPECT_EQ(Box.Min, FVector(9, -2, -3));
	EXPECT_EQ(Box.Max, FVector(11, 2, 3));
	EXPECT_EQ(Box.GetCenter(), FVector(10, 0, 0));
	EXPECT_EQ(Box.GetExtent(), FVector(1, 2, 3));
	EXPECT_EQ(Box.GetSize(), FVector(2, 4, 6));
	EXPECT_DOUBLE_EQ(Box.GetVolume(), 48.0);
	EXPECT_EQ(Box.ExpandBy(1), FBox(FVector(8, -3, -4), FVector(12, 3, 4)));
	// The first vector lowers Min and the second raises Max: X starts at 9 - 1 = 8 and Z ends at 3
	// + 2 = 5.
	EXPECT_EQ(Box.ExpandBy(FVector(1, 0, 0), FVector(0, 0, 2)), FBox(FVector(8, -2, -3), FVector(11, 2, 5)));
	EXPECT_EQ(Box.ShiftBy(FVector(1, 1, 1)).GetCenter(), FVector(11, 1, 1));
	// Each coordinate is clamped to the box: X 0 rises to 9, Y stays 0 and Z 100 drops to 3.
	EXPECT_EQ(Box.GetClosestPointTo(FVector(0, 0, 100)), FVector(9, 0, 3));
	// The point is 2 short of the face at X = 9, which gives 4 when squared.
	EXPECT_DOUBLE_EQ(Box.ComputeSquaredDistanceToPoint(FVector(7, 0, 0)), 4.0);
}

TEST(MathBox, IntersectionAndContainment)
{
	const FBox A(FVector(0, 0, 0), FVector(1, 1, 1));
	const FBox Touching(FVector(1, 0, 0), FVector(2, 1, 1));
	const FBox Apart(FVector(1.5, 0, 0), FVector(2, 1, 1));
	const FBox Crossing(FVector(0.5, 0.5, -1), FVector(3, 3, 0.5));

	EXPECT_TRUE(A.Intersect(Touching));
	EXPECT_FALSE(A.Intersect(Apart));
	EXPECT_TRUE(A.Intersect(Crossing));

	// Takes the larger Min and the smaller Max on each axis; on Z that is 0 and 0.5.
	EXPECT_EQ(A.Overlap(Crossing), FBox(FVector(0.5, 0.5, 0), FVector(1, 1, 0.5)));
	EXPECT_TRUE(A.Overlap(Crossing).IsValid);
	// On X the overlap would start at 1.5 and end at 1, so the result is marked invalid.
	EXPECT_FALSE(A.Overlap(Apart).IsValid);
	// Boxes that share only the plane X = 1 do overlap: the result is valid but flat, so validity
	// cannot be judged by volume.
	const FBox Face = A.Overlap(Touching);
	EXPECT_TRUE(Face.IsValid);
	EXPECT_DOUBLE_EQ(Face.GetVolume(), 0.0);

	// IsInside is strict, IsInsideOrOn includes the boundary.
	EXPECT_TRUE(A.IsInside(FVector(0.5, 0.5, 0.5)));
	EXPECT_FALSE(A.IsInside(FVector(1, 0.5, 0.5)));
	EXPECT_TRUE(A.IsInsideOrOn(FVector(1, 0.5, 0.5)));
	EXPECT_FALSE(A.IsInsideOrOn(FVector(1.0001, 0.5, 0.5)));
	EXPECT_TRUE(A.IsInside(FBox(FVector(0.1, 0.1, 0.1), FVector(0.9, 0.9, 0.9))));
	// A box is not strictly inside itself, since its faces coincide.
	EXPECT_FALSE(A.IsInside(A));
	EXPECT_TRUE(A.IsInsideOrOn(A));
}

TEST(MathBox, TransformBy)
{
	const FBox Box(FVector(0, 0, 0), FVector(2, 1, 1));
	// A yaw of 90 degrees takes (X, Y) to (-Y, X), so X 0 to 2 becomes Y 0 to 2, and Y 0 to 1
	// becomes X -1 to 0.
	const FBox Rotated = Box.TransformBy(FRotationMatrix(FRotator(0, 90, 0)));
	EXPECT_TRUE(VectorsNear(Rotated.Min, FVector(-1, 0, 0), 1e-12));
	EXPECT_TRUE(VectorsNear(Rotated.Max, FVector(0, 2, 1), 1e-12));

	const FTransform Transform(FRotator(0, 45, 0), FVector(10, 0, 0), FVector(2, 2, 2));
	const FBox ByTransform = Box.TransformBy(Transform);
	// Rebuilds the answer the long way, as the smallest aligned box around all eight transformed
	// corners.
	FBox Expected(ForceInit);
	for (int32 Corner = 0; Corner < 8; ++Corner)
	{
		Expected += Transform.TransformPosition(Box.GetVertex(Corner));
	}
	EXPECT_TRUE(ByTransform.Equals(Expected, 1e-9));

	const FBox Back = ByTransform.InverseTransformBy(Transform);
	// Each transform wraps a turned box in an aligned one, so going there and back gives a larger
	// box. Only containment can be expected, with the original shrunk slightly to allow for
	// rounding.
	EXPECT_TRUE(Back.IsInsideOrOn(Box.ExpandBy(-1e-9)));

	EXPECT_FALSE(FBox(ForceInit).TransformBy(Transform).IsValid);
	EXPECT_EQ(FBox3f(Box).Max, FVector3f(2, 1, 1));
}

TEST(MathBox, TwoDimensionalBox)
{
	FBox2D Box(ForceInit);
	EXPECT_FALSE(Box.bIsValid);
	Box += FVector2D(1, 1);
	Box += FVector2D(-1, 3);
	EXPECT_TRUE(Box.bIsValid);
	EXPECT_EQ(Box, FBox2D(FVector2D(-1, 1), FVector2D(1, 3)));
	EXPECT_EQ(Box.GetCenter(), FVector2D(0, 2));
	EXPECT_DOUBLE_EQ(Box.GetArea(), 4.0);
	// The two boxes meet only at the corner (1, 3), and that is enough to intersect.
	EXPECT_TRUE(Box.Intersect(FBox2D(FVector2D(1, 3), FVector2D(2, 4))));
	EXPECT_FALSE(Box.Overlap(FBox2D(FVector2D(2, 0), FVector2D(3, 1))).bIsValid);
	EXPECT_TRUE(Box.IsInsideOrOn(FVector2D(1, 3)));
	EXPECT_FALSE(Box.IsInside(FVector2D(1, 3)));
	EXPECT_EQ(ToUtf8(FBox2D(FVector2D(0, 0), FVector2D(1, 2)).ToString()), "bIsValid=true, Min=(X=0.000 Y=0.000), Max=(X=1.000 Y=2.000)");
	EXPECT_EQ(FBox2f(Box).Min, FVector2f(-1, 1));
}

TEST(MathBox, SphereBounds)
{
	const FBoxSphereBounds Bounds(FBox(FVector(-1, -2, -2), FVector(1, 2, 2)));
	EXPECT_EQ(Bounds.Origin, FVector(0, 0, 0));
	EXPECT_EQ(Bounds.BoxExtent, FVector(1, 2, 2));
	// The sphere reaches the box corners: the root of 1 + 4 + 4 is 3. Scaling by 2 below makes it
	// 6, while the translation moves only the origin.
	EXPECT_DOUBLE_EQ(Bounds.SphereRadius, 3.0);
	EXPECT_EQ(Bounds.GetBox(), FBox(FVector(-1, -2, -2), FVector(1, 2, 2)));

	const FBoxSphereBounds Moved = Bounds.TransformBy(FTransform(FQuat::Identity, FVector(10, 0, 0), FVector(2, 2, 2)));
	EXPECT_TRUE(VectorsNear(Moved.Origin, FVector(10, 0, 0)));
	EXPECT_TRUE(VectorsNear(FVector(Moved.BoxExtent), FVector(2, 4, 4)));
	EXPECT_NEAR(Moved.SphereRadius, 6.0, 1e-12);

	const FBoxSphereBounds Other(FVector(10, 0, 0), FVector(1, 1, 1), 1);
	const FBoxSphereBounds Union = Bounds + Other;
	EXPECT_EQ(Union.GetBox(), FBox(FVector(-1, -2, -2), FVector(11, 2, 2)));
	// The union is centred at (5, 0, 0) with extent (6, 2, 2), so its corners lie about 6.63 away
	// and the radius need not exceed that. It must still reach round the second sphere: 5 to its
	// centre plus its radius of 1 makes 6.
	EXPECT_LE(Union.SphereRadius, Union.BoxExtent.Size());
	EXPECT_GE(Union.SphereRadius, (Union.Origin - FVector(10, 0, 0)).Size() + 1 - 1e-9);

	const FVector Points[] = {{0, 0, 0}, {4, 0, 0}, {0, 2, 0}};
	const FBoxSphereBounds FromPoints(Points, 3);
	EXPECT_EQ(FromPoints.Origin, FVector(2, 1, 0));
	// The points span (0, 0, 0) to (4, 2, 0), and each lies the root of 2 * 2 + 1 * 1 from the
	// centre.
	EXPECT_NEAR(FromPoints.SphereRadius, FMath::Sqrt(5.0), 1e-12);
}
