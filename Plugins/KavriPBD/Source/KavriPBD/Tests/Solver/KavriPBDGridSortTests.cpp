/*
 * Checks the counting sort that puts items into hashed grid cells, by running AddGridSortPasses
 * alone on generated positions and testing the buffers it leaves in an FKavriPBDGrid. Each item
 * gets a cell hash and a rank within that cell; the counts become cell starts, and start plus rank
 * is the item's place in Sorted. Both ways of dispatch are covered: direct, with the item count
 * passed in, and indirect, with an index list, a count and group arguments read from buffers.
 */
#include "KavriPBDSolverTestUtilities.h"
#include "RenderGraphUtils.h"

#include <random>

namespace
{
	struct FGridCase
	{
		uint32 NumCells;
		bool bAllInOneCell;
		uint32 ShuffleSeed;
	};

	class FKavriPBDGridSortTest : public FKavriPBDSolverTest, public testing::WithParamInterface<FGridCase>
	{
	};

	TArray<FVector4f> MakePositions(const int32 Num, const bool bAllInOneCell)
	{
		std::mt19937 Random(5);
		std::uniform_real_distribution<float> Coordinate(-40.f, 40.f);
		TArray<FVector4f> Positions;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Positions.Add(bAllInOneCell ? FVector4f(3.1f, -2.5f, 0.4f, 0.f) : FVector4f(Coordinate(Random), Coordinate(Random), Coordinate(Random), 0.f));
		}
		return Positions;
	}
}

// Every item lands once in Sorted, inside its own cell's range, at the rank the count gave it,
// and the cell starts are the exclusive prefix sum of the counts.
TEST_P(FKavriPBDGridSortTest, SortsEveryItemOnceIntoContiguousCellRanges)
{
	const FGridCase Case = GetParam();
	GRDGShuffleComputeSeed = Case.ShuffleSeed;
	// More items than the 1024 or 2048 cells of the smaller grids, so some cells must hold several
	// and ranks above 0 occur even with spread positions.
	constexpr int32 NumItems = 3000;
	FKavriPBDGrid Grid;
	Grid.NumCells = Case.NumCells;
	Grid.NumItems = NumItems;
	const TArray<FVector4f> Positions = MakePositions(NumItems, Case.bAllInOneCell);

	FRDGBuilder GraphBuilder(CmdList());
	FRDGBufferRef PositionBuffer = CreateStructuredBuffer(GraphBuilder, TEXT("Positions"), 16, NumItems, Positions.GetData(), NumItems * 16);
	FKavriPBDGpuSolver::AddGridSortPasses(GraphBuilder, Grid, PositionBuffer, nullptr, nullptr, 1.5f, nullptr, NumItems);
	// One scan group covers 1024 cells. A grid of 1024 is finished by a single scan; from 2048 on,
	// the block sums need a scan of their own, and a further pass adds them back to the cells. The
	// configuration's cap of 1048576 cells gives 1024 block sums, which still fit one block.
	const bool bTwoLevels = Case.NumCells >= 2048;
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.GridBlockScan")).Num(), bTwoLevels ? 2 : 1);
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.GridScanAdd")).Num(), bTwoLevels ? 1 : 0);
	GraphBuilder.Execute();
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.GridBlockScan"))[0]->GroupCount.X, int32(FMath::Max(Case.NumCells / 1024, 1u)));
	if (bTwoLevels)
	{
		EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.GridScanAdd"))[0]->GroupCount.X, int32(Case.NumCells / 128));
	}

	const TArray<uint32> CellCount = ReadBuffer<uint32>(Grid.CellCount);
	const TArray<uint32> CellStart = ReadBuffer<uint32>(Grid.CellStart);
	const TArray<uint32> ItemHash = ReadBuffer<uint32>(Grid.ItemHash);
	const TArray<uint32> ItemRank = ReadBuffer<uint32>(Grid.ItemRank);
	const TArray<uint32> Sorted = ReadBuffer<uint32>(Grid.Sorted);
	uint32 Running = 0;
	for (uint32 Cell = 0; Cell < Case.NumCells; ++Cell)
	{
		// Counts of 2, 0, 3 have to give starts of 0, 2, 2: a cell begins where the ones before it
		// end, and an empty cell shares its start with the next.
		ASSERT_EQ(CellStart[Cell], Running) << Cell;
		Running += CellCount[Cell];
	}
	ASSERT_EQ(Running, uint32(NumItems));
	TArray<int32> TimesSorted;
	TimesSorted.Init(0, NumItems);
	for (int32 Position = 0; Position < NumItems; ++Position)
	{
		ASSERT_LT(Sorted[Position], uint32(NumItems));
		++TimesSorted[Sorted[Position]];
	}
	TSet<uint64> CellRanks;
	for (int32 Item = 0; Item < NumItems; ++Item)
	{
		EXPECT_EQ(TimesSorted[Item], 1);
		ASSERT_LT(ItemRank[Item], CellCount[ItemHash[Item]]);
		EXPECT_EQ(Sorted[CellStart[ItemHash[Item]] + ItemRank[Item]], uint32(Item));
		// Cell and rank are packed into one 64-bit key, the cell in the upper half. As many keys
		// as items means that no two items were given the same place.
		CellRanks.Add((uint64(ItemHash[Item]) << 32) | ItemRank[Item]);
	}
	EXPECT_EQ(CellRanks.Num(), NumItems);
	if (Case.bAllInOneCell)
	{
		EXPECT_EQ(CellCount[ItemHash[0]], uint32(NumItems));
	}
}

