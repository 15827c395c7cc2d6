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

	// One past the group's last item below NumItems (0 when the group lies past them).
	uint32 GetGroupEnd(const FIntVector& GroupId, const uint32 NumItems)
	{
		const uint64 First = uint64(uint32(GroupId.X)) * uint64(FKavriPBDShader::ThreadGroupSize);
		return First < NumItems ? uint32(FMath::Min<uint64>(First + uint64(FKavriPBDShader::ThreadGroupSize), NumItems)) : 0u;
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
	const uint32 End = GetGroupEnd(GroupId, NumItems);
	// Every cell index the mask gives lies in the counts, and the group's items in their lists:
	// then the body runs on plain memory, its only check the element each item names.
	uint32* const Counts = CellCount.GetElements(0, CellCount.Num());
	uint32* const Hashes = ItemHash.GetElements(0, End);
	uint32* const Ranks = ItemRank.GetElements(0, End);
	const uint32* const Indices = Parameters.bUseIndexList ? IndexList.GetElements(0, End) : nullptr;
	const FVector4f* const PositionData = Positions.GetElements(0, Positions.Num());
	if (End > 0 && Counts && uint64(Parameters.HashMask) < CellCount.Num() && Hashes && Ranks && PositionData && (Indices || !Parameters.bUseIndexList))
	{
		const uint32 NumPositions = Positions.Num();
		const float InvCellSize = Parameters.InvCellSize;
		const uint32 HashMask = Parameters.HashMask;
		KavriPBD::ForEachThread(GroupId, [&](const uint32 Item)
		{
			if (Item >= End)
			{
				return;
			}
			const uint32 Element = Indices ? Indices[Item] : Item;
			const FVector3f Position = Element < NumPositions ? KavriPBD::XYZ(PositionData[Element]) : KavriPBD::XYZ(Positions.Load(Element));
			const uint32 Hash = KavriPBD::GetCellHash(KavriPBD::GetCell(Position, InvCellSize), HashMask);
			Hashes[Item] = Hash;
			Ranks[Item] = std::atomic_ref<uint32>(Counts[Hash]).fetch_add(1u, std::memory_order_relaxed);
		});
		return;
	}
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
	const uint32 End = GetGroupEnd(GroupId, NumItems);
	const uint32* const Hashes = ItemHash.GetElements(0, End);
	const uint32* const Ranks = ItemRank.GetElements(0, End);
	const uint32* const Indices = Parameters.bUseIndexList ? IndexList.GetElements(0, End) : nullptr;
	const uint32* const Starts = CellStart.GetElements(0, CellStart.Num());
	uint32* const SortedData = Sorted.GetElements(0, Sorted.Num());
	if (End > 0 && Hashes && Ranks && Starts && SortedData && (Indices || !Parameters.bUseIndexList))
	{
		// Plain memory for the group's own items; a cell or a place past its buffer takes the
		// checked access, which reports it.
		const uint32 NumCells = CellStart.Num();
		const uint32 NumSorted = Sorted.Num();
		KavriPBD::ForEachThread(GroupId, [&](const uint32 Item)
		{
			if (Item >= End)
			{
				return;
			}
			const uint32 Hash = Hashes[Item];
			const uint32 Start = Hash < NumCells ? Starts[Hash] : CellStart.Load(Hash);
			const uint32 Place = Start + Ranks[Item];
			const uint32 Element = Indices ? Indices[Item] : Item;
			if (Place < NumSorted)
			{
				SortedData[Place] = Element;
			}
			else
			{
				Sorted.Store(Place, Element);
			}
		});
		return;
	}
	KavriPBD::ForEachThread(GroupId, [&](const uint32 Item)
	{
		if (Item < NumItems)
		{
			Sorted.Store(CellStart.Load(ItemHash.Load(Item)) + ItemRank.Load(Item), GetGridElement(Parameters, IndexList, Item));
		}
	});
}
