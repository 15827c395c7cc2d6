#pragma once

#include "CoreMinimal.h"
#include "Blending/BlendValueBucket.h"

// The grid cells of every blend ID's bucket in one open-addressed table keyed by (ID, cell).
//
// 	FMeshBlendCellTable Cells;
// 	Cells.Prefetch(Cells.HashOf(ID, Cell));
// 	if (const FGridCell* Found = Cells.Find(ID, Cell)) { ... Arena.Overlaps(Found->BoxList, Box) ... }
//
// A lookup reads one line of packed keys and the cell at the same index, two lines that can be
// fetched together, where a map per bucket read the map of IDs, the bucket's hash heads and its
// elements one after the other. Keys are packed into 64 bits, so only cells within FBlendValueBucket::MaxGridCell of
// the origin can be held (GetCellOfBox keeps the others loose). Cells are never removed, only
// emptied with the whole table; adding may move every cell (hold none across an add). Game
// thread.
class FMeshBlendCellTable
{
public:
	// The slot a key's probe starts at, for Prefetch.
	uint64 HashOf(uint8 ID, const FIntPoint& Cell) const;
	// Asks for the lines a lookup of the key will read.
	void Prefetch(uint64 Hash) const;

	FGridCell* Find(uint8 ID, const FIntPoint& Cell);
	const FGridCell* Find(uint8 ID, const FIntPoint& Cell) const { return const_cast<FMeshBlendCellTable*>(this)->Find(ID, Cell); }
	// The cell of the key, added empty with bOutAdded set when there was none.
	FGridCell& FindOrAdd(uint8 ID, const FIntPoint& Cell, bool& bOutAdded);

	// Calls Visit(Cell, GridCell) for the cells of the ID, in no particular order, until one
	// returns true; whether one did.
	template<typename VisitType>
	bool AnyCellOf(uint8 ID, VisitType&& Visit) const
	{
		for (int32 Index = 0; Index < Keys.Num(); ++Index)
		{
			if (Keys[Index] != EmptyKey && uint8((Keys[Index] >> IDShift) - 1) == ID && Visit(UnpackCell(Keys[Index]), Values[Index]))
			{
				return true;
			}
		}
		return false;
	}

	void Empty();
	int32 Num() const { return NumUsed; }
	// Bytes of the table (the cells' boxes are in the box arena).
	SIZE_T GetAllocatedSize() const;

private:
	static constexpr uint64 EmptyKey = 0;
	static constexpr int32 CellBits = 21;
	static constexpr int32 IDShift = 2 * CellBits;
	static uint64 PackKey(uint8 ID, const FIntPoint& Cell);
	static FIntPoint UnpackCell(uint64 Key);
	uint64 HashKey(uint64 Key) const;
	void Grow();

	// Keys and cells side by side at the same index, so that a probe walks eight keys a line.
	TArray<uint64> Keys;
	TArray<FGridCell> Values;
	int32 NumUsed = 0;
	int32 HashShift = 64;
};
