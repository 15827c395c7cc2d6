#include "Blending/BlendValueBucket.h"

#include <cmath>

FMeshBlendBoxList::FMeshBlendBoxList(const FMeshBlendBoxList& Other)
{
	*this = Other;
}

FMeshBlendBoxList& FMeshBlendBoxList::operator=(const FMeshBlendBoxList& Other)
{
	if (this != &Other)
	{
		Chunks.Reset();
		for (const TUniquePtr<FChunk>& Chunk : Other.Chunks)
		{
			Chunks.Add(MakeUnique<FChunk>(*Chunk));
		}
		FreeSlots = Other.FreeSlots;
		NumSlots = Other.NumSlots;
		ListId = Other.ListId;
	}
	return *this;
}

int32 FMeshBlendBoxList::Add(const FBox& Box)
{
	check(Box.IsValid);
	int32 Slot;
	if (!FreeSlots.IsEmpty())
	{
		Slot = FreeSlots.Pop();
	}
	else
	{
		if (NumSlots == Chunks.Num() * BoxesPerChunk)
		{
			Chunks.Add(MakeUnique<FChunk>());
		}
		Slot = NumSlots++;
	}
	GetSlot(Slot) = Box;
	return Slot;
}

void FMeshBlendBoxList::Remove(const int32 Slot)
{
	if (Slot < 0 || Slot >= NumSlots)
	{
		return;
	}
	FBox& Box = GetSlot(Slot);
	if (!Box.IsValid)
	{
		return;
	}
	Box.IsValid = 0;
	FreeSlots.Add(Slot);
}

bool FMeshBlendBoxList::Overlaps(const FBox& Query) const
{
	int32 Remaining = NumSlots;
	for (const TUniquePtr<FChunk>& Chunk : Chunks)
	{
		const int32 Count = FMath::Min(Remaining, BoxesPerChunk);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			const FBox& Box = Chunk->Boxes[Index];
			// An emptied slot holds its old corners but no box.
			if (Box.IsValid && Box.Intersect(Query))
			{
				return true;
			}
		}
		Remaining -= Count;
	}
	return false;
}

SIZE_T FMeshBlendBoxList::GetAllocatedSize() const
{
	return Chunks.GetAllocatedSize() + Chunks.Num() * sizeof(FChunk) + FreeSlots.GetAllocatedSize();
}

bool FBlendValueBucket::GetCellOfBox(const FBox& Box, FIntPoint& OutCell)
{
	// The scale is the single-precision 0.00005 widened, and the floor the fast float floor, as
	// the cells have always been keyed.
	const double Scale = double(0.00005f);
	const FVector Center = (Box.Min + Box.Max) / 2.0;
	const float CellX = std::floor(float(Center.X * Scale));
	const float CellY = std::floor(float(Center.Y * Scale));
	// Beyond a million cells (2e10 units) the box is loose rather than an integer overflow.
	constexpr float MaxCell = 1.0e6f;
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
