/*
 * Bounds 2D points, subtracts boxes and cuts a box into square chunks on a grid anchored at zero.
 * Max is exclusive, as the added one in FromPositions shows. SplitIntoChunks aligns the box
 * outward with FloorDivide and CeilDivide, checks the result against int32, then emits chunks with
 * X in the outer loop.
 */
#include "Math/VoxelIntBox2D.h"

#include "Startup/VoxelCoreGlobals.h"

const FVoxelIntBox2D FVoxelIntBox2D::Infinite = FVoxelIntBox2D(FIntPoint(MIN_int32 + 1024), FIntPoint(MAX_int32 - 1024));
const FVoxelIntBox2D FVoxelIntBox2D::InvertedInfinite = FVoxelIntBox2D(FIntPoint(MAX_int32 - 1024), FIntPoint(MIN_int32 + 1024));

FVoxelIntBox2D FVoxelIntBox2D::FromPositions(const TConstArrayView<FIntPoint> Positions)
{
	if (Positions.Num() == 0)
	{
		return FVoxelIntBox2D();
	}
	FIntPoint Min = Positions[0];
	FIntPoint Max = Positions[0];
	for (const FIntPoint& Position : Positions)
	{
		Min = Min.ComponentMin(Position);
		Max = Max.ComponentMax(Position);
	}
	return FVoxelIntBox2D(Min, Max + FIntPoint(1, 1));
}

void FVoxelIntBox2D::Difference(const FVoxelIntBox2D& Other, TArray<FVoxelIntBox2D>& OutBoxes) const
{
	const FVoxelIntBox2D& A = *this;
	const FVoxelIntBox2D& B = Other;
	if (!A.Intersects(B))
	{
		OutBoxes.Add(A);
		return;
	}

	if (A.Min.X < B.Min.X)
	{
		OutBoxes.Add(FVoxelIntBox2D(A.Min, FIntPoint(B.Min.X, A.Max.Y)));
	}
	if (B.Max.X < A.Max.X)
	{
		OutBoxes.Add(FVoxelIntBox2D(FIntPoint(B.Max.X, A.Min.Y), A.Max));
	}
	// The X strips took A's full height, so the Y strips cover only the shared X range. A 0..10
	// and B 3..5 on both axes leave areas of 30, 50, 6 and 10, which is 100 less 4.
	const int32 XLo = FMath::Max(A.Min.X, B.Min.X);
	const int32 XHi = FMath::Min(A.Max.X, B.Max.X);
	if (A.Min.Y < B.Min.Y)
	{
		OutBoxes.Add(FVoxelIntBox2D(FIntPoint(XLo, A.Min.Y), FIntPoint(XHi, B.Min.Y)));
	}
	if (B.Max.Y < A.Max.Y)
	{
		OutBoxes.Add(FVoxelIntBox2D(FIntPoint(XLo, B.Max.Y), FIntPoint(XHi, A.Max.Y)));
	}
}

// Integer division truncates toward zero, so a quotient whose product lands above Value is lowered
// by one: -5 / 4 gives -1, -4 is above -5, and the result is -2. Divisor must be positive.
static int64 FloorDivide(const int64 Value, const int64 Divisor)
{
	const int64 Quotient = Value / Divisor;
	return Quotient * Divisor > Value ? Quotient - 1 : Quotient;
}

// The mirror case: 5 / 4 gives 1, 4 is below 5, so the result is 2, while -5 / 4 has already been
// rounded up to -1. Divisor must be positive here too.
static int64 CeilDivide(const int64 Value, const int64 Divisor)
{
	const int64 Quotient = Value / Divisor;
	return Quotient * Divisor < Value ? Quotient + 1 : Quotient;
}

// Returns false for a bad chunk size, an aligned box outside int32, or more than MaxCount chunks;
// a MaxCount of -1 lifts the cap. The cap is tested after adding, so a cap of 3 stops with four
// chunks in OutChunks.
bool FVoxelIntBox2D::SplitIntoChunks(const int32 ChunkSize, TArray<FVoxelIntBox2D>& OutChunks, const bool bClampToBox, const int32 MaxCount) const
{
	OutChunks.Reset();

	if (ChunkSize < 1)
	{
		UE_LOG(LogVoxel, Error, TEXT("SplitIntoChunks: invalid chunk size %d"), ChunkSize);
		return false;
	}

	// In 64 bits: aligning a Max near the int32 limit outward can leave the int32 range.
	const int64 S = ChunkSize;
	// With a chunk size of 16, a Min of -5 becomes -16 and a Max of 20 becomes 32, which gives
	// three chunks on that axis.
	const int64 AlignedMinX = FloorDivide(Min.X, S) * S;
	const int64 AlignedMinY = FloorDivide(Min.Y, S) * S;
	const int64 AlignedMaxX = CeilDivide(Max.X, S) * S;
	const int64 AlignedMaxY = CeilDivide(Max.Y, S) * S;
	if (AlignedMinX < MIN_int32 || AlignedMinY < MIN_int32 || AlignedMaxX > MAX_int32 || AlignedMaxY > MAX_int32)
	{
		UE_LOG(LogVoxel, Error, TEXT("SplitIntoChunks: the box aligned to %d leaves the int32 range"), ChunkSize);
		return false;
	}

	const int64 NumX = FMath::Max<int64>(0, (AlignedMaxX - AlignedMinX) / S);
	const int64 NumY = FMath::Max<int64>(0, (AlignedMaxY - AlignedMinY) / S);
	// The estimate can be astronomic for a huge box: never reserve beyond what the cap lets through.
	constexpr int64 MaxReserve = 1 << 20;
	// Both factors are limited to 2^20 before multiplying, so the product stays within 2^40 and
	// cannot overflow int64.
	int64 NumToReserve = FMath::Min(NumX, MaxReserve) * FMath::Min(NumY, MaxReserve);
	if (MaxCount != -1)
	{
		NumToReserve = FMath::Min<int64>(NumToReserve, int64(MaxCount) + 1);
	}
	OutChunks.Reserve(int32(FMath::Min(NumToReserve, MaxReserve)));

	for (int64 X = AlignedMinX; X < AlignedMaxX; X += S)
	{
		for (int64 Y = AlignedMinY; Y < AlignedMaxY; Y += S)
		{
			// X + S and Y + S never pass the aligned Max, which was checked to fit, so these casts
			// lose nothing.
			FVoxelIntBox2D Chunk(FIntPoint(int32(X), int32(Y)), FIntPoint(int32(X + S), int32(Y + S)));
			if (bClampToBox)
			{
				Chunk = Chunk.IntersectWith(*this);
				if (!Chunk.IsValid())
				{
					Chunk = FVoxelIntBox2D();
				}
			}
			OutChunks.Add(Chunk);

			if (MaxCount != -1 && OutChunks.Num() > MaxCount)
			{
				return false;
			}
		}
	}
	return true;
}
