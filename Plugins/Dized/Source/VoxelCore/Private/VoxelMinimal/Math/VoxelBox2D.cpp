/*
 * Gives 2D boxes the same operations as the 3D ones: bounds of coordinate arrays, bounds of a
 * difference, and transformation by corners. Empty arrays give a default-constructed box. The
 * difference unites its slabs directly as it finds them, starting from the inverted constant, and
 * needs no list of pieces.
 */
#include "VoxelMinimal/Math/VoxelBox2D.h"

#include "VoxelMinimal/Math/VoxelIntBox2D.h"
#include "VoxelMinimal/Utilities/VoxelArrayUtilities.h"
#include "VoxelMinimal/Utilities/VoxelHashUtilities.h"

const FVoxelBox2D FVoxelBox2D::Infinite = FVoxelBox2D(FVector2D(-1e30), FVector2D(1e30));
const FVoxelBox2D FVoxelBox2D::InvertedInfinite = FVoxelBox2D(FVector2D(1e30), FVector2D(-1e30));

FVoxelBox2D::FVoxelBox2D(const FVoxelIntBox2D& Box)
	: Min(double(Box.Min.X), double(Box.Min.Y))
	, Max(double(Box.Max.X), double(Box.Max.Y))
{
}

template <typename T>
static FVoxelBox2D FromPositionArrays(const TConstArrayView<T> X, const TConstArrayView<T> Y)
{
	if (X.Num() == 0)
	{
		return FVoxelBox2D();
	}
	const TPair<T, T> MinMaxX = FVoxelUtilities::GetMinMax(X);
	const TPair<T, T> MinMaxY = FVoxelUtilities::GetMinMax(Y);
	return FVoxelBox2D(FVector2D(MinMaxX.Key, MinMaxY.Key), FVector2D(MinMaxX.Value, MinMaxY.Value));
}

FVoxelBox2D FVoxelBox2D::FromPositions(const TConstArrayView<float> X, const TConstArrayView<float> Y)
{
	return FromPositionArrays(X, Y);
}

FVoxelBox2D FVoxelBox2D::FromPositions(const TConstArrayView<double> X, const TConstArrayView<double> Y)
{
	return FromPositionArrays(X, Y);
}

bool FVoxelBox2D::IsInfinite() const
{
	return Min.X <= Infinite.Min.X + 1000 && Max.X >= Infinite.Max.X - 1000
		&& Min.Y <= Infinite.Min.Y + 1000 && Max.Y >= Infinite.Max.Y - 1000;
}

FVoxelBox2D FVoxelBox2D::DifferenceBounds(const FVoxelBox2D& Other) const
{
	const FVoxelBox2D& A = *this;
	const FVoxelBox2D& B = Other;
	if (!A.Intersects(B))
	{
		return A;
	}

	FVoxelBox2D Result = InvertedInfinite;
	// The X slabs span the full height of A, the Y slabs only the X range both boxes share. For A
	// from (0, 0) to (10, 10) and B from (-1, -1) to (3, 11), only the high X slab exists, and the
	// result is (3, 0) to (10, 10).
	if (A.Min.X < B.Min.X)
	{
		Result = Result.Union(FVoxelBox2D(A.Min, FVector2D(B.Min.X, A.Max.Y)));
	}
	if (B.Max.X < A.Max.X)
	{
		Result = Result.Union(FVoxelBox2D(FVector2D(B.Max.X, A.Min.Y), A.Max));
	}
	const double XLo = FMath::Max(A.Min.X, B.Min.X);
	const double XHi = FMath::Min(A.Max.X, B.Max.X);
	if (A.Min.Y < B.Min.Y)
	{
		Result = Result.Union(FVoxelBox2D(FVector2D(XLo, A.Min.Y), FVector2D(XHi, B.Min.Y)));
	}
	if (B.Max.Y < A.Max.Y)
	{
		Result = Result.Union(FVoxelBox2D(FVector2D(XLo, B.Max.Y), FVector2D(XHi, A.Max.Y)));
	}

	const bool bFinite = FMath::IsFinite(Result.Min.X) && FMath::IsFinite(Result.Min.Y)
		&& FMath::IsFinite(Result.Max.X) && FMath::IsFinite(Result.Max.Y);
	// If B covers A, no slab was added and Result is still inverted; a default box is returned
	// instead.
	if (!bFinite || !Result.IsValid())
	{
		return FVoxelBox2D();
	}
	return Result;
}

FVoxelBox2D FVoxelBox2D::TransformBy(const FTransform2d& Transform) const
{
	if (IsInfinite())
	{
		return Infinite;
	}
	FVector2D ResultMin(MAX_dbl);
	FVector2D ResultMax(-MAX_dbl);
	for (int32 Corner = 0; Corner < 4; Corner++)
	{
		// Bit 0 of Corner picks the X bound and bit 1 the Y bound, so 2 means Min.X, Max.Y. The
		// result encloses the turned box and can be larger than it.
		const FVector2D Point(Corner & 1 ? Max.X : Min.X, Corner & 2 ? Max.Y : Min.Y);
		const FVector2D Transformed = Transform.TransformPoint(Point);
		ResultMin = FVector2D::Min(ResultMin, Transformed);
		ResultMax = FVector2D::Max(ResultMax, Transformed);
	}
	return FVoxelBox2D(ResultMin, ResultMax);
}

uint32 GetTypeHash(const FVoxelBox2D& Box)
{
	// Four doubles without padding, as the hash covers raw bytes.
	static_assert(sizeof(FVoxelBox2D) == 32);
	return uint32(FVoxelUtilities::MurmurHashBytes(&Box, sizeof(FVoxelBox2D), 0));
}
