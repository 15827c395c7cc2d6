/*
 * Fills a cell table keyed by ID and grid cell, while a box arena holds the boxes. Each of the
 * first ten cells reaches its own arena list through BoxList. After many more keys have gone in,
 * lookups, repeated adds and walks over one ID are checked against what was stored.
 */
#include "Blending/MeshBlendCellTable.h"

#include "Blending/MeshBlendBoxArena.h"

#include <gtest/gtest.h>

namespace
{
	FBox MakeBox(const double MinX)
	{
		// Boxes made 100 apart (0 to 10, 100 to 110) never touch, so a hit belongs to one cell.
		return FBox(FVector(MinX, 0.0, 0.0), FVector(MinX + 10.0, 10.0, 10.0));
	}
}

// Keys that differ only by ID, by sign or at the far edges of the grid stay apart, and every cell
// keeps its boxes through the table's growth.
TEST(MeshBlendCellTable, KeysStayApartAndCellsKeepTheirBoxesThroughGrowth)
{
	const int32 Far = FBlendValueBucket::MaxGridCell;
	const TArray<TPair<uint8, FIntPoint>> Keys = {
		{0, FIntPoint(0, 0)}, {255, FIntPoint(0, 0)}, {7, FIntPoint(1, 0)}, {7, FIntPoint(0, 1)}, {7, FIntPoint(-1, 0)},
		{7, FIntPoint(0, -1)}, {7, FIntPoint(Far, Far)}, {7, FIntPoint(-Far, -Far)}, {7, FIntPoint(Far, -Far)}, {255, FIntPoint(-Far, Far)}};
	FMeshBlendCellTable Table;
	FMeshBlendBoxArena Arena;
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		bool bAdded = false;
		FGridCell& Cell = Table.FindOrAdd(Keys[Index].Key, Keys[Index].Value, bAdded);
		Cell.BoxList = Arena.AddList();
		Arena.Add(Cell.BoxList, MakeBox(100.0 * Index));
		EXPECT_TRUE(bAdded) << Index;
	}
	// Enough cells to grow the table several times.
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		bool bAdded = false;
		// Every Index gives a new cell, starting at (2, -2), clear of the small keys above.
		Table.FindOrAdd(uint8(Index % 50), FIntPoint(Index + 2, -Index - 2), bAdded);
		EXPECT_TRUE(bAdded) << Index;
	}
	EXPECT_EQ(Table.Num(), Keys.Num() + 1000);
	for (int32 Index = 0; Index < Keys.Num(); ++Index)
	{
		const FGridCell* Cell = Table.Find(Keys[Index].Key, Keys[Index].Value);
		ASSERT_NE(Cell, nullptr) << Index;
		for (int32 Other = 0; Other < Keys.Num(); ++Other)
		{
			EXPECT_EQ(Arena.Overlaps(Cell->BoxList, MakeBox(100.0 * Other)), Other == Index) << Index << " " << Other;
		}
		// Starts true, so the call itself has to write false for a key already held.
		bool bAdded = true;
		EXPECT_EQ(&Table.FindOrAdd(Keys[Index].Key, Keys[Index].Value, bAdded), Cell);
		EXPECT_FALSE(bAdded);
	}
	EXPECT_EQ(Table.Find(1, FIntPoint(0, 0)), nullptr);
	EXPECT_EQ(Table.Find(7, FIntPoint(Far + 1, 0)), nullptr) << "beyond the grid nothing is held";
	EXPECT_EQ(Table.Find(7, FIntPoint(0, -Far - 1)), nullptr);

	int32 NumOfSeven = 0;
	EXPECT_FALSE(Table.AnyCellOf(7, [&](const FIntPoint&, const FGridCell&) { ++NumOfSeven; return false; }));
	// Seven listed keys have ID 7, and Index % 50 is 7 for 7, 57 and so on to 957, 20 more.
	// Returning false keeps the walk going through them all.
	EXPECT_EQ(NumOfSeven, 7 + 20);
	EXPECT_TRUE(Table.AnyCellOf(255, [&](const FIntPoint& Cell, const FGridCell&) { return Cell == FIntPoint(-Far, Far); }));

	Table.Empty();
	EXPECT_EQ(Table.Num(), 0);
	EXPECT_EQ(Table.Find(0, FIntPoint(0, 0)), nullptr);
}
