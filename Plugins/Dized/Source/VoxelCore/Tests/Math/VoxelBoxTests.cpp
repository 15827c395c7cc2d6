/*
 * Checks the arithmetic of the box types: subtraction into slabs, bounds of points, infinite
 * boxes, transforms, chunking, rounding to float, overlap and reflection. The tests build their
 * inputs from literal corners and share no state, so they can run in any order. Several run a
 * table of cases and stream the case's rule, value or index into the failure message. Results are
 * compared exactly where the arithmetic is exact, and with a small tolerance where a rotation
 * brings in rounding.
 */
#include "UObject/Class.h"
#include "UObject/UnrealType.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelBox2D.h"
#include "Math/VoxelFloatBox.h"
#include "Math/VoxelIntBox.h"
#include "Math/VoxelIntBox2D.h"
#include "Utilities/VoxelTransformUtilities.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	FVoxelBox Box(double MinX, double MinY, double MinZ, double MaxX, double MaxY, double MaxZ)
	{
		return FVoxelBox(FVector(MinX, MinY, MinZ), FVector(MaxX, MaxY, MaxZ));
	}

	FVoxelIntBox IntBox(int32 MinX, int32 MinY, int32 MinZ, int32 MaxX, int32 MaxY, int32 MaxZ)
	{
		return FVoxelIntBox(FIntVector(MinX, MinY, MinZ), FIntVector(MaxX, MaxY, MaxZ));
	}

	// The tolerance is absolute. The coordinates compared here are a few tens at most, where
	// double rounding is around 1e-14, so 1e-9 leaves ample room without hiding a wrong term.
	void ExpectNear(const FVector& Actual, const FVector& Expected)
	{
		EXPECT_NEAR(Actual.X, Expected.X, 1e-9);
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-9);
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-9);
	}
}

// Subtracting B from A gives up to six boxes. In the hollow case the Z slabs keep the full 10 by
// 10 section (200 each), the X slabs are cut to Z 2..8 (120 each) and the Y slabs to X 2..8 and Z
// 2..8 (72 each). That is 784, which is 1000 less the 216 of the hole, so nothing is covered
// twice.
TEST(VoxelBox, DifferenceSlabs)
{
	const struct
	{
		const char* Rule;
		FVoxelBox A;
		FVoxelBox B;
		// Array comparison is ordered, so the slabs must come out in just this sequence as well as
		// with these corners.
		TArray<FVoxelBox> Expected;
	} Cases[] = {
		{ "touching faces intersect: only the low X slab, equal to A",
			Box(0, 0, 0, 1, 1, 1), Box(1, 0, 0, 2, 1, 1), { Box(0, 0, 0, 1, 1, 1) } },
		{ "inside: nothing", Box(2, 2, 2, 3, 3, 3), Box(0, 0, 0, 10, 10, 10), {} },
		{ "apart: A whole", Box(0, 0, 0, 1, 1, 1), Box(5, 5, 5, 6, 6, 6), { Box(0, 0, 0, 1, 1, 1) } },
		{ "hollow: six slabs, Z, X then Y, side slabs clipped",
			Box(0, 0, 0, 10, 10, 10), Box(2, 2, 2, 8, 8, 8),
			{
				Box(0, 0, 0, 10, 10, 2), Box(0, 0, 8, 10, 10, 10),
				Box(0, 0, 2, 2, 10, 8), Box(8, 0, 2, 10, 10, 8),
				Box(2, 0, 2, 8, 2, 8), Box(2, 8, 2, 8, 10, 8),
			} },
	};
	for (const auto& Case : Cases)
	{
		TArray<FVoxelBox> Result;
		Case.A.Difference(Case.B, Result);
		EXPECT_EQ(Result, Case.Expected) << Case.Rule;

		// DifferenceBounds must agree with the bounds of the slabs. The empty case names the
		// default box directly, so this check does not lean on what FromBoxes gives for an empty
		// array.
		const FVoxelBox Bounds = Case.A.DifferenceBounds(Case.B);
		EXPECT_EQ(Bounds, Case.Expected.Num() == 0 ? FVoxelBox() : FVoxelBox::FromBoxes(Case.Expected)) << Case.Rule;
	}
}

