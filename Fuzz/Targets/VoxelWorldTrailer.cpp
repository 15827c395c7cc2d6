// The trailer at the end of a voxel world actor's saved data, as a loader reads it from a save:
// the tag, the version and the legacy payload of versions 0 and 1. Read both through a reader
// that knows its size and one that does not.

#include "KavriFuzz.h"
#include "FuzzArchives.h"

#include "Serialization/BulkData.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "World/VoxelWorldTrailer.h"

KAVRI_FUZZ_TARGET(Data, Size)
{
	const TArray<uint8> Bytes(Data, int32(FMath::Min<size_t>(Size, 1 << 24)));
	{
		FByteBulkData Legacy;
		FMemoryReader Reader(Bytes, true);
		FVoxelWorldTrailer::Serialize(Reader, nullptr, Legacy);
		Kavri::Fuzz::Require(Reader.IsError() || Reader.Tell() <= Bytes.Num(), "read past the input");
		Kavri::Fuzz::Require(Legacy.GetBulkDataSize() == 0, "the legacy payload was kept");
	}
	{
		FByteBulkData Legacy;
		Kavri::Fuzz::FStreamReader Reader(Bytes.GetData(), Bytes.Num());
		Reader.SetIsPersistent(true);
		FVoxelWorldTrailer::Serialize(Reader, nullptr, Legacy);
		Kavri::Fuzz::Require(Legacy.GetBulkDataSize() == 0, "the legacy payload was kept");
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What a save writes, alone and after other data.
	FByteBulkData Legacy;
	TArray<uint8> Saved;
	FMemoryWriter Writer(Saved, true);
	FVoxelWorldTrailer::Serialize(Writer, nullptr, Legacy);
	Seeds.Add(Saved);

	TArray<uint8> Versioned = Saved;
	// The same trailer at a legacy version, with a small payload behind it.
	Versioned[8] = 1;
	FMemoryWriter Payload(Versioned, true);
	Payload.Seek(Versioned.Num());
	uint32 Flags = 0;
	int64 PayloadSize = 3;
	uint8 PayloadBytes[3] = {1, 2, 3};
	Payload << Flags << PayloadSize;
	Payload.Serialize(PayloadBytes, 3);
	Seeds.Add(Versioned);

	// A megabyte and more: the legacy trailer with a long payload.
	TArray<uint8> Large = Saved;
	Large[8] = 1;
	FMemoryWriter LargePayload(Large, true);
	LargePayload.Seek(Large.Num());
	PayloadSize = 1100000;
	LargePayload << Flags << PayloadSize;
	TArray<uint8> LongBytes;
	LongBytes.Init(9, int32(PayloadSize));
	LargePayload.Serialize(LongBytes.GetData(), LongBytes.Num());
	Seeds.Add(Large);
}
