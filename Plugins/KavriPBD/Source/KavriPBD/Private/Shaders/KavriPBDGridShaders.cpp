#include "Shaders/KavriPBDShaderCommon.h"

// The hash grid's counting sort: count items per cell (ranking each within its cell), scan the
// counts into cell starts in blocks of 1024 and then across blocks, and scatter the items.
namespace
{
	uint32 GetGridItemCount(const FKavriPBDGridParameters& Parameters)
	{
		return Parameters.bCountFromBuffer ? TRDGBufferView<uint32>(Parameters.CountBuffer).Load(0) : Parameters.NumItemsDirect;
	}

	uint32 GetGridElement(const FKavriPBDGridParameters& Parameters, const TRDGBufferView<uint32>& IndexList, const uint32 Item)
	{
		return Parameters.bUseIndexList ? IndexList.Load(Item) : Item;
	}
}

void FKavriPBDGridCountCS::ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
{
	const uint32 NumItems = GetGridItemCount(Parameters);
	const TRDGBufferView<FVector4f> Positions(Parameters.Positions);
	const TRDGBufferView<uint32> IndexList(Parameters.IndexList);
	const TRDGBufferView<uint32> CellCount(Parameters.CellCount);
	const TRDGBufferView<uint32> ItemHash(Parameters.ItemHash);
	const TRDGBufferView<uint32> ItemRank(Parameters.ItemRank);
	KavriPBD::ForEachThread(GroupId, [&](const uint32 Item)
	{
		if (Item >= NumItems)
		{
			return;
		}
		const FVector3f Position = KavriPBD::XYZ(Positions.Load(GetGridElement(Parameters, IndexList, Item)));
		const uint32 Hash = KavriPBD::GetCellHash(KavriPBD::GetCell(Position, Parameters.InvCellSize), Parameters.HashMask);
		ItemHash.Store(Item, Hash);
		ItemRank.Store(Item, CellCount.AtomicAdd(Hash, 1u));
	});
}

void FKavriPBDBlockScanCS::ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
{
	// A GPU group scans its block in group-shared memory between barriers; its threads are
	// therefore one serial loop here, in order.
	const TRDGBufferView<uint32> ScanIn(Parameters.ScanIn);
	const TRDGBufferView<uint32> ScanOut(Parameters.ScanOut);
	const TRDGBufferView<uint32> BlockSums(Parameters.BlockSums);
	const uint32 First = uint32(GroupId.X) * uint32(BlockSize);
	uint32 Sum = 0;
	for (uint32 Element = First; Element < First + uint32(BlockSize) && Element < Parameters.ScanNum; ++Element)
	{
		const uint32 Value = ScanIn.Load(Element);
		ScanOut.Store(Element, Sum);
		Sum += Value;
	}
	BlockSums.Store(uint32(GroupId.X), Sum);
}

void FKavriPBDScanAddOffsetsCS::ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
{
	const TRDGBufferView<uint32> ScanOut(Parameters.ScanOut);
	const TRDGBufferView<uint32> BlockOffsets(Parameters.BlockOffsets);
	KavriPBD::ForEachThread(GroupId, [&](const uint32 Element)
	{
		if (Element < Parameters.ScanNum)
		{
			ScanOut.Store(Element, ScanOut.Load(Element) + BlockOffsets.Load(Element / uint32(FKavriPBDBlockScanCS::BlockSize)));
		}
	});
}

void FKavriPBDGridScatterCS::ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
{
	const uint32 NumItems = GetGridItemCount(Parameters);
	const TRDGBufferView<uint32> IndexList(Parameters.IndexList);
	const TRDGBufferView<uint32> CellStart(Parameters.CellStart);
	const TRDGBufferView<uint32> ItemHash(Parameters.ItemHash);
	const TRDGBufferView<uint32> ItemRank(Parameters.ItemRank);
	const TRDGBufferView<uint32> Sorted(Parameters.Sorted);
	KavriPBD::ForEachThread(GroupId, [&](const uint32 Item)
	{
		if (Item < NumItems)
		{
			Sorted.Store(CellStart.Load(ItemHash.Load(Item)) + ItemRank.Load(Item), GetGridElement(Parameters, IndexList, Item));
		}
	});
}