TEST(VoxelBox, Difference2DBounds)
{
	const FVoxelBox2D A(FVector2D(0, 0), FVector2D(10, 10));
	// A hole strictly inside leaves material on all four sides, so the bounds are A again. A box
	// that covers A leaves nothing, which gives the default box.
	EXPECT_EQ(A.DifferenceBounds(FVoxelBox2D(FVector2D(2, 2), FVector2D(8, 8))), A);
	EXPECT_EQ(A.DifferenceBounds(FVoxelBox2D(FVector2D(-1, -1), FVector2D(11, 11))), FVoxelBox2D());
	// Only the high Y slab remains.
	EXPECT_EQ(A.DifferenceBounds(FVoxelBox2D(FVector2D(-1, -1), FVector2D(11, 4))), FVoxelBox2D(FVector2D(0, 4), FVector2D(10, 10)));
}

TEST(VoxelBox, IntDifferenceIsHalfOpen)
{
	TArray<FVoxelIntBox> Result;
	const FVoxelIntBox A = IntBox(0, 0, 0, 1, 1, 1);
	// Max is exclusive for integer boxes: X 0..1 holds only cell 0 and X 1..2 only cell 1. The
	// floating-point boxes differ, as their shared face counts as an intersection.
	A.Difference(IntBox(1, 0, 0, 2, 1, 1), Result);
	EXPECT_EQ(Result, TArray<FVoxelIntBox>({ A })) << "touching integer boxes do not overlap";

	Result.Reset();
	IntBox(0, 0, 0, 10, 10, 10).Difference(IntBox(2, 2, 2, 8, 8, 8), Result);
	const TArray<FVoxelIntBox> Expected = {
		IntBox(0, 0, 0, 10, 10, 2), IntBox(0, 0, 8, 10, 10, 10),
		IntBox(0, 0, 2, 2, 10, 8), IntBox(8, 0, 2, 10, 10, 8),
		IntBox(2, 0, 2, 8, 2, 8), IntBox(2, 8, 2, 8, 10, 8),
	};
	EXPECT_EQ(Result, Expected);
	// The sum starts with the 216 cells of the hole, and the slabs add 200 + 200 + 120 + 120 + 72
	// + 72 = 784.
	uint64 Total = IntBox(2, 2, 2, 8, 8, 8).Count();
	for (const FVoxelIntBox& Slab : Result)
	{
		EXPECT_TRUE(Slab.IsValid());
		Total += Slab.Count();
	}
	EXPECT_EQ(Total, 1000u) << "slabs and hole tile the box";

	// Aligned on an edge: no empty slab.
	Result.Reset();
	// B covers X 0..2 over the full Y and Z, so five of the six candidate slabs have zero
	// thickness and only X 2..4 may be emitted.
	IntBox(0, 0, 0, 4, 4, 4).Difference(IntBox(0, 0, 0, 2, 4, 4), Result);
	EXPECT_EQ(Result, TArray<FVoxelIntBox>({ IntBox(2, 0, 0, 4, 4, 4) }));

	TArray<FVoxelIntBox2D> Result2D;
	// In 2D the X slabs keep the full height and the Y slabs are clipped to X 1..3: 4 + 4 + 2 + 2
	// = 12 cells, which is 16 less the hole of 4.
	FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(4, 4)).Difference(FVoxelIntBox2D(FIntPoint(1, 1), FIntPoint(3, 3)), Result2D);
	const TArray<FVoxelIntBox2D> Expected2D = {
		FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(1, 4)), FVoxelIntBox2D(FIntPoint(3, 0), FIntPoint(4, 4)),
		FVoxelIntBox2D(FIntPoint(1, 0), FIntPoint(3, 1)), FVoxelIntBox2D(FIntPoint(1, 3), FIntPoint(3, 4)),
	};
	EXPECT_EQ(Result2D, Expected2D);
}

