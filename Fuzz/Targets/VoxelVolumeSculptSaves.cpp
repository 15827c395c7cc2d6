// Volume sculpt saves read from outside bytes: the stored form of a save handle (check word,
// flags, byte count and bytes) and the save bytes themselves, compressed or not. The first byte
// picks the form. A read either fails or gives a root; it never reads past the input nor holds
// more bytes than the input had.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Messages/VoxelMessage.h"
#include "Sculpt/Volume/VoxelVolumeSculptSave.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Serialization/VoxelArchive.h"

namespace
{
	FVoxelBulkPtr MakeSeedRoot(const int32 NumCopies = 0)
	{
		using namespace FVoxelVolumeChunk;
		FVoxelVolumeBulkPtrIndexedArray Nears;
		for (const uint16 Index : {uint16(3), uint16(70), uint16(511)})
		{
			float Values[512];
			for (int32 Sample = 0; Sample < 512; Sample++)
			{
				Values[Sample] = float(Index) * 0.01f + Sample * 0.05f - 10.f;
			}
			const TSharedRef<FVoxelVolumeNearChunk> Near = MakeShared<FVoxelVolumeNearChunk>();
			Near->TileList.Values = FVoxelSculptPackedValues::Pack(Values, FIntVector::ZeroValue, FIntVector(8), 0.5f);
			Nears.Add(FVoxelBulkPtr::Create(Near), Index);
		}
		Nears.Rebuild();
		FVoxelVolumeBulkPtrIndexedArray Mids;
		Mids.Add(BuildFromChildren(Nears, EVoxelVolumeChunkLevel::Mid, 0.5f), 17);
		Mids.Rebuild();
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		const FVoxelBulkPtr Far = BuildFromChildren(Mids, EVoxelVolumeChunkLevel::Far, 0.5f);
		Root->Chunks.Add(FIntVector(-1, 2, 0), Far);
		// Copies of the far chunk make a root as long as asked.
		for (int32 Index = 0; Index < NumCopies; Index++)
		{
			Root->Chunks.Add(FIntVector(Index % 200 + 1, Index / 200 + 1, 5), Far);
		}
		Root->Chunks.SortAndRebuild();
		Root->ComputeBounds();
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
		FVoxelVolumeSculptSave Save;
		Save.Serialize(Reader);
		Kavri::Fuzz::Require(Reader.Tell() <= Bytes.Num(), "read past the input");
		if (Reader.IsError())
		{
			Kavri::Fuzz::Require(!Save.Payload.IsValid(), "a failed read kept a save");
			return;
		}
		if (Save.Payload)
		{
			Kavri::Fuzz::Require(Save.Payload->Bytes.Num() <= Bytes.Num(), "a save larger than its input");
			(void)FVoxelVolumeSculptSaveUtilities::ReadSaveBytes(*Save.Payload);
		}
		return;
	}

	FVoxelSculptSavePayload Payload;
	Payload.bCompressed = Form == 2;
	Payload.Bytes = Bytes;
	(void)FVoxelVolumeSculptSaveUtilities::ReadSaveBytes(Payload);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What GetSave writes, both ways, then the stored form of each save.
	// The last root is a megabyte and more: many far chunks.
	for (const FVoxelBulkPtr& Root : {MakeSeedRoot(), MakeSeedRoot(480)})
	for (const bool bCompress : {false, true})
	{
		const TSharedRef<FVoxelSculptSavePayload> Payload = MakeShared<FVoxelSculptSavePayload>();
		Payload->bCompressed = bCompress;
		if (!FVoxelVolumeSculptSaveUtilities::WriteSaveBytes(static_cast<FVoxelSculptVolumeData&>(*Root.GetValue()), bCompress, Payload->Bytes))
		{
			continue;
		}
		TArray<uint8> Raw;
		Raw.Add(bCompress ? 2 : 1);
		Raw.Append(Payload->Bytes.GetData(), int32(Payload->Bytes.Num()));
		Seeds.Add(Raw);

		FVoxelVolumeSculptSave Save;
		Save.Payload = Payload;
		FVoxelArchiveWriter Writer;
		Save.Serialize(Writer);
		TArray<uint8> Stored;
		Stored.Add(0);
		Stored.Append(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
		Seeds.Add(Stored);
	}
}
