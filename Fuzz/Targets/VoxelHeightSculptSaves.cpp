// Height sculpt saves read from outside bytes: the stored form of a save handle (check word,
// flags, byte count and bytes) and the save bytes themselves, compressed or not. The first byte
// picks the form. A read either fails or gives a root; it never reads past the input nor holds
// more bytes than the input had.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Messages/VoxelMessage.h"
#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Serialization/VoxelArchive.h"

namespace
{
	FVoxelBulkPtr MakeSeedRoot(const int32 NumCopies = 0)
	{
		TArray<FVoxelBulkPtrIndexedArray::FEntry> Nears;
		for (const uint8 Index : {uint8(3), uint8(17), uint8(200)})
		{
			float Heights[256];
			for (int32 Sample = 0; Sample < 256; Sample++)
			{
				Heights[Sample] = float(Index) + Sample * 0.5f;
			}
			const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
			Near->Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Heights, FIntPoint::ZeroValue, 16, false, 1.f);
			Nears.Add({FVoxelBulkPtr::Create(Near), Index});
		}
		const FVoxelBulkPtr Mid = FVoxelSculptHeightUtilities::MakeMidChunk(Nears, 1.f);
		const FVoxelBulkPtr Far = FVoxelSculptHeightUtilities::MakeFarChunk({{Mid, 17}}, 1.f);
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		Root->FarChunks.Add(FIntPoint(-1, 2), Far);
		// Copies of the far chunk make a root as long as asked.
		for (int32 Index = 0; Index < NumCopies; Index++)
		{
			Root->FarChunks.Add(FIntPoint(Index % 300 + 1, Index / 300 + 1), Far);
		}
		Root->FarChunks.SortAndRebuild();
		FVoxelSculptHeightDiffUtilities::ComputeBounds(*Root);
		return FVoxelBulkPtr::Create(Root);
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	FVoxelScopedMessageConsumer Quiet([](const TSharedRef<FVoxelMessage>&) {});
	const TArray64<uint8> Bytes(Data + 1, int64(FMath::Min<size_t>(Size - 1, 1 << 22)));
	const uint8 Form = Data[0] % 3;

	if (Form == 0)
	{
		FVoxelArchiveReader Reader(Bytes);
		FVoxelHeightSculptSave Save;
		Save.Serialize(Reader);
		Kavri::Fuzz::Require(Reader.Tell() <= Bytes.Num(), "read past the input");
		if (Reader.IsError())
		{
			Kavri::Fuzz::Require(!Save.Data.IsValid(), "a failed read kept a save");
			return;
		}
		if (Save.Data)
		{
			Kavri::Fuzz::Require(Save.Data->Bytes.Num() <= Bytes.Num(), "a save larger than its input");
			(void)FVoxelHeightSculptUtilities::ReadSaveBytes(*Save.Data);
		}
		return;
	}

	FVoxelHeightSculptSaveData Save;
	Save.bCompressed = Form == 2;
	Save.Bytes = Bytes;
	(void)FVoxelHeightSculptUtilities::ReadSaveBytes(Save);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What GetSave writes, both ways, then the stored form of each save.
	// The last root is a megabyte and more: many far chunks.
	for (const FVoxelBulkPtr& Root : {MakeSeedRoot(), MakeSeedRoot(1100)})
	for (const bool bCompress : {false, true})
	{
		const TSharedRef<FVoxelHeightSculptSaveData> SaveData = MakeShared<FVoxelHeightSculptSaveData>();
		SaveData->bCompressed = bCompress;
		if (!FVoxelHeightSculptUtilities::WriteSaveBytes(static_cast<FVoxelSculptHeightData&>(*Root.GetValue()), bCompress, SaveData->Bytes))
		{
			continue;
		}
		TArray<uint8> Raw;
		Raw.Add(bCompress ? 2 : 1);
		Raw.Append(SaveData->Bytes.GetData(), int32(SaveData->Bytes.Num()));
		Seeds.Add(Raw);

		FVoxelHeightSculptSave Save;
		Save.Data = SaveData;
		FVoxelArchiveWriter Writer;
		Save.Serialize(Writer);
		TArray<uint8> Stored;
		Stored.Add(0);
		Stored.Append(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
		Seeds.Add(Stored);
	}
}