TEST(VoxelBox, EmptyInputsGiveTheZeroBox)
{
	EXPECT_EQ(FVoxelBox::FromBoxes({}), FVoxelBox());
	EXPECT_EQ(FVoxelBox::FromPositions(TConstArrayView<FVector3f>()), FVoxelBox());
	EXPECT_EQ(FVoxelBox::FromPositions(TConstArrayView<float>(), TConstArrayView<float>(), TConstArrayView<float>()), FVoxelBox());
	EXPECT_EQ(FVoxelIntBox::FromPositions({}), FVoxelIntBox());
	EXPECT_EQ(FVoxelBox2D::FromPositions(TConstArrayView<double>(), TConstArrayView<double>()), FVoxelBox2D());

	const FVector3f Point(1.5f, -2.f, 3.f);
	// A single point gives a box with Min equal to Max; it has no volume but is not the default
	// box.
	EXPECT_EQ(FVoxelBox::FromPositions(MakeArrayView(&Point, 1)), FVoxelBox(FVector(Point)));

	const FIntVector IntPoint(2, 3, 4);
	// An integer position stands for a whole cell, so Max is one past it: (2, 3, 4) gives Max (3,
	// 4, 5).
	EXPECT_EQ(FVoxelIntBox::FromPositions(MakeArrayView(&IntPoint, 1)), IntBox(2, 3, 4, 3, 4, 5));

	const float X[] = { 3, -1, 2 };
	const float Y[] = { 0, 5 };
	const float Z[] = { 7 };
	// The three arrays may differ in length because each axis is reduced by itself: X gives -1..3,
	// Y gives 0..5 and the single Z gives 7..7.
	EXPECT_EQ(FVoxelBox::FromPositions(X, Y, Z), Box(-1, 0, 7, 3, 5, 7));
}

TEST(VoxelBox, InfiniteThresholds)
{
	EXPECT_TRUE(FVoxelBox::Infinite.IsInfinite());
	EXPECT_TRUE(Box(-1e21, -1e21, -1e21, 1e21, 1e21, 1e21).IsInfinite());
	// One bound short of the threshold is enough to make the box finite. Only Max.Y, at 1e19,
	// differs from the box above.
	EXPECT_FALSE(Box(-1e21, -1e21, -1e21, 1e21, 1e19, 1e21).IsInfinite());

	EXPECT_TRUE(FVoxelBox2D::Infinite.IsInfinite());
	// The 2D test sits at the constant itself, not at 1e20.
	EXPECT_FALSE(FVoxelBox2D(FVector2D(-1e21), FVector2D(1e21)).IsInfinite());

	// Both limits stay 1024 inside the int32 range: -2147483648 + 1024 and 2147483647 - 1024.
	// Offsets up to that size can be applied without overflow.
	EXPECT_EQ(FVoxelIntBox::Infinite.Min, FIntVector(-2147482624));
	EXPECT_EQ(FVoxelIntBox::Infinite.Max, FIntVector(2147482623));
	// The inverted box is the neutral start for a running Union: any real box replaces both of its
	// corners.
	EXPECT_EQ(FVoxelBox::InvertedInfinite.Union(Box(1, 2, 3, 4, 5, 6)), Box(1, 2, 3, 4, 5, 6));
}

TEST(VoxelBox, Transforms)
{
	const FTransform Rotated(FQuat(FVector(0, 0, 1), UE_DOUBLE_PI / 2), FVector(10, 20, 30), FVector(2, 3, 4));
	// Infinite boxes must come back unchanged. Running their corners through the scale and
	// translation would give other large numbers that no longer equal the constant.
	for (const FVoxelBox& Result : {
		FVoxelBox::Infinite.TransformBy(Rotated),
		FVoxelBox::Infinite.TransformBy(Rotated.ToMatrixWithScale()),
		FVoxelBox::Infinite.InverseTransformBy(Rotated) })
	{
		EXPECT_EQ(Result, FVoxelBox::Infinite);
	}

	const FVoxelBox Unit = Box(0, 0, 0, 1, 1, 1);
	// Scale (2, 3, 4), then X -> Y and Y -> -X, then the translation.
	const FVoxelBox Expected = Box(7, 20, 30, 10, 22, 34);
	// The scaled extents are X 0..2, Y 0..3 and Z 0..4. The quarter turn makes them X -3..0 and Y
	// 0..2, and adding (10, 20, 30) gives X 7..10, Y 20..22 and Z 30..34.
	const FVoxelBox ByTransform = Unit.TransformBy(Rotated);
	const FVoxelBox ByMatrix = Unit.TransformBy(Rotated.ToMatrixWithScale());
	ExpectNear(ByTransform.Min, Expected.Min);
	ExpectNear(ByTransform.Max, Expected.Max);
	ExpectNear(ByMatrix.Min, Expected.Min);
	ExpectNear(ByMatrix.Max, Expected.Max);
	// The round trip returns the same box only because a quarter turn keeps the sides on the axes.
	// With a slanted rotation the box grows on each pass.
	const FVoxelBox Back = ByTransform.InverseTransformBy(Rotated);
	ExpectNear(Back.Min, Unit.Min);
	ExpectNear(Back.Max, Unit.Max);

	// With a Z scale of zero there is no real inverse. The result must collapse to 0 on that axis
	// instead of turning into infinity or NaN.
	const FTransform Flat(FQuat::Identity, FVector(0, 0, 5), FVector(1, 1, 0));
	const FVoxelBox Collapsed = Box(0, 0, 10, 1, 1, 20).InverseTransformBy(Flat);
	EXPECT_EQ(Collapsed.Min.Z, 0.);
	EXPECT_EQ(Collapsed.Max.Z, 0.);
}

