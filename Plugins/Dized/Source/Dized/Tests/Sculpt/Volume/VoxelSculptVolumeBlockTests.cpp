// What volume sculpt components and assets store after their properties: round trips, the
// external-asset flag and its absence in old levels, streaming, asset binding, and damaged blocks.

#include "Sculpt/SculptObjectArchiveTestUtilities.h"
#include "Sculpt/VolumeSculptSaveTestUtilities.h"
#include "Sculpt/Volume/VoxelSculptVolumeAsset.h"
#include "Sculpt/Volume/VoxelSculptVolumeComponent.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Serialization/MemoryWriter.h"
#include "Serialization/ObjectAndNameAsStringProxyArchive.h"

#include <gtest/gtest.h>

using namespace SculptObjectArchiveTest;
using namespace VolumeSculptSaveTest;

namespace
{
	// The offset of the size-prefixed block that ends the stored form.
	int32 FindTrailingBlock(const TArray<uint8>& Bytes)
	{
		for (int32 Offset = 0; Offset + 4 <= Bytes.Num(); Offset++)
		{
			int32 Size = 0;
			FMemory::Memcpy(&Size, Bytes.GetData() + Offset, 4);
			if (Size == Bytes.Num() - Offset && Size >= 4)
			{
				return Offset;
			}
		}
		return -1;
	}

	// Inserts Count bytes (or removes -Count) at Offset inside the trailing block, fixing its size.
	TArray<uint8> ResizeBlock(const TArray<uint8>& Bytes, const int32 Block, const int32 Offset, const int32 Count)
	{
		TArray<uint8> Result = Bytes;
		if (Count >= 0)
		{
			Result.InsertZeroed(Offset, Count);
		}
		else
		{
			Result.RemoveAt(Offset, -Count);
		}
		int32 Size = 0;
		FMemory::Memcpy(&Size, Result.GetData() + Block, 4);
		Size += Count;
		FMemory::Memcpy(Result.GetData() + Block, &Size, 4);
		return Result;
	}
}

TEST(VoxelSculptVolumeBlockTest, ComponentsStoreTheirDataUnlessAnAssetHoldsIt)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	const TArray<uint8> Saved = WriteObject(*NewVolumeSculpt(Root)->GetComponent());

	AVoxelSculptVolume* Loaded = NewVolumeSculpt();
	ASSERT_TRUE(ReadObject(*Loaded->GetComponent(), Saved));
	EXPECT_EQ(Loaded->SculptDataOwner->Data.GetHash(), Root.GetHash());

	// With an external asset only the flag is stored, and loading leaves the data to the binding.
	AVoxelSculptVolume* WithAsset = NewVolumeSculpt(Root);
	WithAsset->GetComponent()->ExternalAsset = NewObject<UVoxelSculptVolumeAsset>();
	const TArray<uint8> FlagOnly = WriteObject(*WithAsset->GetComponent());
	EXPECT_LT(FlagOnly.Num(), Saved.Num() - 64);
	const FVoxelBulkPtr Kept = MakeVolumeRoot({{FIntVector(1, 2, 3), MakeNearPtr(1.f)}});
	AVoxelSculptVolume* Other = NewVolumeSculpt(Kept);
	Other->GetComponent()->ExternalAsset = WithAsset->GetComponent()->ExternalAsset;
	ASSERT_TRUE(ReadObject(*Other->GetComponent(), FlagOnly));
	EXPECT_EQ(Other->SculptDataOwner->Data.GetHash(), Kept.GetHash());
}

TEST(VoxelSculptVolumeBlockTest, OldComponentBlocksHaveNoAssetFlagAndNewerOnesMaySayMore)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	const TArray<uint8> Saved = WriteObject(*NewVolumeSculpt(Root)->GetComponent());
	const int32 Block = FindTrailingBlock(Saved);
	ASSERT_GE(Block, 0);

	// Version 3 wrote the data right after the block size.
	const TArray<uint8> Version3 = ResizeBlock(Saved, Block, Block + 4, -4);
	AVoxelSculptVolume* Old = NewVolumeSculpt();
	ASSERT_TRUE(ReadObject(*Old->GetComponent(), Version3, 3));
	EXPECT_EQ(Old->SculptDataOwner->Data.GetHash(), Root.GetHash());

	// Bytes a later writer appended inside the block are skipped.
	const TArray<uint8> Longer = ResizeBlock(Saved, Block, Saved.Num(), 24);
	AVoxelSculptVolume* Newer = NewVolumeSculpt();
	ASSERT_TRUE(ReadObject(*Newer->GetComponent(), Longer));
	EXPECT_EQ(Newer->SculptDataOwner->Data.GetHash(), Root.GetHash());
}

