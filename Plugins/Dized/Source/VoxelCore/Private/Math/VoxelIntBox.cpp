/*
 * Builds integer boxes from points, counts their cells and subtracts one box from another. Max is
 * exclusive throughout: FromPositions adds one to the highest point, Count multiplies plain Max
 * minus Min spans, and Difference lets its pieces share faces without sharing cells.
 */
#include "Math/VoxelIntBox.h"

// Stopping 1024 short of the int32 limits lets an edge be offset by up to that much without
// overflow.
const FVoxelIntBox FVoxelIntBox::Infinite = FVoxelIntBox(FIntVector(MIN_int32 + 1024), FIntVector(MAX_int32 - 1024));
const FVoxelIntBox FVoxelIntBox::InvertedInfinite = FVoxelIntBox(FIntVector(MAX_int32 - 1024), FIntVector(MIN_int32 + 1024));

FVoxelIntBox FVoxelIntBox::FromPositions(const TConstArrayView<FIntVector> Positions)
{
	if (Positions.Num() == 0)
	{
		return FVoxelIntBox();
	}
	FIntVector Min = Positions[0];
	FIntVector Max = Positions[0];
	for (const FIntVector& Position : Positions)
	{
		Min = Min.ComponentMin(Position);
		Max = Max.ComponentMax(Position);
	}
	return FVoxelIntBox(Min, Max + FIntVector(1));
}

uint64 FVoxelIntBox::Count() const
{
	if (!IsValid())
	{
		return 0;
	}
	// Each side is widened to int64 before subtracting, since a span such as -2000000000 to
	// 2000000000 does not fit in int32.
	return uint64(int64(Max.X) - Min.X) * uint64(int64(Max.Y) - Min.Y) * uint64(int64(Max.Z) - Min.Z);
}

void FVoxelIntBox::Difference(const FVoxelIntBox& Other, TArray<FVoxelIntBox>& OutBoxes) const
{
	const FVoxelIntBox& A = *this;
	const FVoxelIntBox& B = Other;
	if (!A.Intersects(B))
	{
		OutBoxes.Add(A);
		return;
	}

	if (A.Min.Z < B.Min.Z)
	{
		OutBoxes.Add(FVoxelIntBox(A.Min, FIntVector(A.Max.X, A.Max.Y, B.Min.Z)));
	}
	if (A.Max.Z > B.Max.Z)
	{
		OutBoxes.Add(FVoxelIntBox(FIntVector(A.Min.X, A.Min.Y, B.Max.Z), A.Max));
	}

	// The Z slabs took A's full XY extent, so the X slabs keep to the shared Z range and the Y
	// slabs to the shared X and Z ranges; otherwise pieces would overlap. With A 0..10 and B 3..5
	// on each axis, the pieces hold 300 + 500 + 60 + 100 + 12 + 20 = 992 cells, which is 1000 less
	// B's 8.
	const int32 ZLo = FMath::Max(A.Min.Z, B.Min.Z);
	const int32 ZHi = FMath::Min(A.Max.Z, B.Max.Z);
	if (A.Min.X < B.Min.X)
	{
		OutBoxes.Add(FVoxelIntBox(FIntVector(A.Min.X, A.Min.Y, ZLo), FIntVector(B.Min.X, A.Max.Y, ZHi)));
	}
	if (B.Max.X < A.Max.X)
	{
		OutBoxes.Add(FVoxelIntBox(FIntVector(B.Max.X, A.Min.Y, ZLo), FIntVector(A.Max.X, A.Max.Y, ZHi)));
	}

	const int32 XLo = FMath::Max(A.Min.X, B.Min.X);
	const int32 XHi = FMath::Min(A.Max.X, B.Max.X);
	if (A.Min.Y < B.Min.Y)
	{
		OutBoxes.Add(FVoxelIntBox(FIntVector(XLo, A.Min.Y, ZLo), FIntVector(XHi, B.Min.Y, ZHi)));
	}
	if (B.Max.Y < A.Max.Y)
	{
		OutBoxes.Add(FVoxelIntBox(FIntVector(XLo, B.Max.Y, ZLo), FIntVector(XHi, A.Max.Y, ZHi)));
	}
}
