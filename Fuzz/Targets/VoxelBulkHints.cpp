// A load hint read from outside bytes as a chunk request carries it: one byte for its structure's
// place in the hint registry, then the hint's own fields. A hint that reads cleanly writes back to
// the very bytes it was read from.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkData.h"
#include "Utilities/VoxelObjectUtilities.h"

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	FVoxelBulkHintRegistry::Get().EnsureBuilt();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	const TConstArrayView64<uint8> Bytes(Data, int64(Size));
	FVoxelArchiveReader Reader(Bytes);
	TSharedPtr<FVoxelBulkHintData> Hint;
	FVoxelUtilities::SerializeBulkHintPtr(Hint, Reader);
	if (Reader.IsError())
	{
		return;
	}
	const int64 Consumed = Reader.Tell();
	FVoxelArchiveWriter Writer;
	FVoxelUtilities::SerializeBulkHintPtr(Hint, Writer);
	Kavri::Fuzz::Require(!Writer.IsError(), "a hint read cleanly writes back");
	Kavri::Fuzz::Require(Writer.Bytes.Num() == Consumed, "a hint writes as many bytes as it read");
	Kavri::Fuzz::Require(FMemory::Memcmp(Writer.Bytes.GetData(), Data, Consumed) == 0, "a hint writes the bytes it read");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FVoxelBulkHintRegistry& Registry = FVoxelBulkHintRegistry::Get();
	Registry.EnsureBuilt();
	// Every registered hint, default and with every field byte set, as a request writes it.
	for (int32 Index = 0; Index < 256; Index++)
	{
		UScriptStruct* Struct = Registry.GetStruct(Index);
		if (Index > 0 && !Struct)
		{
			break;
		}
		TSharedPtr<FVoxelBulkHintData> Hint;
		if (Struct)
		{
			Hint = FVoxelUtilities::MakeSharedStruct<FVoxelBulkHintData>(Struct);
		}
		FVoxelArchiveWriter Writer;
		FVoxelUtilities::SerializeBulkHintPtr(Hint, Writer);
		Seeds.Add(TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num())));
		if (Hint)
		{
			TArray<uint8> Filled(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
			for (int32 Byte = 1; Byte < Filled.Num(); Byte++)
			{
				Filled[Byte] = uint8(0x80 + Byte);
			}
			Seeds.Add(Filled);
		}
	}

	// A megabyte and more: the last hint with a megabyte of request bytes after it.
	TArray<uint8> Large = Seeds.Last();
	while (Large.Num() < 1000000)
	{
		Large.Add(uint8(0x80 + Large.Num()));
	}
	Seeds.Add(MoveTemp(Large));
}