// TransformBy shares corner terms between the corners: it must still give the eight corners
// through TransformPosition bit for bit, signed zeros and NaN included, as bounds made either way
// are compared.
TEST(VoxelBox, TransformMatchesTheCornersThroughTransformPositionBitForBit)
{
	// The reference result. The bits of Corner pick Max or Min for each axis: 5, binary 101, takes
	// Max.X, Min.Y and Max.Z. Corner order and operand order matter, as NaN and signed zeros make
	// the outcome of a comparison depend on which value comes first.
	const auto CornerBox = [](const FVoxelBox& Local, const FTransform& Transform)
	{
		FVector Min(MAX_dbl);
		FVector Max(-MAX_dbl);
		for (int32 Corner = 0; Corner < 8; Corner++)
		{
			const FVector Point = Transform.TransformPosition(FVector(
				Corner & 1 ? Local.Max.X : Local.Min.X,
				Corner & 2 ? Local.Max.Y : Local.Min.Y,
				Corner & 4 ? Local.Max.Z : Local.Min.Z));
			Min = Min.ComponentMin(Point);
			Max = Max.ComponentMax(Point);
		}
		return FVoxelBox(Min, Max);
	};
	const FVoxelBox Boxes[] = {
		FVoxelBox(FVector(-50), FVector(50)),
		FVoxelBox(FVector(0, -0., 3), FVector(1e-300, 0, 1e15)),
		FVoxelBox(FVector(-7.25, 2, -1e6), FVector(-7.25, 9, 1e6)),
		FVoxelBox(FVector(NAN, 0, 0), FVector(1, 1, 1)),
	};
	const FTransform Transforms[] = {
		FTransform::Identity,
		FTransform(FVector(-0., 0, -0.)),
		FTransform(FQuat(FVector(1, 2, 3).GetSafeNormal(), 0.7), FVector(100, -200, 300), FVector(2, 3, 4)),
		FTransform(FQuat(FVector(0, 0, 1), UE_DOUBLE_PI / 2), FVector(1e7, -3, 0.1), FVector(-1, 1, 0)),
		FTransform(FQuat(0.5, -0.5, 0.5, -0.5), FVector(-0.), FVector(1e-8, -2.5, 7)),
		FTransform(FQuat(FVector(1, 0, 0), UE_DOUBLE_PI), FVector(5), FVector(1)),
	};
	for (int32 TransformIndex = 0; TransformIndex < int32(UE_ARRAY_COUNT(Transforms)); TransformIndex++)
	{
		for (int32 BoxIndex = 0; BoxIndex < int32(UE_ARRAY_COUNT(Boxes)); BoxIndex++)
		{
			const FVoxelBox Fast = Boxes[BoxIndex].TransformBy(Transforms[TransformIndex]);
			const FVoxelBox Expected = CornerBox(Boxes[BoxIndex], Transforms[TransformIndex]);
			// Bytes are compared because == treats -0 and 0 as equal and a NaN as different from
			// itself.
			EXPECT_EQ(FMemory::Memcmp(&Fast, &Expected, sizeof(FVoxelBox)), 0) << TransformIndex << " " << BoxIndex;
		}
	}
}

