// The stored form of a bulk payload storage (index then payload), as a sculpt asset loads it,
// followed by loads through the index it read.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkStorage.h"

namespace
{
	// A value with bytes and children, enough to give the stored index real entries.
	struct FSeedValue : public FVoxelBulkData
	{
		TArray<uint8> Bytes;
		TArray<FVoxelBulkPtr> Children;

		virtual void Serialize(FArchive& Ar) override
		{
			Ar << Bytes;
			for (FVoxelBulkPtr& Child : Children)
			{
				Child.Serialize(Ar, FVoxelBulkData::StaticStruct());
			}
		}
	};

	FVoxelBulkPtr MakeSeedValue(const int32 Seed, const int32 NumBytes, TArray<FVoxelBulkPtr> Children = {})
	{
		const TSharedRef<FSeedValue> Value = MakeShared<FSeedValue>();
		for (int32 Index = 0; Index < NumBytes; Index++)
		{
			Value->Bytes.Add(uint8(Seed * 31 + Index));
		}
		Value->Children = MoveTemp(Children);
		return FVoxelBulkPtr::Create(Value);
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
	FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Data, int64(Size)));
	Storage->Serialize(Reader, nullptr);
	if (Reader.IsError())
	{
		return;
	}
	// Whatever the index accepted must be readable within the payload.
	uint8 Probe[64];
	(void)Storage->ReadBlobSync(0, Probe, int32(FMath::Min<int64>(Storage->GetPayloadSize(), 64)));
	FVoxelArchiveWriter Writer;
	Storage->Serialize(Writer, nullptr);
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const TSharedRef<FVoxelBulkPayloadStorage> Storage = MakeShared<FVoxelBulkPayloadStorage>();
	auto AddSeed = [&]
	{
		FVoxelArchiveWriter Writer;
		Storage->Serialize(Writer, nullptr);
		Seeds.Add(TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num())));
	};
	AddSeed();
	const FVoxelBulkPtr Leaf = MakeSeedValue(1, 40);
	const FVoxelBulkPtr Root = MakeSeedValue(2, 10, {Leaf, MakeSeedValue(3, 20)});
	if (Storage->Save({Root}, 1 << 20))
	{
		AddSeed();
	}
	if (Storage->Save({MakeSeedValue(4, 5, {Leaf})}, 1))
	{
		AddSeed();
	}
	// A megabyte and more: a long value with children.
	if (Storage->Save({MakeSeedValue(5, 1100000, {Leaf, MakeSeedValue(6, 1000)})}, 1 << 20))
	{
		AddSeed();
	}
}
