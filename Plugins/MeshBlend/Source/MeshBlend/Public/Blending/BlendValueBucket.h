#pragma once

#include "CoreMinimal.h"
#include "BlendValueBucket.generated.h"

/**
 * The world boxes that carry one blend ID, so that a new box can be tested against them.
 *
 *	FBlendValueBucket Bucket;
 *	if (!Processor->BucketOverlaps(ID, Box)) { ... add it to the list of its cell ... }
 *
 * Boxes that lie strictly inside one 20000 x 20000 cell of the XY grid are kept with that cell (in
 * the processor's table of cells, keyed by ID and cell) and only compared with queries whose XY
 * extent touches it; a box across the borders of up to four cells is kept with each of them; the
 * others are loose and compared with every query. A stored box keeps its slot (callers hold slot
 * numbers, never addresses); removing one empties the slot, which the next box added to the same
 * list takes. A list is one array of bare corners (48 bytes a box) that grows by two boxes or an
 * eighth, whichever is more, so it holds little more than its boxes and is scanned front to back.
 * Game thread.
 */
class FMeshBlendBoxList
{
public:
	FMeshBlendBoxList() = default;
	explicit FMeshBlendBoxList(int32 InListId)
		: ListId(InListId)
	{
	}

	// Returns the slot the box went into.
	int32 Add(const FBox& Box);
	// Empties the slot; nothing for a slot that is empty or out of range.
	void Remove(int32 Slot);
	// Whether a stored box overlaps Query (touching counts).
	bool Overlaps(const FBox& Query) const;

	int32 GetListId() const { return ListId; }
	// Bytes held beside the list object itself.
	SIZE_T GetAllocatedSize() const { return Boxes.GetAllocatedSize(); }

private:
	// A box as its two corners. An empty slot has NaN in MinX and MaxX and the next empty slot
	// (INDEX_NONE at the end) in MinY; a NaN in MinX alone is a box that overlaps nothing.
	struct FStoredBox
	{
		double MinX, MinY, MinZ;
		double MaxX, MaxY, MaxZ;
	};
	static bool IsEmptySlot(const FStoredBox& Box);

	TArray<FStoredBox> Boxes;
	int32 FirstFree = INDEX_NONE;
	int32 ListId = INDEX_NONE;
};

USTRUCT()
struct FGridCell
{
	GENERATED_BODY()

	FMeshBlendBoxList Boxes;
};

USTRUCT()
struct FBlendValueBucket
{
	GENERATED_BODY()

	static constexpr double CellSize = 20000.0;
	// Boxes further out than this many cells from the origin are kept loose.
	static constexpr int32 MaxGridCell = 1000000;

	FMeshBlendBoxList LooseBoxes;
	// The bucket's cells live in its processor's table of the cells of every ID
	// (FMeshBlendCellTable), so that finding one costs a single probe; this counts them.
	int32 NumGridCells = 0;

	// The cell a box is kept with, or false when it crosses the borders of the cell its centre is in
	// (or lies too far out for the grid).
	static bool GetCellOfBox(const FBox& Box, FIntPoint& OutCell);
	// The XY square of a cell, as [Min, Max] on each axis.
	static void GetCellBounds(const FIntPoint& Cell, FVector2D& OutMin, FVector2D& OutMax);
};
