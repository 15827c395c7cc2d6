// Surface type assets: the GUID tag, loading, seeds, and the registry's scan of the asset registry.

#include "VoxelSurfaceTypeTestTypes.h"

#include "AssetRegistry/IAssetRegistry.h"
#include "TestGameThread.h"
#include "UObject/Package.h"

namespace
{
	// Builds asset registry entries by hand and runs the surface type registry against them, so no
	// package has to exist on disk. DiskAsset makes an entry, AddOnDisk puts it into the
	// process-wide asset registry, and the fixture takes it out again when the test ends. What the
	// registry learnt is read back through the message it logs: LoadError looks a GUID up and
	// returns the text, and NotLoaded gives the text expected for a known path. Messages is shared
	// by all these checks and LoadError clears it, so messages of a scan must be checked before
	// the first lookup.
	const FName GuidTag(TEXT("VoxelSurfaceTypeGuid"));

	// The object path comes out as /SurfaceTypeScan/Name.Name, which is the form the expected
	// messages quote. A null Tag leaves the GUID tag out altogether, which the scan treats
	// differently from a tag with unreadable text.
	FAssetData DiskAsset(const TCHAR* Name, const UClass* Class, const TCHAR* Tag)
	{
		FAssetData Asset;
		Asset.PackageName = FName(*(FString(TEXT("/SurfaceTypeScan/")) + Name));
		Asset.PackagePath = FName(TEXT("/SurfaceTypeScan"));
		Asset.AssetName = FName(Name);
		Asset.AssetClassPath = FTopLevelAssetPath(Class);
		if (Tag)
		{
			Asset.TagsAndValues.Add(TPair<FName, FString>(GuidTag, Tag));
		}
		return Asset;
	}

	// Exactly eight characters from A to Z. "Forest" fails on both its length and its lower case,
	// so a seed given by hand cannot pass for a random one.
	bool IsSeedText(const FString& Text)
	{
		bool bLetters = Text.Len() == 8;
		for (const TCHAR Char : Text)
		{
			bLetters &= Char >= TEXT('A') && Char <= TEXT('Z');
		}
		return bLetters;
	}
}

class FVoxelSurfaceTypeScanTest : public FVoxelSurfaceTypeRegistryTest
{
protected:
	// Paths to remove in TearDown. A path can be in here twice, as Rock is when a test updates its
	// entry.
	TArray<FSoftObjectPath> Added;

	// The asset registry outlives the test, so the loading flag and the added entries are put back
	// here; left in place, they would be seen by the next scan.
	void TearDown() override
	{
		IAssetRegistry& AssetRegistry = IAssetRegistry::GetChecked();
		AssetRegistry.SetLoadingAssetsForTesting(false);
		for (const FSoftObjectPath& Path : Added)
		{
			AssetRegistry.RemoveDiskAssetForTesting(Path);
		}
		FVoxelSurfaceTypeRegistryTest::TearDown();
	}

	// Tests must add entries through here rather than directly, or TearDown does not know of them.
	void AddOnDisk(const FAssetData& Asset)
	{
		IAssetRegistry::GetChecked().AddDiskAssetForTesting(Asset);
		Added.Add(Asset.GetSoftObjectPath());
	}

	// The error a save naming Guid reports, or "" when it loads.
	FString LoadError(const FGuid& Guid)
	{
		// Cleared first, so that the last message can only come from this lookup.
		Messages.Reset();
		FVoxelSurfaceType Type;
		Registry->FindSurfaceTypeByGuid(Guid, Type);
		return Messages.IsEmpty() ? FString() : Messages.Last();
	}

	// Compared as a whole string, so a change to the wording of the registry's message has to be
	// made here as well.
	static FString NotLoaded(const TCHAR* Path)
	{
		return FString::Printf(TEXT("Surface Type %s is referenced by a save but is not loaded. Hard-reference it from your GameInstance (or any always-loaded object) so it loads before the save is applied."), Path);
	}
};

