// The metadata registry's record of channel assets on disk, from the asset registry.

#include "Metadata/VoxelMetadataRegistry.h"
#include "Metadata/VoxelMetadata.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Messages/VoxelMessage.h"
#include "AssetRegistry/AssetRegistryModule.h"

namespace
{
	FAssetData MakeDiskChannel(const TCHAR* Name, const UClass* Class, const TCHAR* GuidTag)
	{
		FAssetData Asset;
		Asset.PackageName = FName(*(FString(TEXT("/MetadataScan/")) + Name));
		Asset.PackagePath = FName(TEXT("/MetadataScan"));
		Asset.AssetName = FName(Name);
		Asset.AssetClassPath = FTopLevelAssetPath(Class);
		if (GuidTag)
		{
			Asset.TagsAndValues.Add(TPair<FName, FString>(FName(TEXT("VoxelMetadataGuid")), GuidTag));
		}
		return Asset;
	}
}

TEST(VoxelMetadataAssetScanTest, RecordsTaggedChannelsOnDisk)
{
	IAssetRegistry& AssetRegistry = IAssetRegistry::GetChecked();
	const FGuid OnDisk(0x10, 0x20, 0x30, 0x40);
	const FGuid Loaded(0x11, 0x21, 0x31, 0x41);
	UVoxelFloatMetadata* LoadedChannel = NewObject<UVoxelFloatMetadata>();
	LoadedChannel->Guid = Loaded;

	TArray<FString> Messages;
	FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message)
	{
		Messages.Add(Message->ToString());
	});

	// Before the registry starts: found by its scan.
	AssetRegistry.AddDiskAssetForTesting(MakeDiskChannel(TEXT("Before"), UVoxelFloatMetadata::StaticClass(), *OnDisk.ToString(EGuidFormats::Digits)));
	{
		FVoxelMetadataRegistry Registry;
		// Registered before the scan runs: skipped by it.
		Registry.FindOrAddMetadata(FVoxelObjectPtr(LoadedChannel));
		AssetRegistry.AddDiskAssetForTesting(MakeDiskChannel(TEXT("LoadedOne"), UVoxelFloatMetadata::StaticClass(), *Loaded.ToString(EGuidFormats::Digits)));
		Registry.Initialize();
		const TOptional<FSoftObjectPath> Path = Registry.FindUnloadedAssetPath(OnDisk);
		ASSERT_TRUE(Path.IsSet());
		EXPECT_EQ(Path->ToString(), TEXT("/MetadataScan/Before.Before"));
		EXPECT_FALSE(Registry.FindUnloadedAssetPath(Loaded).IsSet());

		// Later additions arrive through the asset-added event.
		const FGuid Later(0x12, 0x22, 0x32, 0x42);
		AssetRegistry.AddDiskAssetForTesting(MakeDiskChannel(TEXT("Later"), UVoxelLinearColorMetadata::StaticClass(), *Later.ToString(EGuidFormats::Digits)));
		EXPECT_TRUE(Registry.FindUnloadedAssetPath(Later).IsSet());

		// Ignored: zeros, text that is no GUID, assets of other classes.
		Messages.Reset();
		AssetRegistry.AddDiskAssetForTesting(MakeDiskChannel(TEXT("Zeros"), UVoxelFloatMetadata::StaticClass(), TEXT("00000000000000000000000000000000")));
		AssetRegistry.AddDiskAssetForTesting(MakeDiskChannel(TEXT("Garbled"), UVoxelFloatMetadata::StaticClass(), TEXT("not a guid")));
		AssetRegistry.AddDiskAssetForTesting(MakeDiskChannel(TEXT("Other"), UVoxelAsset::StaticClass(), *FGuid(9, 9, 9, 9).ToString(EGuidFormats::Digits)));
		EXPECT_FALSE(Registry.FindUnloadedAssetPath(FGuid()).IsSet());
		EXPECT_FALSE(Registry.FindUnloadedAssetPath(FGuid(9, 9, 9, 9)).IsSet());
		EXPECT_TRUE(Messages.IsEmpty());

		AssetRegistry.AddDiskAssetForTesting(MakeDiskChannel(TEXT("Untagged"), UVoxelFloatMetadata::StaticClass(), nullptr));
		// The process's own registry hears the event too.
		ASSERT_FALSE(Messages.IsEmpty());
		for (const FString& Message : Messages)
		{
			EXPECT_EQ(Message, TEXT("Metadata Untagged has no GUID asset registry tag. Re-save it to fix."));
		}

		// A save naming the unloaded channel says so and fails.
		Messages.Reset();
		FVoxelMetadataRef Ref;
		EXPECT_FALSE(Registry.FindMetadataByGuid(OnDisk, Ref));
		EXPECT_EQ(Ref.Index, -1);
		ASSERT_EQ(Messages.Num(), 1);
		EXPECT_TRUE(Messages[0].StartsWith(TEXT("Metadata /MetadataScan/Before.Before is referenced by a save but is not loaded."))) << TCHAR_TO_UTF8(*Messages[0]);
	}
	// The destroyed registry left the events: this must not reach it.
	AssetRegistry.AddDiskAssetForTesting(MakeDiskChannel(TEXT("AfterDestruction"), UVoxelFloatMetadata::StaticClass(), *FGuid(7, 7, 7, 7).ToString(EGuidFormats::Digits)));

	for (const TCHAR* Name : {TEXT("Before"), TEXT("LoadedOne"), TEXT("Later"), TEXT("Zeros"), TEXT("Garbled"), TEXT("Other"), TEXT("Untagged"), TEXT("AfterDestruction")})
	{
		AssetRegistry.RemoveDiskAssetForTesting(MakeDiskChannel(Name, UVoxelFloatMetadata::StaticClass(), nullptr).GetSoftObjectPath());
	}
}

TEST(VoxelMetadataAssetScanTest, ScanWaitsForTheFilesToLoad)
{
	IAssetRegistry& AssetRegistry = IAssetRegistry::GetChecked();
	const FGuid Guid(0x13, 0x23, 0x33, 0x43);
	AssetRegistry.SetLoadingAssetsForTesting(true);
	// Listed before the registry subscribes: only the scan can find it.
	const FAssetData Asset = MakeDiskChannel(TEXT("WhileLoading"), UVoxelNormalMetadata::StaticClass(), *Guid.ToString(EGuidFormats::Digits));
	AssetRegistry.AddDiskAssetForTesting(Asset);
	{
		FVoxelMetadataRegistry Registry;
		Registry.Initialize();
		EXPECT_FALSE(Registry.FindUnloadedAssetPath(Guid).IsSet()) << "no scan while the asset registry loads";
		AssetRegistry.SetLoadingAssetsForTesting(false);
		EXPECT_TRUE(Registry.FindUnloadedAssetPath(Guid).IsSet());
	}
	// The destroyed registry's one-shot subscription is gone with it.
	AssetRegistry.SetLoadingAssetsForTesting(true);
	AssetRegistry.SetLoadingAssetsForTesting(false);
	AssetRegistry.RemoveDiskAssetForTesting(Asset.GetSoftObjectPath());
}