INSTANTIATE_TEST_SUITE_P(CellCountsAndLayouts, FKavriPBDGridSortTest,
	testing::Values(FGridCase{1024, false, 0}, FGridCase{1024, true, 0}, FGridCase{2048, false, 0}, FGridCase{2048, true, 9},
		FGridCase{131072, false, 0}, FGridCase{131072, true, 0}, FGridCase{131072, false, 3}, FGridCase{1024, false, 11}));

TEST_F(FKavriPBDSolverTest, GridSortReadsItsItemsThroughTheIndexListAndCountOnTheGpu)
{
	FKavriPBDGrid Grid;
	Grid.NumCells = 1024;
	Grid.NumItems = 1024;
	const TArray<FVector4f> Positions = MakePositions(1024, false);
	// Items are the listed elements 7, 14, ...; the count buffer says how many and the args how many groups.
	TArray<uint32> IndexList;
	for (uint32 Item = 0; Item < 130; ++Item)
	{
		// The list runs 0, 7, ..., 903, ascending and inside the 1024 positions. The sort has to
		// store these element numbers and not the list places 0 to 129, which the last comparison
		// tells apart.
		IndexList.Add(Item * 7);
	}
	const uint32 Count[4] = {130, 0, 0, 0};
	// 130 items need two groups of 128, which is 256 threads; the count has to stop the 126 that
	// have no item.
	const uint32 Args[3] = {2, 1, 1};

	FRDGBuilder GraphBuilder(CmdList());
	FRDGBufferRef PositionBuffer = CreateStructuredBuffer(GraphBuilder, TEXT("Positions"), 16, 1024, Positions.GetData(), 1024 * 16);
	FRDGBufferRef ListBuffer = CreateStructuredBuffer(GraphBuilder, TEXT("List"), 4, 130, IndexList.GetData(), 130 * 4);
	FRDGBufferRef CountBuffer = CreateStructuredBuffer(GraphBuilder, TEXT("Count"), 4, 4, Count, 16);
	FRDGBufferRef ArgsBuffer = CreateStructuredBuffer(GraphBuilder, TEXT("Args"), 12, 1, Args, 12);
	FKavriPBDGpuSolver::AddGridSortPasses(GraphBuilder, Grid, PositionBuffer, ListBuffer, CountBuffer, 1.5f, ArgsBuffer, 1024);
	GraphBuilder.Execute();
	EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.GridCount"))[0]->GroupCount.X, 2);

	const TArray<uint32> Sorted = ReadBuffer<uint32>(Grid.Sorted);
	// Only the first 130 entries belong to this sort. Their order depends on cells and ranks, so
	// they are sorted before the comparison.
	TArray<uint32> Seen(Sorted.GetData(), 130);
	Seen.Sort();
	EXPECT_EQ(Seen, IndexList);
}

TEST_F(FKavriPBDSolverTest, DirectGridSortsDispatchOneGroupPer128ItemsAndOneForNone)
{
	// 10000 / 128 is 78.1 and rounds up to 79. No items still dispatch one group, which then must
	// count nothing.
	for (const auto& [NumItems, Groups] : {std::pair<uint32, int32>{10000, 79}, {128, 1}, {129, 2}, {0, 1}})
	{
		FKavriPBDGrid Grid;
		// The buffers need at least one element, but the pass itself is given the real NumItems, 0
		// included.
		Grid.NumItems = FMath::Max(NumItems, 1u);
		const TArray<FVector4f> Positions = MakePositions(int32(Grid.NumItems), false);
		FRDGBuilder GraphBuilder(CmdList());
		FRDGBufferRef PositionBuffer = CreateStructuredBuffer(GraphBuilder, TEXT("Positions"), 16, Grid.NumItems, Positions.GetData(), Grid.NumItems * 16);
		FKavriPBDGpuSolver::AddGridSortPasses(GraphBuilder, Grid, PositionBuffer, nullptr, nullptr, 3.f, nullptr, NumItems);
		GraphBuilder.Execute();
		EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.GridCount"))[0]->GroupCount.X, Groups) << NumItems;
		EXPECT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.GridScatter"))[0]->GroupCount.X, Groups) << NumItems;
		const TArray<uint32> CellCount = ReadBuffer<uint32>(Grid.CellCount);
		uint32 Total = 0;
		for (const uint32 Count : CellCount)
		{
			Total += Count;
		}
		EXPECT_EQ(Total, NumItems);
	}
}

TEST_F(FKavriPBDSolverTest, ACellSizeOfZeroOrLessSortsAsTheSmallestCell)
{
	// The flesh cell size comes from settings; 0 or a negative one would make every cell index infinite.
	for (const float CellSize : {0.f, -3.f, std::numeric_limits<float>::quiet_NaN()})
	{
		FKavriPBDGrid Grid;
		Grid.NumItems = 200;
		const TArray<FVector4f> Positions = MakePositions(200, false);
		FRDGBuilder GraphBuilder(CmdList());
		FRDGBufferRef PositionBuffer = CreateStructuredBuffer(GraphBuilder, TEXT("Positions"), 16, 200, Positions.GetData(), 200 * 16);
		FKavriPBDGpuSolver::AddGridSortPasses(GraphBuilder, Grid, PositionBuffer, nullptr, nullptr, CellSize, nullptr, 200);
		// The smallest cell is 0.1 wide, so its inverse is 10. NaN has to end there as well,
		// although it compares false with any limit.
		EXPECT_FLOAT_EQ(FindPasses(GraphBuilder, TEXT("KavriPBD.GridCount"))[0]->GetParameters<FKavriPBDGridParameters>()->InvCellSize, 10.f);
		GraphBuilder.Execute();
		TArray<uint32> Sorted = ReadBuffer<uint32>(Grid.Sorted);
		Sorted.SetNum(200);
		Sorted.Sort();
		for (uint32 Item = 0; Item < 200; ++Item)
		{
			EXPECT_EQ(Sorted[Item], Item);
		}
	}
}
