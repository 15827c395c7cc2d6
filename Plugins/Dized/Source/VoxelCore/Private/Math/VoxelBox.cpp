#include "Math/VoxelBox.h"

#include "Math/VoxelIntBox.h"
#include "Utilities/VoxelArrayUtilities.h"
#include "Utilities/VoxelHashUtilities.h"

const FVoxelBox FVoxelBox::Infinite = FVoxelBox(FVector(-1e30), FVector(1e30));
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
	return Min.X <= -Threshold && Min.Y <= -Threshold && Min.Z <= -Threshold
		&& Max.X >= Threshold && Max.Y >= Threshold && Max.Z >= Threshold;
}

// Calls Emit for each slab of A outside B, in the fixed order low Z, high Z, low X, high X,
// low Y, high Y. The caller has checked that A and B intersect.
template <typename FEmit>
static void ForEachDifferenceSlab(const FVoxelBox& A, const FVoxelBox& B, FEmit&& Emit)
{
	if (A.Min.Z < B.Min.Z)
	{
		Emit(FVoxelBox(A.Min, FVector(A.Max.X, A.Max.Y, B.Min.Z)));
	}
	if (A.Max.Z > B.Max.Z)
	{
		Emit(FVoxelBox(FVector(A.Min.X, A.Min.Y, B.Max.Z), A.Max));
	}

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
	if (IsInfinite())
	{
		return Infinite;
	}
	return TransformCorners(*this, [&](const FVector& Point)
	{
		return FVector(Transform.TransformPosition(Point));
	});
}

// Bit for bit the eight corners through Transform.TransformPosition (each corner scaled, rotated by
// q (v + w t + q x t, t = 2 q x v), translated, then the corners' minimum and maximum in corner
// order). A term that depends on only one or two of a corner's coordinates is computed once for
// the corners sharing them: the same operations in the same order, about half of them. Every
// stamp placement goes through here.
FVoxelBox FVoxelBox::TransformBy(const FTransform& Transform) const
{
	if (IsInfinite())
	{
		return Infinite;
	}
	const FQuat Quat = Transform.GetRotation();
	const FVector Scale = Transform.GetScale3D();
	const FVector Translation = Transform.GetTranslation();
	const double QX = Quat.X;
	const double QY = Quat.Y;
	const double QZ = Quat.Z;
	const double QW = Quat.W;

	// Index 0 the minimum, 1 the maximum of each local axis, scaled.
	const double VX[2] = {Scale.X * Min.X, Scale.X * Max.X};
	const double VY[2] = {Scale.Y * Min.Y, Scale.Y * Max.Y};
	const double VZ[2] = {Scale.Z * Min.Z, Scale.Z * Max.Z};

	// t = 2 (q x v): t.x of (y, z), t.y of (x, z), t.z of (x, y).
	double TX[2][2];
	double TY[2][2];
	double TZ[2][2];
	for (int32 A = 0; A < 2; A++)
	{
		for (int32 B = 0; B < 2; B++)
		{
			TX[A][B] = 2. * (QY * VZ[B] - QZ * VY[A]);
			TY[A][B] = 2. * (QZ * VX[A] - QX * VZ[B]);
			TZ[A][B] = 2. * (QX * VY[B] - QY * VX[A]);
		}
	}

	FVector ResultMin(MAX_dbl);
	FVector ResultMax(-MAX_dbl);
	// Called with constants, so that the indexing folds away.
	const auto AddCorner = [&](const int32 X, const int32 Y, const int32 Z)
	{
		const double TXc = TX[Y][Z];
		const double TYc = TY[X][Z];
		const double TZc = TZ[X][Y];
		const FVector Point(
			VX[X] + QW * TXc + (QY * TZc - QZ * TYc) + Translation.X,
			VY[Y] + QW * TYc + (QZ * TXc - QX * TZc) + Translation.Y,
			VZ[Z] + QW * TZc + (QX * TYc - QY * TXc) + Translation.Z);
		ResultMin = ResultMin.ComponentMin(Point);
		ResultMax = ResultMax.ComponentMax(Point);
	};
	// Corner order: bit 0 X, bit 1 Y, bit 2 Z.
	AddCorner(0, 0, 0);
	AddCorner(1, 0, 0);
	AddCorner(0, 1, 0);
	AddCorner(1, 1, 0);
	AddCorner(0, 0, 1);
	AddCorner(1, 0, 1);
	AddCorner(0, 1, 1);
	AddCorner(1, 1, 1);
	return FVoxelBox(ResultMin, ResultMax);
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
	const FVector InverseScale(
		FMath::Abs(Scale.X) <= Tolerance ? 0. : 1. / Scale.X,
		FMath::Abs(Scale.Y) <= Tolerance ? 0. : 1. / Scale.Y,
		FMath::Abs(Scale.Z) <= Tolerance ? 0. : 1. / Scale.Z);
	const FQuat Rotation = Transform.GetRotation();
	const FVector Translation = Transform.GetTranslation();
	return TransformCorners(*this, [&](const FVector& Point)
	{
		return Rotation.UnrotateVector(Point - Translation) * InverseScale;
	});
}

uint32 GetTypeHash(const FVoxelBox& Box)
{
	static_assert(sizeof(FVoxelBox) == 48);
	return uint32(FVoxelUtilities::MurmurHashBytes(&Box, sizeof(FVoxelBox), 0));
}