TEST(VoxelBox, MakeTransform2d)
{
	const FTransform Transform(FQuat(FVector(0, 0, 1), UE_DOUBLE_PI / 2), FVector(5, 6, 7), FVector(2, 3, 1));
	const FTransform2d Transform2d = FVoxelUtilities::MakeTransform2d(Transform);
	// (1, 0) scales to (2, 0), turns to (0, 2) and moves to (5, 8). Likewise (0, 1) becomes (0,
	// 3), then (-3, 0), then (2, 6). The Z translation of 7 has no part in it.
	const FVector2D A = Transform2d.TransformPoint(FVector2D(1, 0));
	const FVector2D B = Transform2d.TransformPoint(FVector2D(0, 1));
	EXPECT_NEAR(A.X, 5, 1e-9);
	EXPECT_NEAR(A.Y, 6 + 2, 1e-9);
	EXPECT_NEAR(B.X, 5 - 3, 1e-9);
	EXPECT_NEAR(B.Y, 6, 1e-9);

	const FVoxelBox2D Moved = FVoxelBox2D(FVector2D(0, 0), FVector2D(1, 1)).TransformBy(Transform2d);
	EXPECT_NEAR(Moved.Min.X, 2, 1e-9);
	EXPECT_NEAR(Moved.Max.Y, 8, 1e-9);
	EXPECT_EQ(FVoxelBox2D::Infinite.TransformBy(Transform2d), FVoxelBox2D::Infinite);

	const FTransform2f Transform2f = FVoxelUtilities::MakeTransform2f(Transform2d);
	EXPECT_EQ(Transform2f.GetTranslation(), FVector2f(5.f, 6.f));
}

TEST(VoxelBox, SplitIntoChunks)
{
	const FVoxelIntBox2D Bounds(FIntPoint(-5, 0), FIntPoint(5, 3));
	TArray<FVoxelIntBox2D> Chunks;
	// Chunk edges lie on multiples of 4, not on the box's own corner, so X -5..5 touches four
	// chunks. With true the outer ones are clipped to the box; with false they keep their full
	// size.
	EXPECT_TRUE(Bounds.SplitIntoChunks(4, Chunks, true));
	const TArray<FVoxelIntBox2D> Expected = {
		FVoxelIntBox2D(FIntPoint(-5, 0), FIntPoint(-4, 3)),
		FVoxelIntBox2D(FIntPoint(-4, 0), FIntPoint(0, 3)),
		FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(4, 3)),
		FVoxelIntBox2D(FIntPoint(4, 0), FIntPoint(5, 3)),
	};
	EXPECT_EQ(Chunks, Expected);

	EXPECT_TRUE(Bounds.SplitIntoChunks(4, Chunks, false));
	EXPECT_EQ(Chunks[0], FVoxelIntBox2D(FIntPoint(-8, 0), FIntPoint(-4, 4))) << "floor division below zero";

	// Four chunks are needed and two allowed, so the split stops at the third. The array held four
	// before this call, so it is also emptied on entry.
	EXPECT_FALSE(Bounds.SplitIntoChunks(4, Chunks, true, 2));
	EXPECT_EQ(Chunks.Num(), 3) << "stops holding MaxCount + 1";

	EXPECT_FALSE(Bounds.SplitIntoChunks(0, Chunks, true));
	EXPECT_EQ(Chunks.Num(), 0);
	// Rounding 2147483647 up to a multiple of 1048576 gives 2147483648, one more than int32 holds.
	// The empty array tells this refusal from a stop at the cap, which would leave 11 chunks.
	EXPECT_FALSE(FVoxelIntBox2D(FIntPoint(0, 0), FIntPoint(MAX_int32, 1)).SplitIntoChunks(1 << 20, Chunks, true, 10));
	EXPECT_EQ(Chunks.Num(), 0) << "an aligned Max beyond int32 is refused, not wrapped";

	// A huge box with a small cap stops early instead of filling memory.
	EXPECT_FALSE(FVoxelIntBox2D::Infinite.SplitIntoChunks(1, Chunks, true, 100));
	EXPECT_EQ(Chunks.Num(), 101);
}