TEST_F(FVoxelSurfaceTypeRegistryTest, AssetsPublishTheirGuidAndRegisterWhenLoaded)
{
	UVoxelSurfaceTypeAsset* Asset = New(TEXT("Tagged"), FGuid(0x0A0B0C0D, 1, 2, 0xFFFFFFFF));
	TArray<FAssetRegistryTag> Tags;
	Asset->GetAssetRegistryTags(Tags);
	const FAssetRegistryTag* Tag = Tags.FindByPredicate([](const FAssetRegistryTag& Each) { return Each.Name == GuidTag; });
	ASSERT_NE(Tag, nullptr);
	// Four groups of eight hex digits without separators; the 1 and the 2 keep their leading
	// zeros.
	EXPECT_EQ(Tag->Value, TEXT("0A0B0C0D0000000100000002FFFFFFFF"));
	EXPECT_EQ(Tag->Type, FAssetRegistryTag::TT_Hidden);

	UVoxelTestSmartSurfaceType* Smart = New<UVoxelTestSmartSurfaceType>(TEXT("Smart"));
	// The smart type registers first and still gets 3, while the plain asset gets 2: the value
	// follows the kind of type, not the order of loading.
	Smart->PostLoad();
	Asset->PostLoad();
	FVoxelSurfaceType Found;
	EXPECT_TRUE(Registry->FindSurfaceTypeByGuid(Asset->Guid, Found));
	EXPECT_EQ(Found.GetRawValue(), 2);
	EXPECT_TRUE(Registry->FindSurfaceTypeByGuid(Smart->Guid, Found));
	EXPECT_EQ(Found.GetRawValue(), 3);
}

TEST_F(FVoxelSurfaceTypeRegistryTest, EmptySeedsAreRandomizedOnTheNextTick)
{
	UPackage* Package = CreatePackage(TEXT("/SurfaceTypeTests/Seeds"));
	// Cleared so that the dirty flag found after the frame comes from what happens below.
	Package->SetDirtyFlag(false);
	UVoxelSurfaceTypeAsset* Empty = NewObject<UVoxelSurfaceTypeAsset>(Package, TEXT("Empty"));
	UVoxelSurfaceTypeAsset* Given = NewObject<UVoxelSurfaceTypeAsset>(Package, TEXT("Given"));
	Given->Seed.Seed = TEXT("Forest");
	UVoxelSurfaceTypeAsset* Gone = NewObject<UVoxelSurfaceTypeAsset>(Package, TEXT("Gone"));
	// Garbage before the tick comes: the delayed work has to get past an object that is no longer
	// valid.
	Gone->MarkAsGarbage();
	EXPECT_TRUE(Empty->Seed.Seed.IsEmpty()) << "not before the creator is done";
	EXPECT_EQ(Empty->BlendSmoothness, 0.5f);

	// Runs the frame in which the delayed seeding happens. A seed set between creation and this
	// point, such as Forest, is kept.
	FTestGameThread::Frame();
	EXPECT_TRUE(IsSeedText(Empty->Seed.Seed));
	EXPECT_EQ(Given->Seed.Seed, TEXT("Forest"));
	EXPECT_TRUE(Package->IsDirty());
	EXPECT_FALSE(Empty->Guid.IsValid()) << "the GUID waits for registration";

	// A copy gets a new seed and keeps the GUID.
	Given->Guid = FGuid::NewGuid();
	// Unlike the tick, a duplicate replaces a seed that is already set: Forest becomes eight
	// random letters.
	Given->PostDuplicate(EDuplicateMode::Normal);
	EXPECT_TRUE(IsSeedText(Given->Seed.Seed));
	const FString First = Given->Seed.Seed;
	const FGuid Guid = Given->Guid;
	Given->PostDuplicate(EDuplicateMode::PIE);
	EXPECT_NE(Given->Seed.Seed, First);
	EXPECT_EQ(Given->Guid, Guid);
	Empty->MarkAsGarbage();
	Given->MarkAsGarbage();
}

