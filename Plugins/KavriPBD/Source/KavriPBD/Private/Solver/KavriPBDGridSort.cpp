/*
 * Sorts items into hashed grid cells on the GPU with a counting sort: one pass counts the items
 * per cell, a prefix sum over blocks of cells turns counts into starts, and a scatter pass writes
 * the item indices in cell order. The grid's own buffers carry the data between the passes, so
 * these must be recorded in this order. A small separate pass moves stored positions when the
 * origin shifts.
 */
#include "RenderGraphUtils.h"
#include "Shaders/KavriPBDShaders.h"
#include "Solver/KavriPBDGpuSolver.h"

namespace
{
	// Rounds up so that a partial group still runs, and gives at least one: 65 threads in groups
	// of 64 need 2 groups, 0 threads still give 1.
	FIntVector GroupsFor(const uint32 NumThreads, const uint32 GroupSize)
	{
		return FIntVector(int32(FMath::Max<uint32>(1, (NumThreads + GroupSize - 1) / GroupSize)), 1, 1);
	}

	// The count and scatter passes both get their inputs here, so they agree on cell size, mask
	// and item source. A null index list or count buffer is replaced by Scratch to keep the view
	// valid, and the matching flag tells the shader not to use it.
	FKavriPBDGridParameters* MakeGridParameters(FRDGBuilder& GraphBuilder, const FKavriPBDGrid& Grid, FRDGBufferRef Positions, FRDGBufferRef IndexList,
		FRDGBufferRef CountBuffer, const float CellSize, FRDGBufferRef IndirectArgs, const uint32 NumItemsDirect)
	{
		FKavriPBDGridParameters* Parameters = GraphBuilder.AllocParameters<FKavriPBDGridParameters>();
		Parameters->NumItemsDirect = NumItemsDirect;
		Parameters->bCountFromBuffer = CountBuffer ? 1u : 0u;
		Parameters->bUseIndexList = IndexList ? 1u : 0u;
		Parameters->HashMask = Grid.NumCells - 1;
		Parameters->InvCellSize = 1.f / CellSize;
		Parameters->ScanNum = Grid.NumCells;
		Parameters->Positions = GraphBuilder.CreateSRV(Positions);
		Parameters->IndexList = GraphBuilder.CreateSRV(IndexList ? IndexList : Grid.Scratch.Graph);
		Parameters->CountBuffer = GraphBuilder.CreateSRV(CountBuffer ? CountBuffer : Grid.Scratch.Graph);
		Parameters->CellCount = GraphBuilder.CreateUAV(Grid.CellCount.Graph);
		Parameters->CellStart = GraphBuilder.CreateUAV(Grid.CellStart.Graph);
		Parameters->ItemHash = GraphBuilder.CreateUAV(Grid.ItemHash.Graph);
		Parameters->ItemRank = GraphBuilder.CreateUAV(Grid.ItemRank.Graph);
		Parameters->Sorted = GraphBuilder.CreateUAV(Grid.Sorted.Graph);
		if (IndirectArgs)
		{
			Parameters->IndirectArgs = FRDGBufferAccess(IndirectArgs, ERHIAccess::IndirectArgs);
		}
		return Parameters;
	}

	// With indirect arguments the group count comes from the GPU and NumItemsDirect plays no part
	// in the dispatch.
	template<typename ShaderType>
	void AddItemPass(FRDGBuilder& GraphBuilder, FRDGEventName Name, const FKavriPBDGridParameters* Parameters, FRDGBufferRef IndirectArgs, const uint32 NumItemsDirect)
	{
		const TShaderMapRef<ShaderType> Shader(GetGlobalShaderMap(GMaxRHIFeatureLevel));
		if (IndirectArgs)
		{
			FComputeShaderUtils::AddPass(GraphBuilder, MoveTemp(Name), Shader, Parameters, IndirectArgs, 0);
		}
		else
		{
			FComputeShaderUtils::AddPass(GraphBuilder, MoveTemp(Name), Shader, Parameters, GroupsFor(NumItemsDirect, FKavriPBDShader::ThreadGroupSize));
		}
	}
}

