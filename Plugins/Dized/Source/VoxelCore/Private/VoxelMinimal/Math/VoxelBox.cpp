/*
 * Builds axis-aligned boxes from points, coordinate arrays or other boxes, cuts one box out of
 * another, and carries boxes through transforms. Empty input gives a default-constructed box. Both
 * difference methods test for intersection first, then hand a callback to the same slab splitter,
 * which either collects the slabs or unites them. The transforms share one loop over the eight
 * corners and return the infinite constant early for a box that counts as infinite.
 */
#include "VoxelMinimal/Math/VoxelBox.h"

#include "VoxelMinimal/Math/VoxelIntBox.h"
#include "VoxelMinimal/Utilities/VoxelArrayUtilities.h"
#include "VoxelMinimal/Utilities/VoxelHashUtilities.h"

const FVoxelBox FVoxelBox::Infinite = FVoxelBox(FVector(-1e30), FVector(1e30));
// Min lies above Max on each axis, which makes this the neutral start for accumulating a union.
const FVoxelBox FVoxelBox::InvertedInfinite = FVoxelBox(FVector(1e30), FVector(-1e30));

FVoxelBox::FVoxelBox(const FVoxelIntBox& Box)
	: Min(FVector(Box.Min))
	, Max(FVector(Box.Max))
{
}

FVoxelBox FVoxelBox::FromBoxes(const TConstArrayView<FVoxelBox> Boxes)
{
	if (Boxes.Num() == 0)
	{
		return FVoxelBox();
	}
	// Starting from the first box keeps the extent of a default box out of the union.
	FVoxelBox Result = Boxes[0];
	for (int32 Index = 1; Index < Boxes.Num(); Index++)
	{
		Result = Result.Union(Boxes[Index]);
	}
	return Result;
}

FVoxelBox FVoxelBox::FromPositions(const TConstArrayView<FVector3f> Positions)
{
	if (Positions.Num() == 0)
	{
		return FVoxelBox();
	}
	FVector3f Min = Positions[0];
	FVector3f Max = Positions[0];
	for (int32 Index = 1; Index < Positions.Num(); Index++)
	{
		Min = Min.ComponentMin(Positions[Index]);
		Max = Max.ComponentMax(Positions[Index]);
	}
	return FVoxelBox(FVector(Min), FVector(Max));
}

template <typename T>
static FVoxelBox FromPositionArrays(const TConstArrayView<T> X, const TConstArrayView<T> Y, const TConstArrayView<T> Z)
{
	// The arrays are parallel, one entry per point in each, so X alone tells whether there are
	// points.
	if (X.Num() == 0)
	{
		return FVoxelBox();
	}
	const TPair<T, T> MinMaxX = FVoxelUtilities::GetMinMax(X);
	const TPair<T, T> MinMaxY = FVoxelUtilities::GetMinMax(Y);
	const TPair<T, T> MinMaxZ = FVoxelUtilities::GetMinMax(Z);
	return FVoxelBox(
		FVector(MinMaxX.Key, MinMaxY.Key, MinMaxZ.Key),
		FVector(MinMaxX.Value, MinMaxY.Value, MinMaxZ.Value));
}

FVoxelBox FVoxelBox::FromPositions(const TConstArrayView<float> X, const TConstArrayView<float> Y, const TConstArrayView<float> Z)
{
	return FromPositionArrays(X, Y, Z);
}

FVoxelBox FVoxelBox::FromPositions(const TConstArrayView<double> X, const TConstArrayView<double> Y, const TConstArrayView<double> Z)
{
	return FromPositionArrays(X, Y, Z);
}

bool FVoxelBox::IsInfinite() const
{
	// Looser than the constant so that a box grown or transformed a little still counts.
	constexpr double Threshold = 1e20;
	// All six bounds must pass: a box unbounded along one axis only is treated as finite.
	return Min.X <= -Threshold && Min.Y <= -Threshold && Min.Z <= -Threshold
		&& Max.X >= Threshold && Max.Y >= Threshold && Max.Z >= Threshold;
}

// Calls Emit for each slab of A outside B, in the fixed order low Z, high Z, low X, high X,
// low Y, high Y. The caller has checked that A and B intersect.
template <typename FEmit>
static void ForEachDifferenceSlab(const FVoxelBox& A, const FVoxelBox& B, FEmit&& Emit)
{
	// The slabs never overlap. With A from 0 to 10 and B from 4 to 6 on each axis, the Z slabs
	// take 800 of the volume, the X slabs 160 and the Y slabs 32, which is 1000 less the 8 of B.
	if (A.Min.Z < B.Min.Z)
	{
		Emit(FVoxelBox(A.Min, FVector(A.Max.X, A.Max.Y, B.Min.Z)));
	}
	if (A.Max.Z > B.Max.Z)
	{
		Emit(FVoxelBox(FVector(A.Min.X, A.Min.Y, B.Max.Z), A.Max));
	}

	// The Z slabs already cover what lies above and below B, so the remaining slabs are limited to
	// the Z range both boxes share.
	const double ZLo = FMath::Max(A.Min.Z, B.Min.Z);
	const double ZHi = FMath::Min(A.Max.Z, B.Max.Z);
	if (A.Min.X < B.Min.X)
	{
		Emit(FVoxelBox(FVector(A.Min.X, A.Min.Y, ZLo), FVector(B.Min.X, A.Max.Y, ZHi)));
	}
	if (B.Max.X < A.Max.X)
	{
		Emit(FVoxelBox(FVector(B.Max.X, A.Min.Y, ZLo), FVector(A.Max.X, A.Max.Y, ZHi)));
	}

	const double XLo = FMath::Max(A.Min.X, B.Min.X);
	const double XHi = FMath::Min(A.Max.X, B.Max.X);
	if (A.Min.Y < B.Min.Y)
	{
		Emit(FVoxelBox(FVector(XLo, A.Min.Y, ZLo), FVector(XHi, B.Min.Y, ZHi)));
	}
	if (B.Max.Y < A.Max.Y)
	{
		Emit(FVoxelBox(FVector(XLo, B.Max.Y, ZLo), FVector(XHi, A.Max.Y, ZHi)));
	}
}

