// What height and volume sculpt assets store after their properties: inline and streamed round
// trips, and streamed data whose chunks the asset's storage cannot hold.

#include "SculptObjectArchiveTestUtilities.h"
#include "VolumeSculptSaveTestUtilities.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Volume/VoxelSculptVolumeAsset.h"
#include "Sculpt/VoxelSculptSavePayload.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkStorage.h"

#include "SculptKindTestNames.h"

#include <gtest/gtest.h>

using namespace SculptObjectArchiveTest;

namespace
{
	// Each kind's asset, a root of several chunks and the root's first chunk.
	struct FHeightAssets
	{
		static constexpr const char* Name = "Height";
		using FAsset = UVoxelSculptHeightAsset;

		static FVoxelBulkPtr MakeRoot()
		{
			using namespace SculptHeightTest;
			return SculptHeightTest::MakeRoot({{3, MakeNearPtr(4.f)}, {99, MakeNearPtr(-2.5f)}}, FIntPoint(2, -1), 40);
		}
		static const FVoxelBulkPtr& GetFirstChunk(const FVoxelBulkPtr& Root)
		{
			return SculptHeightTest::GetRoot(Root).FarChunks.GetEntries()[0].Chunk;
		}
	};

	struct FVolumeAssets
	{
		static constexpr const char* Name = "Volume";
		using FAsset = UVoxelSculptVolumeAsset;

		static FVoxelBulkPtr MakeRoot()
		{
			return VolumeSculptSaveTest::MakeTestRoot();
		}
		static const FVoxelBulkPtr& GetFirstChunk(const FVoxelBulkPtr& Root)
		{
			return VolumeSculptSaveTest::GetVolumeRoot(Root).Chunks.GetEntries()[0].Chunk;
		}
	};
}

template <typename KindType>
class VoxelSculptAssetTest : public testing::Test
{
};

using FSculptAssetKinds = testing::Types<FHeightAssets, FVolumeAssets>;
TYPED_TEST_SUITE(VoxelSculptAssetTest, FSculptAssetKinds, FSculptKindTestNames);

TYPED_TEST(VoxelSculptAssetTest, AssetsRoundTripInlineAndStreamed)
{
	using FAsset = typename TypeParam::FAsset;
	const FVoxelBulkPtr Root = TypeParam::MakeRoot();
	for (const bool bStreaming : {false, true})
	{
		SCOPED_TRACE(bStreaming ? "streamed" : "inline");
		FAsset* Asset = NewObject<FAsset>();
		Asset->bEnableStreaming = bStreaming;
		Asset->SetData(Root);
		const TArray<uint8> Saved = WriteObject(*Asset);

		FAsset* Loaded = NewObject<FAsset>();
		ASSERT_TRUE(ReadObject(*Loaded, Saved));
		EXPECT_EQ(Loaded->Data.GetHash(), Root.GetHash());
		if (bStreaming)
		{
			// The root at once, its chunks only when someone loads them from the storage.
			EXPECT_FALSE(TypeParam::GetFirstChunk(Loaded->Data).IsLoaded());
			ASSERT_TRUE(FVoxelSculptSaveUtilities::LoadFully(Loaded->Data, *Loaded->Storage));
			EXPECT_TRUE(TypeParam::GetFirstChunk(Loaded->Data).IsLoaded());

			// Loaded, the same data written inline read back whole.
			Loaded->bEnableStreaming = false;
			FAsset* Reloaded = NewObject<FAsset>();
			ASSERT_TRUE(ReadObject(*Reloaded, WriteObject(*Loaded)));
			EXPECT_EQ(Reloaded->Data.GetHash(), Root.GetHash());
		}
	}
}

// Data taken from another streamed asset whose chunks were never loaded: this asset's storage
// cannot hold them, the save says so, and the rest of the asset is still written.
TYPED_TEST(VoxelSculptAssetTest, StreamingDataOfAnotherAssetsStorageFailsToSave)
{
	using FAsset = typename TypeParam::FAsset;
	FAsset* Asset = NewObject<FAsset>();
	Asset->bEnableStreaming = true;
	Asset->SetData(TypeParam::MakeRoot());
	FAsset* Loaded = NewObject<FAsset>();
	ASSERT_TRUE(ReadObject(*Loaded, WriteObject(*Asset)));
	ASSERT_FALSE(TypeParam::GetFirstChunk(Loaded->Data).IsLoaded());

	FAsset* Other = NewObject<FAsset>();
	Other->bEnableStreaming = true;
	Other->SetData(Loaded->Data);
	TArray<FString> Errors;
	TArray<uint8> Saved;
	{
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Errors.Add(Message->ToString()); });
		Saved = WriteObject(*Other);
	}
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].EndsWith(TEXT(" failed to save, see log for more info"))) << TCHAR_TO_UTF8(*Errors[0]);
	EXPECT_TRUE(Errors[0].Contains(Other->GetName())) << TCHAR_TO_UTF8(*Errors[0]);
	// Saved data whose storage misses its root load as an error, keeping what the reader had.
	FAsset* Reader = NewObject<FAsset>();
	const FVoxelBulkHash Before = Reader->Data.GetHash();
	EXPECT_FALSE(ReadObject(*Reader, Saved));
	EXPECT_EQ(Reader->Data.GetHash(), Before);
}
