#pragma once

#include "CoreMinimal.h"
#include "Templates/UniquePtr.h"
#include "BlendValueBucket.generated.h"

/**
 * The world boxes that carry one blend ID, so that a new box can be tested against them.
 *
 *	FBlendValueBucket Bucket;
 *	if (!Bucket.Overlaps(Box)) { Bucket.AddBox(Box, ListIds); }
 *
 * Boxes that lie strictly inside one 20000 x 20000 cell of the XY grid are kept with that cell and
 * only compared with queries whose XY extent touches it; the others are loose and compared with
 * every query. A stored box never moves; removing one leaves an empty (invalid) slot that the
 * next box added to the same list takes. Game thread.
 */
class FMeshBlendBoxList
{
public:
	static constexpr int32 BoxesPerChunk = 20;

	FMeshBlendBoxList() = default;
	explicit FMeshBlendBoxList(int32 InListId)
		: ListId(InListId)
	{
	}
	FMeshBlendBoxList(const FMeshBlendBoxList& Other);
	FMeshBlendBoxList& operator=(const FMeshBlendBoxList& Other);
	FMeshBlendBoxList(FMeshBlendBoxList&&) = default;
	FMeshBlendBoxList& operator=(FMeshBlendBoxList&&) = default;

	// Returns the slot the box went into.
	int32 Add(const FBox& Box);
	// Empties the slot; nothing for a slot that is empty or out of range.
	void Remove(int32 Slot);
	// Whether a stored box overlaps Query (touching counts).
	bool Overlaps(const FBox& Query) const;

	int32 GetListId() const { return ListId; }
	// Stored boxes, without the empty slots.
	int32 NumBoxes() const { return NumSlots - FreeSlots.Num(); }
	// Bytes held beside the list object itself.
	SIZE_T GetAllocatedSize() const;

private:
	struct FChunk
	{
		FBox Boxes[BoxesPerChunk];
	};

	FBox& GetSlot(int32 Slot) { return Chunks[Slot / BoxesPerChunk]->Boxes[Slot % BoxesPerChunk]; }

	TArray<TUniquePtr<FChunk>> Chunks;
	TArray<int32> FreeSlots;
	int32 NumSlots = 0;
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

	FMeshBlendBoxList LooseBoxes;

	UPROPERTY()
	TMap<FIntPoint, FGridCell> GridCells;

	// The cell a box is kept with, or false when it crosses the borders of the cell its centre is in
	// (or lies too far out for the grid).
	static bool GetCellOfBox(const FBox& Box, FIntPoint& OutCell);
	// The XY square of a cell, as [Min, Max] on each axis.
	static void GetCellBounds(const FIntPoint& Cell, FVector2D& OutMin, FVector2D& OutMax);
};
