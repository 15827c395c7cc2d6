// The blocks height sculpt components and assets read after their properties from a level or a
// package (object references as paths), at every version the first byte picks. A read either fails or leaves a root; it never
// reads past the input.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Messages/VoxelMessage.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Both objects are made once at init and rooted, so garbage collection leaves them alone;
	// every input is read into these same two, on top of what earlier reads left.
	AVoxelSculptHeight* Sculpt = nullptr;
	UVoxelSculptHeightAsset* Asset = nullptr;

	// Built from the bottom up: a near chunk is wrapped in a mid chunk, that in a far chunk, and
	// the root maps far chunks by key.
	FVoxelBulkPtr MakeSeedRoot(const int32 NumCopies = 0)
	{
		float Heights[256];
		for (int32 Sample = 0; Sample < 256; Sample++)
		{
			Heights[Sample] = Sample * 0.25f;
		}
		const TSharedRef<FVoxelHeightNearChunk> Near = MakeShared<FVoxelHeightNearChunk>();
		Near->Tile.Heights = FVoxelSculptHeightUtilities::BuildPackedHeights(Heights, FIntPoint::ZeroValue, 16, false, 1.f);
		const FVoxelBulkPtr Mid = FVoxelSculptHeightUtilities::MakeMidChunk({{FVoxelBulkPtr::Create(Near), 5}}, 1.f);
		const FVoxelBulkPtr Far = FVoxelSculptHeightUtilities::MakeFarChunk({{Mid, 9}}, 1.f);
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		Root->FarChunks.Add(FIntPoint(0, -3), Far);
		// Copies of the far chunk make a root as long as asked.
		for (int32 Index = 0; Index < NumCopies; Index++)
		{
			// Keys start at (1, 1), so they never meet (0, -3), and none repeats: index 299 gives
			// (300, 1), index 300 gives (1, 2).
			Root->FarChunks.Add(FIntPoint(Index % 300 + 1, Index / 300 + 1), Far);
		}
		Root->FarChunks.SortAndRebuild();
		return FVoxelBulkPtr::Create(Root);
	}

	void Read(UObject& Object, const TArray<uint8>& Bytes, const int32 Version)
	{
		FMemoryReader Reader(Bytes, true);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		// Set before Serialize, so that the object's load code sees the picked version.
		Proxy.SetCustomVersion(FDizedCustomVersion::GUID, Version, TEXT("RedizEziderVer"));
		Object.Serialize(Proxy);
		Kavri::Fuzz::Require(Reader.Tell() <= Bytes.Num(), "read past the input");
	}

	// Byte 0 is held for the selector, which callers fill in afterwards; without the seek the
	// object's data would overwrite it.
	TArray<uint8> Write(UObject& Object)
	{
		TArray<uint8> Bytes;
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
	Sculpt = NewObject<AVoxelSculptHeight>();
	Sculpt->AddToRoot();
	Asset = NewObject<UVoxelSculptHeightAsset>();
	Asset->AddToRoot();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size == 0)
	{
		return;
	}
	FVoxelScopedMessageConsumer Quiet([](const TSharedRef<FVoxelMessage>&) {});
	// Capped at 4 MiB, which also keeps the count within int32; a one-byte input gives an empty
	// array.
	const TArray<uint8> Bytes(Data + 1, int32(FMath::Min<size_t>(Size - 1, 1 << 22)));
	// Bit 0 picks the object, the other seven bits the version, wrapped into 0 to LatestVersion.
	const int32 Version = (Data[0] >> 1) % (FDizedCustomVersion::LatestVersion + 1);
	if (Data[0] & 1)
	{
		// The asset is shared, so the flag is put back before each read.
		Asset->bEnableStreaming = false;
		Read(*Asset, Bytes, Version);
	}
	else
	{
		Read(*Sculpt->Component, Bytes, Version);
	}
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	const FVoxelBulkPtr Root = MakeSeedRoot();
	// Undoes the target's shift, leaving bit 0 clear for the component; this fits a byte only up
	// to version 127.
	const uint8 Latest = uint8(FDizedCustomVersion::LatestVersion << 1);

	Sculpt->Runtime->SetSculptData(Root, MakeShared<FVoxelEmptyBulkLoader>());
	TArray<uint8> Component = Write(*Sculpt->Component);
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
	// The loop ends with streaming on.
	Asset->bEnableStreaming = false;

	// A megabyte and more: a sculpt of many far chunks, saved without streaming.
	Asset->SetData(MakeSeedRoot(3300));
	TArray<uint8> Large = Write(*Asset);
	Large[0] = Latest | 1;
	Seeds.Add(Large);
	Asset->SetData(Root);
}