// Appends to OutBoxes without clearing it: the whole box when the two do not intersect, up to six
// slabs otherwise, and nothing when Other covers this box.
void FVoxelBox::Difference(const FVoxelBox& Other, TArray<FVoxelBox>& OutBoxes) const
{
	if (!Intersects(Other))
	{
		OutBoxes.Add(*this);
		return;
	}
	ForEachDifferenceSlab(*this, Other, [&](const FVoxelBox& Slab)
	{
		OutBoxes.Add(Slab);
	});
}

FVoxelBox FVoxelBox::DifferenceBounds(const FVoxelBox& Other) const
{
	if (!Intersects(Other))
	{
		return *this;
	}
	FVoxelBox Result = InvertedInfinite;
	ForEachDifferenceSlab(*this, Other, [&](const FVoxelBox& Slab)
	{
		Result = Result.Union(Slab);
	});
	// When Other covers this box no slab was emitted and Result is still the inverted start value,
	// which must not reach the caller.
	if (!Result.IsFinite() || !Result.IsValid())
	{
		return FVoxelBox();
	}
	return Result;
}

template <typename FTransformPoint>
static FVoxelBox TransformCorners(const FVoxelBox& Box, FTransformPoint&& TransformPoint)
{
	FVector Min(MAX_dbl);
	FVector Max(-MAX_dbl);
	for (int32 Corner = 0; Corner < 8; Corner++)
	{
		// The bits of Corner choose Max or Min per axis: 5 is binary 101 and takes Max.X, Min.Y,
		// Max.Z. A rotation can make any corner the extreme one, so all eight are visited.
		const FVector Point(
			Corner & 1 ? Box.Max.X : Box.Min.X,
			Corner & 2 ? Box.Max.Y : Box.Min.Y,
			Corner & 4 ? Box.Max.Z : Box.Min.Z);
		const FVector Transformed = TransformPoint(Point);
		Min = Min.ComponentMin(Transformed);
		Max = Max.ComponentMax(Transformed);
	}
	return FVoxelBox(Min, Max);
}

FVoxelBox FVoxelBox::TransformBy(const FMatrix& Transform) const
{
	// Transforming the huge bounds could make them look finite: a scale of 1e-15 turns 1e30 into
	// 1e15, below the threshold of IsInfinite.
	if (IsInfinite())
	{
		return Infinite;
	}
	return TransformCorners(*this, [&](const FVector& Point)
	{
		return FVector(Transform.TransformPosition(Point));
	});
}

FVoxelBox FVoxelBox::TransformBy(const FTransform& Transform) const
{
	if (IsInfinite())
	{
		return Infinite;
	}
	return TransformCorners(*this, [&](const FVector& Point)
	{
		return Transform.TransformPosition(Point);
	});
}

FVoxelBox FVoxelBox::InverseTransformBy(const FTransform& Transform) const
{
	if (IsInfinite())
	{
		return Infinite;
	}
	// The threshold is the single-precision 1e-8, as the engine's safe reciprocal uses it.
	const double Tolerance = double(1e-8f);
	const FVector Scale = Transform.GetScale3D();
	// An axis with almost no scale cannot be inverted; its factor of 0 flattens the result to 0
	// there instead of dividing by zero.
	const FVector InverseScale(
		FMath::Abs(Scale.X) <= Tolerance ? 0. : 1. / Scale.X,
		FMath::Abs(Scale.Y) <= Tolerance ? 0. : 1. / Scale.Y,
		FMath::Abs(Scale.Z) <= Tolerance ? 0. : 1. / Scale.Z);
	const FQuat Rotation = Transform.GetRotation();
	const FVector Translation = Transform.GetTranslation();
	return TransformCorners(*this, [&](const FVector& Point)
	{
		// Undoes the transform in reverse order: translation, then rotation, then scale.
		return Rotation.UnrotateVector(Point - Translation) * InverseScale;
	});
}

uint32 GetTypeHash(const FVoxelBox& Box)
{
	// The hash reads raw bytes, so the type must be exactly six doubles with no padding.
	static_assert(sizeof(FVoxelBox) == 48);
	return uint32(FVoxelUtilities::MurmurHashBytes(&Box, sizeof(FVoxelBox), 0));
}
