// The blocks volume sculpt components and assets read after their properties from a level or a
// package (object references as paths), at every version the first byte picks. A read either
// fails or leaves a root; it never reads past the input.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Messages/VoxelMessage.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeAsset.h"
#include "Sculpt/Volume/VoxelSculptVolumeComponent.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Made once at init and shared by the seeds and every run: a read goes into an object that
	// still holds what the previous one left.
	AVoxelSculptVolume* Sculpt = nullptr;
	UVoxelSculptVolumeAsset* Asset = nullptr;

	// Builds the tree from the bottom up, since a parent is built from finished children: one near
	// chunk at index 5 of a mid chunk, that one at index 9 of a far chunk, and the far chunk under
	// a key of the root.
	FVoxelBulkPtr MakeSeedRoot(const int32 NumCopies = 0)
	{
		using namespace FVoxelVolumeChunk;
		float Values[512];
		for (int32 Sample = 0; Sample < 512; Sample++)
		{
			// Runs from -30 to 97.75 and crosses zero at sample 120, so the chunk holds both
			// signs.
			Values[Sample] = Sample * 0.25f - 30.f;
		}
		const TSharedRef<FVoxelVolumeNearChunk> Near = MakeShared<FVoxelVolumeNearChunk>();
		Near->TileList.Values = FVoxelSculptPackedValues::Pack(Values, FIntVector::ZeroValue, FIntVector(8), 0.5f);
		FVoxelVolumeBulkPtrIndexedArray Nears;
		Nears.Add(FVoxelBulkPtr::Create(Near), 5);
		Nears.Rebuild();
		FVoxelVolumeBulkPtrIndexedArray Mids;
		Mids.Add(BuildFromChildren(Nears, EVoxelVolumeChunkLevel::Mid, 0.5f), 9);
		Mids.Rebuild();
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		const FVoxelBulkPtr Far = BuildFromChildren(Mids, EVoxelVolumeChunkLevel::Far, 0.5f);
		Root->Chunks.Add(FIntVector(0, -3, 1), Far);
		// Copies of the far chunk make a root as long as asked.
		for (int32 Index = 0; Index < NumCopies; Index++)
		{
			// Keys do not repeat: index 205 gives (6, 2, 5), and Z = 5 keeps the copies apart from
			// the first key, whose Z is 1.
			Root->Chunks.Add(FIntVector(Index % 200 + 1, Index / 200 + 1, 5), Far);
		}
		// Sorting waits until the last key is added, and comes before the bounds and the bulk
		// pointer are made from the root.
		Root->Chunks.SortAndRebuild();
		Root->ComputeBounds();
		return FVoxelBulkPtr::Create(Root);
	}

	void Read(UObject& Object, const TArray<uint8>& Bytes, const int32 Version)
	{
		FMemoryReader Reader(Bytes, true);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		// Must come before Serialize, which sees only the proxy and takes the version from it.
		Proxy.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		Object.Serialize(Proxy);
		Kavri::Fuzz::Require(Reader.Tell() <= Bytes.Num(), "read past the input");
	}

	TArray<uint8> Write(UObject& Object)
	{
		TArray<uint8> Bytes;
		// Holds the place of the selector byte, which the caller fills in. A memory writer starts
		// at offset 0, so without the seek below the object would overwrite it.
		Bytes.Add(0);
		FMemoryWriter Writer(Bytes, true);
		Writer.Seek(1);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Object.Serialize(Proxy);
		return Bytes;
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	Sculpt = NewObject<AVoxelSculptVolume>();
	Sculpt->AddToRoot();
	Asset = NewObject<UVoxelSculptVolumeAsset>();
	Asset->AddToRoot();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	// Named so that it lives to the end of the run and swallows the messages raised while reading.
	FVoxelScopedMessageConsumer Quiet([](const TSharedRef<FVoxelMessage>&) {});
	// Reads at most 4 MiB of the input. The minimum is taken before the cast, so the length always
	// fits an int32.
	const TArray<uint8> Bytes(Data + 1, int32(FMath::Min<size_t>(Size - 1, 1 << 22)));
	// Bit 0 picks the object and the upper seven bits the version, wrapped into 0 ...
	// LatestVersion. A first byte of 7 means the asset at version 3, if the latest is at least 3.
	const int32 Version = (Data[0] >> 1) % (FDizedCustomVersion::LatestVersion + 1);
	if (Data[0] & 1)
	{
		// Set on each run so that the asset starts with the same setting whatever came before.
		Asset->bEnableStreaming = false;
		Read(*Asset, Bytes, Version);
	}
	else
	{
		Read(*Sculpt->GetComponent(), Bytes, Version);
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const FVoxelBulkPtr Root = MakeSeedRoot();
	// The inverse of the target's decoding: the version sits above bit 0, which stays clear for
	// the component and is set for the asset. The latest version must not exceed 127 to fit.
	const uint8 Latest = uint8(FDizedCustomVersion::LatestVersion << 1);

	Sculpt->SculptDataOwner->SetSculptData(Root, MakeShared<FVoxelNullBulkLoader>());
	TArray<uint8> Component = Write(*Sculpt->GetComponent());
	Component[0] = Latest;
	Seeds.Add(Component);

	for (const bool bStreaming : {false, true})
	{
		Asset->bEnableStreaming = bStreaming;
		Asset->SetData(Root);
		TArray<uint8> Saved = Write(*Asset);
		Saved[0] = Latest | 1;
		Seeds.Add(Saved);
	}
	Asset->bEnableStreaming = false;

	// A megabyte and more: a sculpt of many far chunks, saved without streaming.
	Asset->SetData(MakeSeedRoot(1400));
	TArray<uint8> Large = Write(*Asset);
	Large[0] = Latest | 1;
	Seeds.Add(Large);
	// Puts the small root back, so that later runs do not start with the large one.
	Asset->SetData(Root);
}