TEST(VoxelFloatBox, ConservativeRounding)
{
	// Lower must not exceed the double and Higher must not fall below it. The float nearest to 0.1
	// is slightly above it, so Higher keeps that float while Lower takes the next one down.
	const struct
	{
		double Value;
		float Lower;
		float Higher;
	} Cases[] = {
		{ 0.1, 0.09999999403953552f, 0.10000000149011612f }, // nearest float above 0.1: Min steps down
		{ 0, 0.f, 0.f },
		{ -1e-50, -1.1754944e-38f, -0.f }, // a 0 that must step becomes the smallest normal
		{ 1e-50, 0.f, 1.1754944e-38f },
		{ -0.1, -0.10000000149011612f, -0.09999999403953552f },
		{ 1, 1.f, 1.f },
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(FVoxelUtilities::DoubleToFloat_Lower(Case.Value), Case.Lower) << Case.Value;
		EXPECT_EQ(FVoxelUtilities::DoubleToFloat_Higher(Case.Value), Case.Higher) << Case.Value;
		// Widening a float to double is exact, so these comparisons add no rounding of their own.
		EXPECT_LE(double(FVoxelUtilities::DoubleToFloat_Lower(Case.Value)), Case.Value);
		EXPECT_GE(double(FVoxelUtilities::DoubleToFloat_Higher(Case.Value)), Case.Value);
	}
	EXPECT_TRUE(std::isnan(FVoxelUtilities::DoubleToFloat_Lower(std::numeric_limits<double>::quiet_NaN())));
}

TEST(VoxelFloatBox, InclusiveOverlap)
{
	const FVoxelFloatBox A(0, 0, 0, 1, 1, 1);
	EXPECT_TRUE(A.Intersects(FVoxelFloatBox(1, 0, 0, 2, 1, 1))) << "touching faces overlap";
	EXPECT_FALSE(A.Intersects(FVoxelFloatBox(1.0001f, 0, 0, 2, 1, 1)));
	EXPECT_FALSE(A.Intersects(FVoxelFloatBox(0, 0, -2, 1, 1, -0.5f))) << "Z counts";
	FVoxelFloatBox W = A;
	W.Min.W = 5.f;
	EXPECT_TRUE(W.Intersects(FVoxelFloatBox(0, 0, 0, 1, 1, 1))) << "the fourth lane is ignored";
	// The point lies on the Min corner and 0.1 has no exact float, so the conversion must not push
	// the two apart.
	EXPECT_TRUE(FVoxelFloatBox::FromDouble(Box(0.1, 0.1, 0.1, 0.2, 0.2, 0.2)).Intersects(FVoxelFloatBox::FromPoint(FVector(0.1))));
}

TEST(VoxelBox, ReflectedUnderTheModulePackage)
{
	const struct
	{
		UScriptStruct* Struct;
		const TCHAR* Path;
		int32 NumProperties;
	} Cases[] = {
		{ FVoxelBox::StaticStruct(), TEXT("/Script/VoxelCore.VoxelBox"), 2 },
		{ FVoxelBox2D::StaticStruct(), TEXT("/Script/VoxelCore.VoxelBox2D"), 2 },
		{ FVoxelIntBox::StaticStruct(), TEXT("/Script/VoxelCore.VoxelIntBox"), 2 },
		{ FVoxelIntBox2D::StaticStruct(), TEXT("/Script/VoxelCore.VoxelIntBox2D"), 2 },
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Case.Struct->GetPathName(), Case.Path);
		int32 NumProperties = 0;
		// The iterator also visits inherited properties, so a base structure with fields would
		// change the count.
		for (TFieldIterator<FProperty> It(Case.Struct); It; ++It)
		{
			NumProperties++;
		}
		EXPECT_EQ(NumProperties, Case.NumProperties);
	}

	// Copies go through the structure operations: the reflected value round-trips.
	const FVoxelBox Source = Box(1, 2, 3, 4, 5, 6);
	FVoxelBox Copy;
	// CopyScriptStruct assigns over an existing value, so Copy has to be constructed first.
	FVoxelBox::StaticStruct()->CopyScriptStruct(&Copy, &Source);
	EXPECT_EQ(Copy, Source);
}
