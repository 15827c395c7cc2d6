// The blocks stamp components read after their properties from a save: the legacy block of older
// stamp components and the instanced stamp component's block. Read both through a reader that
// knows its size and one that does not.

#include "KavriFuzz.h"
#include "FuzzArchives.h"

#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Stamps/VoxelStampComponentBlocks.h"

namespace
{
	void ReadBoth(const TArray<uint8>& Bytes, void (*Read)(FArchive&, UObject*))
	{
		{
			FMemoryReader Reader(Bytes, true);
			Read(Reader, nullptr);
			Kavri::Fuzz::Require(Reader.IsError() || Reader.Tell() <= Bytes.Num(), "read past the input");
		}
		{
			Kavri::Fuzz::FStreamReader Reader(Bytes.GetData(), Bytes.Num());
			Reader.SetIsPersistent(true);
			Read(Reader, nullptr);
		}
	}
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	const TArray<uint8> Bytes(Data, int32(FMath::Min<size_t>(Size, 1 << 24)));
	ReadBoth(Bytes, &FVoxelStampComponentBlocks::SkipLegacyStampBlock);
	ReadBoth(Bytes, &FVoxelStampComponentBlocks::SerializeInstancedBlock);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What an instanced stamp component saves.
	TArray<uint8> Saved;
	FMemoryWriter Writer(Saved, true);
	FVoxelStampComponentBlocks::SerializeInstancedBlock(Writer, nullptr);
	Seeds.Add(Saved);

	// Legacy blocks of both readable kinds: a bulk-data block and a sized block.
	TArray<uint8> Bulk;
	FMemoryWriter BulkWriter(Bulk, true);
	int32 Version = 0;
	uint32 Flags = 0;
	int64 PayloadSize = 3;
	uint8 Payload[3] = {1, 2, 3};
	BulkWriter << Version << Flags << PayloadSize;
	BulkWriter.Serialize(Payload, 3);
	Seeds.Add(Bulk);

	TArray<uint8> Sized;
	FMemoryWriter SizedWriter(Sized, true);
	Version = 3;
	int32 BlockSize = 4 + 3;
	SizedWriter << Version << BlockSize;
	SizedWriter.Serialize(Payload, 3);
	Seeds.Add(Sized);

	// A megabyte and more: both legacy kinds with a long payload.
	TArray<uint8> LongPayload;
	LongPayload.Init(5, 1100000);
	TArray<uint8> LongBulk;
	FMemoryWriter LongBulkWriter(LongBulk, true);
	Version = 0;
	PayloadSize = LongPayload.Num();
	LongBulkWriter << Version << Flags << PayloadSize;
	LongBulkWriter.Serialize(LongPayload.GetData(), LongPayload.Num());
	Seeds.Add(LongBulk);
	TArray<uint8> LongSized;
	FMemoryWriter LongSizedWriter(LongSized, true);
	Version = 3;
	BlockSize = 4 + LongPayload.Num();
	LongSizedWriter << Version << BlockSize;
	LongSizedWriter.Serialize(LongPayload.GetData(), LongPayload.Num());
	Seeds.Add(LongSized);
}
