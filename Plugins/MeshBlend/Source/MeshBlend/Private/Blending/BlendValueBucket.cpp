#include "Blending/BlendValueBucket.h"

#include <cmath>

int32 FMeshBlendBoxList::Add(const FBox& Box)
{
	check(Box.IsValid);
	if (FirstFree != INDEX_NONE)
	{
		const int32 Slot = FirstFree;
		FirstFree = int32(Boxes[Slot].Min.X);
		Boxes[Slot] = Box;
		return Slot;
	}
	if (Boxes.Num() == Boxes.Max())
	{
		// A small growth step keeps the slack of the many short lists low.
		Boxes.Reserve(Boxes.Num() + FMath::Max(1, Boxes.Num() / 8));
	}
	return Boxes.Add(Box);
}

void FMeshBlendBoxList::Remove(const int32 Slot)
{
	if (!Boxes.IsValidIndex(Slot) || !Boxes[Slot].IsValid)
	{
		return;
	}
	FBox& Box = Boxes[Slot];
	Box.IsValid = 0;
	Box.Min.X = double(FirstFree);
	FirstFree = Slot;
}

bool FMeshBlendBoxList::Overlaps(const FBox& Query) const
{
	// Tested without branches (most boxes miss on an unpredictable side), a block at a time, and
	// left at the first block that holds an overlap.
	constexpr int32 BlockSize = 16;
	const FBox* Data = Boxes.GetData();
	const int32 Num = Boxes.Num();
	for (int32 Start = 0; Start < Num; Start += BlockSize)
	{
		const int32 End = FMath::Min(Num, Start + BlockSize);
		bool bAny = false;
		for (int32 Index = Start; Index < End; ++Index)
		{
			const FBox& Box = Data[Index];
			// An empty slot is not a box; touching counts as overlapping.
			bAny |= bool(Box.IsValid) & (Box.Min.X <= Query.Max.X) & (Query.Min.X <= Box.Max.X) & (Box.Min.Y <= Query.Max.Y) & (Query.Min.Y <= Box.Max.Y)
				& (Box.Min.Z <= Query.Max.Z) & (Query.Min.Z <= Box.Max.Z);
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
	const float CellX = std::floor(float(Center.X * Scale));
	const float CellY = std::floor(float(Center.Y * Scale));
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
