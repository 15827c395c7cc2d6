// Volume sculpt chunk and root blobs as loaders hand them over (children by hash): the first byte
// picks the record (near, mid, far chunk or root), the rest is the blob. A blob is read only when
// it hashes to the requested hash, here the hash of the bytes themselves, so every parse runs; a
// refused blob gives a flagged, empty default, a loaded one sorted, distinct children and keys.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Serialization/VoxelBulkArchives.h"

namespace
{
	UScriptStruct* GetStruct(const uint8 Form)
	{
		switch (Form % 4)
		{
		case 0: return FVoxelVolumeNearChunk::StaticStruct();
		case 1: return FVoxelVolumeMidChunk::StaticStruct();
		case 2: return FVoxelVolumeFarChunk::StaticStruct();
		default: return FVoxelSculptVolumeData::StaticStruct();
		}
	}

	TArray<uint8> Seed(const uint8 Form, const FVoxelBulkPtr& Ptr)
	{
		TArray<uint8> Bytes = {Form};
		Bytes.Append(FVoxelBulkPtr::SerializeToBytes(Ptr));
		return Bytes;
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

	if (const FVoxelVolumeBulkPtrIndexedArray* Children = FVoxelVolumeChunk::GetChildren(*Value))
	{
		Kavri::Fuzz::Require(int64(Children->Num()) * 18 <= int64(Size), "no more children than the input holds");
		for (int32 Index = 0; Index < Children->Num(); Index++)
		{
			Kavri::Fuzz::Require(Children->GetEntries()[Index].Index < 512, "children lie inside their chunk");
			Kavri::Fuzz::Require(Index == 0 || Children->GetEntries()[Index - 1].Index < Children->GetEntries()[Index].Index, "children are sorted and distinct");
		}
	}
	if (const FVoxelSculptTileList* TileList = FVoxelVolumeChunk::GetTileList(*Value))
	{
		Kavri::Fuzz::Require(!Value->HasLoadFailed() || TileList->IsEmpty(), "a refused chunk is empty");
	}
	if (Struct == FVoxelSculptVolumeData::StaticStruct())
	{
		const FVoxelSculptVolumeData& Root = static_cast<const FVoxelSculptVolumeData&>(*Value);
		Kavri::Fuzz::Require(!Value->HasLoadFailed() || Root.Chunks.Num() == 0, "a refused root is empty");
		for (int32 Index = 1; Index < Root.Chunks.Num(); Index++)
		{
			Kavri::Fuzz::Require(FVoxelSculptChunkCore::KeyLess(Root.Chunks.GetEntries()[Index - 1].Key, Root.Chunks.GetEntries()[Index].Key), "far keys are sorted and distinct");
		}
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	float Distances[512];
	for (int32 Index = 0; Index < 512; Index++)
	{
		Distances[Index] = float(Index % 8) - 3.f;
	}
	const TSharedRef<FVoxelVolumeNearChunk> Near = MakeShared<FVoxelVolumeNearChunk>();
	Near->TileList.Values = FVoxelSculptPackedValues::Pack(Distances, FIntVector::ZeroValue, FIntVector(8, 8, 8), 0.5f);

	FVoxelVolumeNearTileLists TileLists;
	TileLists.Add(FIntVector(0, 0, 0), Near->TileList);
	TileLists.Add(FIntVector(1, 0, 0), Near->TileList);
	TileLists.Add(FIntVector(-1, 3, 9), Near->TileList);
	const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
	Root->Chunks = FVoxelSculptVolumeData::Update({}, FVoxelIntBox(FIntVector(-8, 0, 0), FIntVector(16, 32, 80)), TileLists, 0.5f);
	Root->ComputeBounds();
	const FVoxelBulkPtr RootPtr = FVoxelBulkPtr::Create(Root);

	const FVoxelBulkPtr Far = Root->Chunks.GetEntries().Last().Chunk;
	const FVoxelBulkPtr Mid = FVoxelVolumeChunk::GetChildren(*Far.GetValue())->GetEntries()[0].Child;
	Seeds.Add(Seed(0, FVoxelBulkPtr::Create(Near)));
	Seeds.Add(Seed(1, Mid));
	Seeds.Add(Seed(2, Far));
	Seeds.Add(Seed(3, RootPtr));

	// A megabyte and more: a root of many far chunks.
	const TSharedRef<FVoxelSculptVolumeData> LargeRoot = MakeShared<FVoxelSculptVolumeData>(*Root);
	for (int32 Index = 0; Index < 40000; Index++)
	{
		LargeRoot->Chunks.Add(FIntVector(Index % 200 + 100, Index / 200 + 100, 7), Far);
	}
	LargeRoot->Chunks.SortAndRebuild();
	LargeRoot->ComputeBounds();
	Seeds.Add(Seed(3, FVoxelBulkPtr::Create(LargeRoot)));
}