TEST(VoxelSculptVolumeBlockTest, AComponentWhoseChunksDoNotLoadFailsTheLevelSave)
{
	AVoxelSculptVolume* Actor = NewVolumeSculpt(MakeUnloadableVolumeRoot());
	FMessageLog Log;
	TArray<uint8> Bytes;
	FMemoryWriter Writer(Bytes, true);
	FObjectAndNameAsStringProxyArchive Proxy(Writer, false);
	Actor->GetComponent()->Serialize(Proxy);
	EXPECT_TRUE(Proxy.IsError() || Writer.IsError());
	EXPECT_TRUE(Log.Contains(TEXT("Failed to save")));
}

// Streamed data whose chunks were never loaded: an inline write loads them from the storage first.
TEST(VoxelSculptVolumeBlockTest, AStreamedAssetWrittenInlineLoadsItsChunksFirst)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	UVoxelSculptVolumeAsset* Asset = NewObject<UVoxelSculptVolumeAsset>();
	Asset->bEnableStreaming = true;
	Asset->SetData(Root);
	UVoxelSculptVolumeAsset* Loaded = NewObject<UVoxelSculptVolumeAsset>();
	ASSERT_TRUE(ReadObject(*Loaded, WriteObject(*Asset)));
	ASSERT_FALSE(GetVolumeRoot(Loaded->Data).Chunks.GetEntries()[0].Chunk.IsLoaded());

	Loaded->bEnableStreaming = false;
	const TArray<uint8> Inline = WriteObject(*Loaded);
	UVoxelSculptVolumeAsset* Reloaded = NewObject<UVoxelSculptVolumeAsset>();
	ASSERT_TRUE(ReadObject(*Reloaded, Inline));
	EXPECT_EQ(Reloaded->Data.GetHash(), Root.GetHash());
}

TEST(VoxelSculptVolumeBlockTest, OldAssetsHaveNoStreamingFlag)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	UVoxelSculptVolumeAsset* Asset = NewObject<UVoxelSculptVolumeAsset>();
	Asset->SetData(Root);
	const TArray<uint8> Saved = WriteObject(*Asset);
	const int32 Block = FindTrailingBlock(Saved);
	ASSERT_GE(Block, 0);

	UVoxelSculptVolumeAsset* Loaded = NewObject<UVoxelSculptVolumeAsset>();
	ASSERT_TRUE(ReadObject(*Loaded, ResizeBlock(Saved, Block, Block + 4, -4), 5));
	EXPECT_EQ(Loaded->Data.GetHash(), Root.GetHash());
}

TEST(VoxelSculptVolumeBlockTest, EveryPrefixOfAComponentOrAssetBlockIsRefusedAndKeepsTheData)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	const FVoxelBulkPtr Kept = MakeVolumeRoot({{FIntVector(7, 0, 0), MakeNearPtr(7.f)}});

	const TArray<uint8> Component = WriteObject(*NewVolumeSculpt(Root)->GetComponent());
	AVoxelSculptVolume* Target = NewVolumeSculpt(Kept);
	for (int32 Size = 0; Size < Component.Num(); Size++)
	{
		EXPECT_FALSE(ReadObject(*Target->GetComponent(), TArray<uint8>(Component.GetData(), Size))) << "component prefix of " << Size << " bytes";
		EXPECT_EQ(Target->SculptDataOwner->Data.GetHash(), Kept.GetHash());
	}

	for (const bool bStreaming : {false, true})
	{
		SCOPED_TRACE(bStreaming ? "streamed" : "inline");
		UVoxelSculptVolumeAsset* Asset = NewObject<UVoxelSculptVolumeAsset>();
		Asset->bEnableStreaming = bStreaming;
		Asset->SetData(Root);
		const TArray<uint8> Saved = WriteObject(*Asset);

		UVoxelSculptVolumeAsset* Loaded = NewObject<UVoxelSculptVolumeAsset>();
		Loaded->SetData(Kept);
		for (int32 Size = 0; Size < Saved.Num(); Size++)
		{
			EXPECT_FALSE(ReadObject(*Loaded, TArray<uint8>(Saved.GetData(), Size))) << "asset prefix of " << Size << " bytes";
			EXPECT_EQ(Loaded->Data.GetHash(), Kept.GetHash());
		}
	}
}

