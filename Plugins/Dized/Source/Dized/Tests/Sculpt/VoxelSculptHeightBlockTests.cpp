// What height sculpt components and assets store after their properties: round trips, the
// external-asset flag, streaming, and truncated blocks.

#include "SculptHeightActorTestUtilities.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Serialization/MemoryReader.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"
#include "Startup/DizedCustomVersions.h"

#include <gtest/gtest.h>

using namespace SculptHeightTest;

namespace
{
	// Serializes straight to memory. The proxy writes object references and names as strings, so
	// the bytes can be read into another object without a package around them.
	TArray<uint8> WriteObject(UObject& Object)
	{
		TArray<uint8> Bytes;
		FMemoryWriter Writer(Bytes, true);
		FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
		Object.Serialize(Proxy);
		return Bytes;
	}

	// False when the archive failed.
	bool ReadObject(UObject& Object, const TArray<uint8>& Bytes)
	{
		FMemoryReader Reader(Bytes, true);
		FObjectAndNameAsStringProxyArchive Proxy(Reader, false);
		// The bytes carry no version header, so the reader has to be told which version wrote
		// them. This must happen before Serialize, which may ask for it.
		Proxy.SetCustomVersion(FDizedCustomVersion::GUID, FDizedCustomVersion::LatestVersion, TEXT("RedizEziderVer"));
		Object.Serialize(Proxy);
		// An error can be raised on the proxy or on the memory reader beneath it, so both are
		// asked.
		return !Proxy.IsError() && !Reader.IsError();
	}

	// Two near chunks with different values. The tests recognise this root by its hash after a
	// round trip.
	FVoxelBulkPtr MakeBlockRoot()
	{
		return MakeRoot({{3, MakeNearPtr(4.f)}, {99, MakeNearPtr(-2.5f)}}, FIntPoint(2, -1), 40);
	}
}

TEST(VoxelSculptHeightBlockTest, ComponentsStoreTheirDataUnlessAnAssetHoldsIt)
{
	const FVoxelBulkPtr Root = MakeBlockRoot();
	const TArray<uint8> Saved = WriteObject(*NewSculpt(Root)->Component);

	AVoxelSculptHeight* Loaded = NewSculpt();
	// Loaded starts without data of its own, so a matching hash can only come from the saved
	// bytes.
	ASSERT_TRUE(ReadObject(*Loaded->Component, Saved));
	EXPECT_EQ(Loaded->Runtime->Data.GetHash(), Root.GetHash());

	// With an external asset only the flag is stored, and loading leaves the data to the binding.
	AVoxelSculptHeight* WithAsset = NewSculpt(Root);
	WithAsset->Component->ExternalAsset = NewObject<UVoxelSculptHeightAsset>();
	const TArray<uint8> FlagOnly = WriteObject(*WithAsset->Component);
	// Asks for a gap of more than 64 bytes, so that a small difference between the two blocks does
	// not pass as the chunk data being left out: a block of 500 bytes would allow at most 435
	// here.
	EXPECT_LT(FlagOnly.Num(), Saved.Num() - 64);
	// Holds a root unlike the saved one, so both clearing the data and replacing it would change
	// the hash.
	AVoxelSculptHeight* Other = NewSculpt(MakeRoot({{1, MakeNearPtr(1.f)}}));
	const FVoxelBulkHash Before = Other->Runtime->Data.GetHash();
	// The asset is set before reading, so that the component matches the one that wrote the flag.
	Other->Component->ExternalAsset = WithAsset->Component->ExternalAsset;
	ASSERT_TRUE(ReadObject(*Other->Component, FlagOnly));
	EXPECT_EQ(Other->Runtime->Data.GetHash(), Before);
}

TEST(VoxelSculptHeightBlockTest, AssetsRoundTripInlineAndStreamed)
{
	const FVoxelBulkPtr Root = MakeBlockRoot();
	for (const bool bStreaming : {false, true})
	{
		SCOPED_TRACE(bStreaming ? "streamed" : "inline");
		UVoxelSculptHeightAsset* Asset = NewObject<UVoxelSculptHeightAsset>();
		Asset->bEnableStreaming = bStreaming;
		Asset->SetData(Root);
		const TArray<uint8> Saved = WriteObject(*Asset);

		UVoxelSculptHeightAsset* Loaded = NewObject<UVoxelSculptHeightAsset>();
		ASSERT_TRUE(ReadObject(*Loaded, Saved));
		EXPECT_EQ(Loaded->Data.GetHash(), Root.GetHash());
		if (bStreaming)
		{
			// The root at once, its chunks only when someone loads them from the storage.
			const FVoxelBulkPtr& Far = GetRoot(Loaded->Data).FarChunks.GetEntries()[0].Chunk;
			// Has to be checked before LoadFully, which fetches the chunks.
			EXPECT_FALSE(Far.IsLoaded());
			// Uses the storage that was read along with this asset, which shows that the saved
			// bytes contain the chunks and not just the root.
			EXPECT_TRUE(FVoxelHeightSculptUtilities::LoadFully(Loaded->Data, *Loaded->Storage));
		}
	}
}