TEST_F(FVoxelSurfaceTypeScanTest, FinishedRegistryIsScannedAtOnce)
{
	const FGuid OnDisk = FGuid::NewGuid();
	const FGuid Loaded = FGuid::NewGuid();
	UVoxelSurfaceTypeAsset* LoadedAsset = New(TEXT("Loaded"), Loaded);
	// Building the type registers the asset, so its GUID is already taken when the scan meets
	// LoadedOnDisk.
	const FVoxelSurfaceType LoadedType(LoadedAsset);
	AddOnDisk(DiskAsset(TEXT("Rock"), UVoxelSurfaceTypeAsset::StaticClass(), *OnDisk.ToString()));
	AddOnDisk(DiskAsset(TEXT("Smart"), UVoxelTestSmartSurfaceType::StaticClass(), *FGuid(5, 6, 7, 8).ToString()));
	AddOnDisk(DiskAsset(TEXT("LoadedOnDisk"), UVoxelSurfaceTypeAsset::StaticClass(), *Loaded.ToString()));
	AddOnDisk(DiskAsset(TEXT("Zeros"), UVoxelSurfaceTypeAsset::StaticClass(), TEXT("00000000000000000000000000000000")));
	// A tag that is present but cannot be parsed is passed over without a message; only the entry
	// with no tag is reported.
	AddOnDisk(DiskAsset(TEXT("Garbled"), UVoxelSurfaceTypeAsset::StaticClass(), TEXT("not a guid")));
	AddOnDisk(DiskAsset(TEXT("Untagged"), UVoxelSurfaceTypeAsset::StaticClass(), nullptr));
	// Not surface types: their tags mean nothing here.
	AddOnDisk(DiskAsset(TEXT("Package"), UPackage::StaticClass(), *FGuid(1, 2, 3, 4).ToString()));

	Messages.Reset();
	Registry->Initialize();
	// The whole array is compared, so this also proves that none of the other entries logged
	// anything.
	EXPECT_EQ(Messages, TArray<FString>({TEXT("Surface Type Untagged has no GUID asset registry tag. Re-save it to fix.")}));

	EXPECT_EQ(LoadError(OnDisk), NotLoaded(TEXT("/SurfaceTypeScan/Rock.Rock")));
	EXPECT_EQ(LoadError(FGuid(5, 6, 7, 8)), NotLoaded(TEXT("/SurfaceTypeScan/Smart.Smart")));
	EXPECT_EQ(LoadError(Loaded), TEXT("")) << "a registered GUID is skipped";
	EXPECT_TRUE(LoadError(FGuid(1, 2, 3, 4)).StartsWith(TEXT("Failed to find surface type with GUID 00000001000000020000000300000004.")));

	// Later assets arrive through the events; a second asset with a GUID takes the path over.
	const FGuid Later = FGuid::NewGuid();
	// Initialize has already run, so this path can only have come from the event for an added
	// asset.
	AddOnDisk(DiskAsset(TEXT("Later"), UVoxelSurfaceTypeAsset::StaticClass(), *Later.ToString()));
	EXPECT_EQ(LoadError(Later), NotLoaded(TEXT("/SurfaceTypeScan/Later.Later")));
	AddOnDisk(DiskAsset(TEXT("Duplicate"), UVoxelSurfaceTypeAsset::StaticClass(), *Later.ToString()));
	EXPECT_EQ(LoadError(Later), NotLoaded(TEXT("/SurfaceTypeScan/Duplicate.Duplicate")));

	// Loading the asset at last removes its path.
	UVoxelSurfaceTypeAsset* Rock = New(TEXT("Rock"), OnDisk);
	// Registration happens here, and from then on the lookup finds the type itself and logs
	// nothing.
	const FVoxelSurfaceType RockType(Rock);
	EXPECT_EQ(LoadError(OnDisk), TEXT(""));
	AddOnDisk(DiskAsset(TEXT("Rock"), UVoxelSurfaceTypeAsset::StaticClass(), *OnDisk.ToString()));
	EXPECT_EQ(LoadError(OnDisk), TEXT("")) << "an update of a registered asset leaves the map";
	LoadedAsset->MarkAsGarbage();
	Rock->MarkAsGarbage();
}

TEST_F(FVoxelSurfaceTypeScanTest, LoadingRegistryIsScannedOnceItsFilesAreLoaded)
{
	IAssetRegistry& AssetRegistry = IAssetRegistry::GetChecked();
	const FGuid OnDisk = FGuid::NewGuid();
	// The untagged entry works as a scan counter, since a scan logs one message for it.
	AddOnDisk(DiskAsset(TEXT("Untagged"), UVoxelSurfaceTypeAsset::StaticClass(), nullptr));
	AddOnDisk(DiskAsset(TEXT("Rock"), UVoxelSurfaceTypeAsset::StaticClass(), *OnDisk.ToString()));

	// Has to be set before Initialize, which otherwise scans at once as in the test above.
	AssetRegistry.SetLoadingAssetsForTesting(true);
	Messages.Reset();
	Registry->Initialize();
	EXPECT_TRUE(Messages.IsEmpty()) << "no scan while loading";
	EXPECT_TRUE(LoadError(OnDisk).StartsWith(TEXT("Failed to find surface type")));

	Messages.Reset();
	// Ending the loading state is what starts the postponed scan.
	AssetRegistry.SetLoadingAssetsForTesting(false);
	EXPECT_EQ(CountMessages(TEXT("Untagged has no GUID")), 1);
	EXPECT_EQ(LoadError(OnDisk), NotLoaded(TEXT("/SurfaceTypeScan/Rock.Rock")));

	Messages.Reset();
	// A second round of loading: another scan would report the untagged entry again.
	AssetRegistry.SetLoadingAssetsForTesting(true);
	AssetRegistry.SetLoadingAssetsForTesting(false);
	EXPECT_TRUE(Messages.IsEmpty()) << "scanned once";
}