// Leaves the item indices grouped by cell in Sorted, where CellStart and CellCount locate each
// cell's run. Whoever looks up neighbours must use the same cell size and mask, or it will search
// the wrong cells.
void FKavriPBDGpuSolver::AddGridSortPasses(FRDGBuilder& GraphBuilder, FKavriPBDGrid& Grid, FRDGBufferRef Positions, FRDGBufferRef IndexList,
	FRDGBufferRef CountBuffer, const float CellSize, FRDGBufferRef IndirectArgs, const uint32 NumItemsDirect)
{
	// A cell size of 0 or less (or NaN) would make every cell index infinite.
	const float SafeCellSize = CellSize >= 0.1f ? CellSize : 0.1f;
	Grid.EnsureBuffers(GraphBuilder);
	// Counts left from the previous sort would otherwise add to the new ones.
	AddClearUAVPass(GraphBuilder, GraphBuilder.CreateUAV(Grid.CellCount.Graph), 0);
	AddItemPass<FKavriPBDGridCountCS>(GraphBuilder, RDG_EVENT_NAME("KavriPBD.GridCount"),
		MakeGridParameters(GraphBuilder, Grid, Positions, IndexList, CountBuffer, SafeCellSize, IndirectArgs, NumItemsDirect), IndirectArgs, NumItemsDirect);

	// In a counting sort, counts of 2, 0 and 3 lead to starts 0, 2 and 2. Each group here handles
	// one block on its own, so starts are at first relative to their block.
	const TShaderMapRef<FKavriPBDBlockScanCS> BlockScan(GetGlobalShaderMap(GMaxRHIFeatureLevel));
	const uint32 NumBlocks = Grid.GetNumBlocks();
	FKavriPBDGridParameters* CellScan = GraphBuilder.AllocParameters<FKavriPBDGridParameters>();
	CellScan->ScanNum = Grid.NumCells;
	CellScan->ScanIn = GraphBuilder.CreateSRV(Grid.CellCount.Graph);
	CellScan->ScanOut = GraphBuilder.CreateUAV(Grid.CellStart.Graph);
	CellScan->BlockSums = GraphBuilder.CreateUAV(Grid.BlockSums.Graph);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.GridBlockScan"), BlockScan, CellScan, FIntVector(int32(NumBlocks), 1, 1));

	// With one block the cell-level scan is already final.
	if (Grid.NumCells >= 2048)
	{
		// Cell counts are powers of two from 1024 up, so only a grid of 1024 skips this. A single
		// group scans all the block sums, which therefore have to fit in one block; the upper
		// limit on grid cells bounds their number.
		FKavriPBDGridParameters* BlockLevelScan = GraphBuilder.AllocParameters<FKavriPBDGridParameters>();
		BlockLevelScan->ScanNum = NumBlocks;
		BlockLevelScan->ScanIn = GraphBuilder.CreateSRV(Grid.BlockSums.Graph);
		BlockLevelScan->ScanOut = GraphBuilder.CreateUAV(Grid.BlockSumsScanned.Graph);
		// The same shader also outputs a sum here, which this level does not need.
		BlockLevelScan->BlockSums = GraphBuilder.CreateUAV(Grid.Scratch.Graph);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.GridBlockScan"), BlockScan, BlockLevelScan, FIntVector(1, 1, 1));

		// Adds to each cell start the total of all earlier blocks, in place: block sums of 30 and
		// 50 give offsets 0 and 30.
		FKavriPBDGridParameters* AddOffsets = GraphBuilder.AllocParameters<FKavriPBDGridParameters>();
		AddOffsets->ScanNum = Grid.NumCells;
		AddOffsets->ScanOut = GraphBuilder.CreateUAV(Grid.CellStart.Graph);
		AddOffsets->BlockOffsets = GraphBuilder.CreateSRV(Grid.BlockSumsScanned.Graph);
		FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.GridScanAdd"), TShaderMapRef<FKavriPBDScanAddOffsetsCS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)),
			AddOffsets, GroupsFor(Grid.NumCells, FKavriPBDShader::ThreadGroupSize));
	}

	// An item's slot is its cell's start plus its rank within the cell, so this needs the finished
	// scan as well as the hashes and ranks of the count pass.
	AddItemPass<FKavriPBDGridScatterCS>(GraphBuilder, RDG_EVENT_NAME("KavriPBD.GridScatter"),
		MakeGridParameters(GraphBuilder, Grid, Positions, IndexList, CountBuffer, SafeCellSize, IndirectArgs, NumItemsDirect), IndirectArgs, NumItemsDirect);
}

void FKavriPBDGpuSolver::AddShiftPass(FRDGBuilder& GraphBuilder, const FVector3f& Shift, FRDGBufferRef Buffer, const uint32 NumElements, const uint32 Mode)
{
	// Without this check, zero elements, as with no flesh loaded, would still dispatch one group.
	if (!Buffer || NumElements == 0)
	{
		return;
	}
	FKavriPBDShiftParameters* Parameters = GraphBuilder.AllocParameters<FKavriPBDShiftParameters>();
	Parameters->Num = NumElements;
	Parameters->Mode = Mode;
	Parameters->Shift = Shift;
	Parameters->Positions = GraphBuilder.CreateUAV(Buffer);
	FComputeShaderUtils::AddPass(GraphBuilder, RDG_EVENT_NAME("KavriPBD.ShiftOrigin"), TShaderMapRef<FKavriPBDShiftPositionsCS>(GetGlobalShaderMap(GMaxRHIFeatureLevel)),
		Parameters, GroupsFor(NumElements, FKavriPBDShader::ThreadGroupSize));
}
