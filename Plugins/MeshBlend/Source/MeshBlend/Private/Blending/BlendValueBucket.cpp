#include "Blending/BlendValueBucket.h"

#include <cmath>
#include <limits>

bool FMeshBlendBoxList::IsEmptySlot(const FStoredBox& Box)
{
	return Box.MinX != Box.MinX && Box.MaxX != Box.MaxX;
}

int32 FMeshBlendBoxList::Add(const FBox& Box)
{
	check(Box.IsValid);
	FStoredBox Stored{Box.Min.X, Box.Min.Y, Box.Min.Z, Box.Max.X, Box.Max.Y, Box.Max.Z};
	const bool bAnyNaN = !(Stored.MinX == Stored.MinX && Stored.MinY == Stored.MinY && Stored.MinZ == Stored.MinZ && Stored.MaxX == Stored.MaxX
		&& Stored.MaxY == Stored.MaxY && Stored.MaxZ == Stored.MaxZ);
	if (bAnyNaN)
	{
		// A NaN corner never passes the overlap test; kept apart from an empty slot.
		Stored.MinX = std::numeric_limits<double>::quiet_NaN();
		Stored.MaxX = 0.0;
	}
	if (FirstFree != INDEX_NONE)
	{
		const int32 Slot = FirstFree;
		FirstFree = int32(Boxes[Slot].MinY);
		Boxes[Slot] = Stored;
		return Slot;
	}
	if (Boxes.Num() == Boxes.Max())
	{
		// A small growth step keeps the slack of the many short lists low; two boxes at a time
		// halve how often the shortest ones move.
		Boxes.Reserve(Boxes.Num() + FMath::Max(2, Boxes.Num() / 8));
	}
	return Boxes.Add(Stored);
}

void FMeshBlendBoxList::Remove(const int32 Slot)
{
	if (!Boxes.IsValidIndex(Slot) || IsEmptySlot(Boxes[Slot]))
	{
		return;
	}
	FStoredBox& Box = Boxes[Slot];
	Box.MinX = std::numeric_limits<double>::quiet_NaN();
	Box.MaxX = std::numeric_limits<double>::quiet_NaN();
	Box.MinY = double(FirstFree);
	FirstFree = Slot;
}

bool FMeshBlendBoxList::Overlaps(const FBox& Query) const
{
	// Tested without branches (most boxes miss on an unpredictable side), a block at a time, and
	// left at the first block that holds an overlap. An empty slot's NaN fails the test.
	constexpr int32 BlockSize = 16;
	const FStoredBox* Data = Boxes.GetData();
	const int32 Num = Boxes.Num();
	for (int32 Start = 0; Start < Num; Start += BlockSize)
	{
		const int32 End = FMath::Min(Num, Start + BlockSize);
		bool bAny = false;
		for (int32 Index = Start; Index < End; ++Index)
		{
			const FStoredBox& Box = Data[Index];
			// Touching counts as overlapping.
			bAny |= (Box.MinX <= Query.Max.X) & (Query.Min.X <= Box.MaxX) & (Box.MinY <= Query.Max.Y) & (Query.Min.Y <= Box.MaxY) & (Box.MinZ <= Query.Max.Z)
				& (Query.Min.Z <= Box.MaxZ);
		}
		if (bAny)
		{
			return true;
		}
	}
	return false;
}

bool FBlendValueBucket::GetCellOfBox(const FBox& Box, FIntPoint& OutCell)
{
	// The scale is the single-precision 0.00005 widened, and the floor the fast float floor, as
	// the cells have always been keyed.
	const double Scale = double(0.00005f);
	const FVector Center = (Box.Min + Box.Max) / 2.0;
	// std::floor by truncation, which costs less without SSE4; from 2^30 on (and for NaN) the
	// value is its own floor.
	const auto Floor = [](const float Value)
	{
		if (!(FMath::Abs(Value) < 1073741824.f))
		{
			return Value;
		}
		const int32 Truncated = int32(Value);
		return float(Truncated - int32(float(Truncated) > Value));
	};
	const float CellX = Floor(float(Center.X * Scale));
	const float CellY = Floor(float(Center.Y * Scale));
	// Beyond the grid's reach (2e10 units) the box is loose rather than an integer overflow.
	constexpr float MaxCell = float(MaxGridCell);
	if (!(FMath::Abs(CellX) <= MaxCell && FMath::Abs(CellY) <= MaxCell))
	{
		OutCell = FIntPoint(0, 0);
		return false;
	}
	OutCell = FIntPoint(int32(CellX), int32(CellY));
	FVector2D CellMin;
	FVector2D CellMax;
	GetCellBounds(OutCell, CellMin, CellMax);
	return Box.Min.X > CellMin.X && Box.Max.X < CellMax.X && Box.Min.Y > CellMin.Y && Box.Max.Y < CellMax.Y;
}

void FBlendValueBucket::GetCellBounds(const FIntPoint& Cell, FVector2D& OutMin, FVector2D& OutMax)
{
	const double HalfSize = CellSize / 2.0;
	// The centre is computed in single precision, then widened.
	const double CenterX = double(float(Cell.X) * float(CellSize) + float(HalfSize));
	const double CenterY = double(float(Cell.Y) * float(CellSize) + float(HalfSize));
	OutMin = FVector2D(CenterX - HalfSize, CenterY - HalfSize);
	OutMax = FVector2D(CenterX + HalfSize, CenterY + HalfSize);
}
