// Height sculpt chunk blobs as loaders hand them over (children by hash): the first byte picks the
// record (near, mid or far chunk), the rest is the blob. A blob is read only when it hashes to
// the requested hash, here the hash of the bytes themselves, so every parse runs; a refused blob
// gives a flagged default chunk, a loaded one sorted, distinct children.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Serialization/VoxelBulkArchives.h"

namespace
{
	UScriptStruct* GetStruct(const uint8 Form)
	{
		switch (Form % 3)
		{
		case 0: return FVoxelHeightNearChunk::StaticStruct();
		case 1: return FVoxelHeightMidChunk::StaticStruct();
		default: return FVoxelHeightFarChunk::StaticStruct();
		}
	}

	TArray<uint8> Seed(const uint8 Form, const FVoxelBulkPtr& Ptr)
	{
		TArray<uint8> Bytes = {Form};
		Bytes.Append(FVoxelBulkPtr::SerializeToBytes(Ptr));
		return Bytes;
	}

	void CheckChildren(const FVoxelBulkPtrIndexedArray& Children)
	{
		for (int32 Index = 1; Index < Children.Num(); Index++)
		{
			Kavri::Fuzz::Require(Children.GetEntries()[Index - 1].Index < Children.GetEntries()[Index].Index, "children are sorted and distinct");
		}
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
	UScriptStruct* Struct = GetStruct(Data[0]);
	const TArray<uint8> Bytes(Data + 1, int32(Size - 1));
	FVoxelBulkHasherArchive Hasher;
	Hasher.Serialize(const_cast<uint8*>(Bytes.GetData()), Bytes.Num());
	const TSharedRef<FVoxelBulkData> Value = FVoxelBulkPtr::DeserializeOrDefault(Struct, Hasher.Finalize(), &Bytes);
	if (Struct == FVoxelHeightMidChunk::StaticStruct())
	{
		CheckChildren(static_cast<const FVoxelHeightMidChunk&>(*Value).Children);
	}
	else if (Struct == FVoxelHeightFarChunk::StaticStruct())
	{
		CheckChildren(static_cast<const FVoxelHeightFarChunk&>(*Value).Children);
	}
	Kavri::Fuzz::Require(!Value->HasLoadFailed() || (Struct != FVoxelHeightNearChunk::StaticStruct() || static_cast<const FVoxelHeightNearChunk&>(*Value).Tile.IsEmpty()), "a refused chunk is empty");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	float Heights[256];
	for (int32 Index = 0; Index < 256; Index++)
	{
		Heights[Index] = float(Index % 16) - 3.f;
	}
	const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
	Near->Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Heights, FIntPoint::ZeroValue, 16, false, 1.f);
	const FVoxelBulkPtr NearPtr = FVoxelBulkPtr::Create(Near);
	const FVoxelBulkPtr Mid = FVoxelSculptHeightUtilities::MakeMidChunk({{NearPtr, 3}, {NearPtr, 200}}, 1.f);
	const FVoxelBulkPtr Far = FVoxelSculptHeightUtilities::MakeFarChunk({{Mid, 17}}, 1.f);
	Seeds.Add(Seed(0, NearPtr));
	Seeds.Add(Seed(1, Mid));
	Seeds.Add(Seed(2, Far));

	// No chunk is a megabyte long: a saved one followed by a megabyte of bytes that are not its.
	{
		TArray<uint8> Large = Seeds.Last();
		while (Large.Num() < 1000000)
		{
			Large.Add(uint8(Large.Num() * 31));
		}
		Seeds.Add(MoveTemp(Large));
	}
}