TEST(VoxelSculptHeightBlockTest, EveryPrefixOfAComponentOrAssetBlockIsRefusedAndKeepsTheRoot)
{
	const FVoxelBulkPtr Root = MakeBlockRoot();
	// Differs from the saved root, so a partly applied load would show in the hash.
	const FVoxelBulkPtr Kept = MakeRoot({{7, MakeNearPtr(7.f)}});

	const TArray<uint8> Component = WriteObject(*NewSculpt(Root)->Component);
	AVoxelSculptHeight* Target = NewSculpt(Kept);
	// Runs from 0 bytes to one byte short of the full block; the full block is left out because it
	// loads. The same component takes every prefix, so it also has to stay intact through repeated
	// failures.
	for (int32 Size = 0; Size < Component.Num(); Size++)
	{
		const TArray<uint8> Prefix(Component.GetData(), Size);
		EXPECT_FALSE(ReadObject(*Target->Component, Prefix)) << "component prefix of " << Size << " bytes";
		EXPECT_EQ(Target->Runtime->Data.GetHash(), Kept.GetHash());
	}

	for (const bool bStreaming : {false, true})
	{
		SCOPED_TRACE(bStreaming ? "streamed" : "inline");
		UVoxelSculptHeightAsset* Asset = NewObject<UVoxelSculptHeightAsset>();
		Asset->bEnableStreaming = bStreaming;
		Asset->SetData(Root);
		const TArray<uint8> Saved = WriteObject(*Asset);

		UVoxelSculptHeightAsset* Loaded = NewObject<UVoxelSculptHeightAsset>();
		// Gives the asset data before the first read, so that keeping it can be told from simply
		// having none.
		Loaded->SetData(Kept);
		for (int32 Size = 0; Size < Saved.Num(); Size++)
		{
			const TArray<uint8> Prefix(Saved.GetData(), Size);
			EXPECT_FALSE(ReadObject(*Loaded, Prefix)) << "asset prefix of " << Size << " bytes";
			EXPECT_EQ(Loaded->Data.GetHash(), Kept.GetHash());
		}
	}
}

// Data taken from another streamed asset whose chunks were never loaded: this asset's storage
// cannot hold them, the save says so, and the rest of the asset is still written.
TEST(VoxelSculptHeightBlockTest, StreamingDataOfAnotherAssetsStorageFailsToSave)
{
	UVoxelSculptHeightAsset* Asset = NewObject<UVoxelSculptHeightAsset>();
	Asset->bEnableStreaming = true;
	Asset->SetData(MakeBlockRoot());
	UVoxelSculptHeightAsset* Loaded = NewObject<UVoxelSculptHeightAsset>();
	ASSERT_TRUE(ReadObject(*Loaded, WriteObject(*Asset)));
	// The rest of the test depends on this: a chunk already in memory could be written to the new
	// storage, and the save would have no reason to fail.
	ASSERT_FALSE(GetRoot(Loaded->Data).FarChunks.GetEntries()[0].Chunk.IsLoaded());

	UVoxelSculptHeightAsset* Other = NewObject<UVoxelSculptHeightAsset>();
	Other->bEnableStreaming = true;
	// Only the data goes across. The storage that can supply its chunks stays with Loaded.
	Other->SetData(Loaded->Data);
	TArray<FString> Errors;
	TArray<uint8> Saved;
	{
		// The consumer lives only for the write, so messages from the read further down are not
		// counted among these errors.
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Errors.Add(Message->ToString()); });
		Saved = WriteObject(*Other);
	}
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].EndsWith(TEXT(" failed to save, see log for more info"))) << TCHAR_TO_UTF8(*Errors[0]);
	EXPECT_TRUE(Errors[0].Contains(Other->GetName())) << TCHAR_TO_UTF8(*Errors[0]);
	// Saved data whose storage misses its root load as an error, keeping what the reader had.
	UVoxelSculptHeightAsset* Reader = NewObject<UVoxelSculptHeightAsset>();
	// Taken from a new asset, so the comparison after the failed read is with its initial data.
	const FVoxelBulkHash Before = Reader->Data.GetHash();
	EXPECT_FALSE(ReadObject(*Reader, Saved));
	EXPECT_EQ(Reader->Data.GetHash(), Before);
}
