#pragma once

#include "CoreMinimal.h"
#include "BlendValueBucket.generated.h"

// The world boxes that carry one blend ID, so that a new box can be tested against them.
//
// 	FBlendValueBucket Bucket;
// 	if (!Processor->BucketOverlaps(ID, Box)) { ... add it to the list of its cell ... }
//
// Boxes that lie strictly inside one 20000 x 20000 cell of the XY grid are kept with that cell (in
// the processor's table of cells, keyed by ID and cell) and only compared with queries whose XY
// extent touches it; a box across the borders of up to four cells is kept with each of them; the
// others are loose and compared with every query. Each list of boxes lives in the processor's
// FMeshBlendBoxArena; cells and buckets hold its id. Game thread.
USTRUCT()
struct FGridCell
{
	GENERATED_BODY()

	// The cell's list in the box arena.
	int32 BoxList = INDEX_NONE;
};

USTRUCT()
struct FBlendValueBucket
{
	GENERATED_BODY()

	static constexpr double CellSize = 20000.0;
	// Boxes further out than this many cells from the origin are kept loose.
	static constexpr int32 MaxGridCell = 1000000;

	// The list of the loose boxes in the box arena.
	int32 LooseList = INDEX_NONE;
	// The bucket's cells live in its processor's table of the cells of every ID
	// (FMeshBlendCellTable), so that finding one costs a single probe; this counts them.
	int32 NumGridCells = 0;

	// The cell a box is kept with, or false when it crosses the borders of the cell its centre is in
	// (or lies too far out for the grid).
	static bool GetCellOfBox(const FBox& Box, FIntPoint& OutCell);
	// The XY square of a cell, as [Min, Max] on each axis.
	static void GetCellBounds(const FIntPoint& Cell, FVector2D& OutMin, FVector2D& OutMax);
};