namespace
{
	// Binds as a level does: the component names the asset and hands out its stamp.
	void Bind(AVoxelSculptVolume& Actor, UVoxelSculptVolumeAsset* Asset)
	{
		Actor.GetComponent()->ExternalAsset = Asset;
		(void)Actor.GetComponent()->GetStamp();
	}
}

TEST(VoxelSculptVolumeBlockTest, BindingMovesASculptIntoAnEmptyAssetAndFollowsAFullOne)
{
	const FVoxelBulkPtr Root = MakeTestRoot();
	AVoxelSculptVolume* Actor = NewVolumeSculpt(Root);
	const TSharedPtr<FVoxelSculptVolumeLocalOwner> Owner = Actor->SculptDataOwner->AsLocalOwner();
	ASSERT_TRUE(Owner);

	// An empty asset takes the sculpt over.
	UVoxelSculptVolumeAsset* Empty = NewObject<UVoxelSculptVolumeAsset>();
	Bind(*Actor, Empty);
	EXPECT_EQ(Empty->Data.GetHash(), Root.GetHash());
	EXPECT_EQ(&*Owner->GetBulkLoader(), static_cast<FVoxelBulkLoader*>(Empty->Storage.Get()));

	// A full one replaces the sculpt, and its later changes reach it.
	const FVoxelBulkPtr AssetRoot = MakeVolumeRoot({{FIntVector(3, 3, 3), MakeNearPtr(3.f)}});
	UVoxelSculptVolumeAsset* Full = NewObject<UVoxelSculptVolumeAsset>();
	Full->SetData(AssetRoot);
	Bind(*Actor, Full);
	EXPECT_EQ(Owner->Data.GetHash(), AssetRoot.GetHash());
	const FVoxelBulkPtr Edited = MakeVolumeRoot({{FIntVector(4, 3, 3), MakeNearPtr(4.f)}});
	Full->SetData(Edited);
	EXPECT_EQ(Owner->Data.GetHash(), Edited.GetHash());

	// The previous asset no longer acts on it.
	Empty->SetData(Root);
	EXPECT_EQ(Owner->Data.GetHash(), Edited.GetHash());

	// Unbound, the sculpt is kept and stored with the level from then on.
	Bind(*Actor, nullptr);
	EXPECT_EQ(Owner->Data.GetHash(), Edited.GetHash());
	Full->SetData(AssetRoot);
	EXPECT_EQ(Owner->Data.GetHash(), Edited.GetHash());
}

TEST(VoxelSculptVolumeBlockTest, UnbindingKeepsTheLoaderWhenChunksDoNotLoad)
{
	AVoxelSculptVolume* Actor = NewVolumeSculpt(MakeTestRoot());
	const TSharedPtr<FVoxelSculptVolumeLocalOwner> Owner = Actor->SculptDataOwner->AsLocalOwner();
	ASSERT_TRUE(Owner);
	UVoxelSculptVolumeAsset* Asset = NewObject<UVoxelSculptVolumeAsset>();
	Asset->SetData(MakeTestRoot());
	Bind(*Actor, Asset);
	const TSharedRef<FVoxelBulkLoader> AssetLoader = Owner->GetBulkLoader();

	// A streamed root whose chunks cannot all be read keeps the loader that may still have them.
	Owner->SetData(MakeUnloadableVolumeRoot());
	FMessageLog Log;
	Bind(*Actor, nullptr);
	EXPECT_EQ(&*Owner->GetBulkLoader(), &*AssetLoader);
	EXPECT_TRUE(Log.Contains(TEXT("could not be loaded")));
}
