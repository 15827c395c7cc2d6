// What height sculpt components and assets store after their properties: round trips, the
// external-asset flag and truncated blocks. What both kinds' assets share is in
// VoxelSculptAssetTests.cpp.

#include "Sculpt/SculptHeightActorTestUtilities.h"
#include "Sculpt/SculptObjectArchiveTestUtilities.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"

#include <gtest/gtest.h>

using namespace SculptHeightTest;
using namespace SculptObjectArchiveTest;

namespace
{
	// Two near tiles, so that a saved block has real chunk data to lose when it is cut short.
	FVoxelBulkPtr MakeBlockRoot()
	{
		return MakeRoot({{3, MakeNearPtr(4.f)}, {99, MakeNearPtr(-2.5f)}}, FIntPoint(2, -1), 40);
	}
}

// Covers the two forms a component can store: its own data, which must give back the same root
// hash, or just a flag when an external asset is set.
TEST(VoxelSculptHeightBlockTest, ComponentsStoreTheirDataUnlessAnAssetHoldsIt)
{
	const FVoxelBulkPtr Root = MakeBlockRoot();
	const TArray<uint8> Saved = WriteObject(*NewSculpt(Root)->Component);

	AVoxelSculptHeight* Loaded = NewSculpt();
	ASSERT_TRUE(ReadObject(*Loaded->Component, Saved));
	EXPECT_EQ(Loaded->Runtime->Data.GetHash(), Root.GetHash());

	// With an external asset only the flag is stored, and loading leaves the data to the binding.
	AVoxelSculptHeight* WithAsset = NewSculpt(Root);
	WithAsset->Component->ExternalAsset = NewObject<UVoxelSculptHeightAsset>();
	const TArray<uint8> FlagOnly = WriteObject(*WithAsset->Component);
	// The margin of 64 bytes makes sure that the chunk data itself is absent, as a small
	// difference could come from the properties alone.
	EXPECT_LT(FlagOnly.Num(), Saved.Num() - 64);
	// Other holds a root unlike the saved one, so its hash would change if the load replaced or
	// cleared the data.
	AVoxelSculptHeight* Other = NewSculpt(MakeRoot({{1, MakeNearPtr(1.f)}}));
	const FVoxelBulkHash Before = Other->Runtime->Data.GetHash();
	Other->Component->ExternalAsset = WithAsset->Component->ExternalAsset;
	ASSERT_TRUE(ReadObject(*Other->Component, FlagOnly));
	EXPECT_EQ(Other->Runtime->Data.GetHash(), Before);
}


TEST(VoxelSculptHeightBlockTest, EveryPrefixOfAComponentOrAssetBlockIsRefusedAndKeepsTheRoot)
{
	const FVoxelBulkPtr Root = MakeBlockRoot();
	const FVoxelBulkPtr Kept = MakeRoot({{7, MakeNearPtr(7.f)}});

	const TArray<uint8> Component = WriteObject(*NewSculpt(Root)->Component);
	// One target serves all prefixes, and its hash is checked after each, so the first prefix that
	// alters the root is the one reported.
	AVoxelSculptHeight* Target = NewSculpt(Kept);
	for (int32 Size = 0; Size < Component.Num(); Size++)
	{
		const TArray<uint8> Prefix(Component.GetData(), Size);
		EXPECT_FALSE(ReadObject(*Target->Component, Prefix)) << "component prefix of " << Size << " bytes";
		EXPECT_EQ(Target->Runtime->Data.GetHash(), Kept.GetHash());
	}

	// The asset is written once with streaming on and once with it off, and the prefixes of both
	// forms must be refused.
	for (const bool bStreaming : {false, true})
	{
		SCOPED_TRACE(bStreaming ? "streamed" : "inline");
		UVoxelSculptHeightAsset* Asset = NewObject<UVoxelSculptHeightAsset>();
		// Set before the data is handed over and the asset is written, so that the saved bytes are
		// in the form being tested.
		Asset->bEnableStreaming = bStreaming;
		Asset->SetData(Root);
		const TArray<uint8> Saved = WriteObject(*Asset);

		UVoxelSculptHeightAsset* Loaded = NewObject<UVoxelSculptHeightAsset>();
		// Gives the loading asset a root of its own, so that a refused prefix has something to
		// preserve.
		Loaded->SetData(Kept);
		for (int32 Size = 0; Size < Saved.Num(); Size++)
		{
			const TArray<uint8> Prefix(Saved.GetData(), Size);
			EXPECT_FALSE(ReadObject(*Loaded, Prefix)) << "asset prefix of " << Size << " bytes";
			EXPECT_EQ(Loaded->Data.GetHash(), Kept.GetHash());
		}
	}
}
