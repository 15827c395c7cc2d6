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
	const uint32 Num = First < Parameters.ScanNum ? FMath::Min(uint32(BlockSize), Parameters.ScanNum - First) : 0u;
	uint32 Sum = 0;
	const uint32* In = ScanIn.GetElements(First, Num);
	uint32* Out = ScanOut.GetElements(First, Num);
	if (In && Out)
	{
		for (uint32 Element = 0; Element < Num; ++Element)
		{
			const uint32 Value = In[Element];
			Out[Element] = Sum;
			Sum += Value;
		}
	}
	else
	{
		for (uint32 Element = First; Element < First + Num; ++Element)
		{
			const uint32 Value = ScanIn.Load(Element);
			ScanOut.Store(Element, Sum);
			Sum += Value;
		}
	}
	BlockSums.Store(uint32(GroupId.X), Sum);
}

void FKavriPBDScanAddOffsetsCS::ExecuteGroup(const FParameters& Parameters, const FIntVector& GroupId) const
{
	const TRDGBufferView<uint32> ScanOut(Parameters.ScanOut);
	const TRDGBufferView<uint32> BlockOffsets(Parameters.BlockOffsets);
	// A group's 128 elements lie in one block, so they add one offset; the threads are
	// independent, so they run as one loop.
	static_assert(FKavriPBDBlockScanCS::BlockSize % ThreadGroupSize == 0);
	const uint32 First = uint32(GroupId.X) * uint32(ThreadGroupSize);
	if (First >= Parameters.ScanNum)
	{
		return;
	}
	const uint32 Num = FMath::Min(uint32(ThreadGroupSize), Parameters.ScanNum - First);
	const uint32 Offset = BlockOffsets.Load(First / uint32(FKavriPBDBlockScanCS::BlockSize));
	if (uint32* Out = ScanOut.GetElements(First, Num))
	{
		for (uint32 Element = 0; Element < Num; ++Element)
		{
			Out[Element] += Offset;
		}
		return;
	}
	for (uint32 Element = First; Element < First + Num; ++Element)
	{
		ScanOut.Store(Element, ScanOut.Load(Element) + Offset);
	}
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
