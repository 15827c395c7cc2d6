/*
 * Tests of asset registry queries and change events, run against one shared registry. Assets are
 * fed in as hand-built disk records under /RegistryEvents/, so results can be told apart from
 * whatever else the registry lists. The first test loads the module and compares filters; the
 * second fetches the registry with GetChecked and logs its events as text. Both remove the records
 * they added, since the registry outlives a test.
 */
#include "ObjectTestTypes.h"
#include "TestHelpers.h"

#include "AssetRegistry/AssetRegistryModule.h"
#include "Modules/ModuleManager.h"

#include <gtest/gtest.h>

namespace
{
	FAssetData MakeDiskAsset(const TCHAR* Package, const TCHAR* Name, const UClass* Class, const TCHAR* TagValue = nullptr)
	{
		FAssetData Asset;
		Asset.PackageName = FName(Package);
		// Cuts at the last slash: "/RegistryEvents/A/Base" has it at index 17, which leaves
		// "/RegistryEvents/A".
		Asset.PackagePath = FName(*FString(Package).Left(FString(Package).Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd)));
		Asset.AssetName = FName(Name);
		Asset.AssetClassPath = FTopLevelAssetPath(Class);
		if (TagValue)
		{
			Asset.TagsAndValues.Add(TPair<FName, FString>(FName(TEXT("Value")), TagValue));
		}
		return Asset;
	}

	TArray<FString> Names(const TArray<FAssetData>& Assets)
	{
		TArray<FString> Result;
		for (const FAssetData& Asset : Assets)
		{
			if (Asset.PackageName.ToString().StartsWith(TEXT("/RegistryEvents/")))
			{
				Result.Add(Asset.AssetName.ToString());
			}
		}
		return Result;
	}
}

TEST(AssetRegistryTest, FilterMatchesClassesPathsAndOnDiskOnly)
{
	IAssetRegistry& Registry = FModuleManager::LoadModuleChecked<FAssetRegistryModule>(TEXT("AssetRegistry")).Get();
	Registry.AddDiskAssetForTesting(MakeDiskAsset(TEXT("/RegistryEvents/A/Base"), TEXT("Base"), UTestObject::StaticClass()));
	Registry.AddDiskAssetForTesting(MakeDiskAsset(TEXT("/RegistryEvents/A/Deep/Derived"), TEXT("Derived"), UTestDerivedObject::StaticClass()));
	Registry.AddDiskAssetForTesting(MakeDiskAsset(TEXT("/RegistryEvents/B/Owner"), TEXT("Owner"), UTestOwner::StaticClass()));
	UPackage* Package = CreatePackage(TEXT("/RegistryEvents/A/Loaded"));
	// Loaded exists in memory and is not added as a disk record, which is what separates the
	// on-disk filter from the others.
	UTestObject* Loaded = NewObject<UTestObject>(Package, TEXT("Loaded"), RF_Public | RF_Standalone);

	struct FCase
	{
		const char* What;
		FARFilter Filter;
		TArray<FString> Expected;
	};
	FARFilter Exact;
	Exact.ClassPaths.Add(FTopLevelAssetPath(UTestObject::StaticClass()));
	FARFilter Recursive = Exact;
	Recursive.bRecursiveClasses = true;
	FARFilter OnDisk = Recursive;
	OnDisk.bIncludeOnlyOnDiskAssets = true;
	FARFilter Path;
	Path.PackagePaths.Add(FName(TEXT("/RegistryEvents/A")));
	FARFilter RecursivePath = Path;
	RecursivePath.bRecursivePaths = true;
	// Owner is in none of the lists: its class is not matched by the UTestObject filters and its
	// path is outside A. Derived sits one folder deeper, so it needs the recursive path. The
	// comparison is ordered, with Loaded ahead of the disk records.
	const FCase Cases[] = {
		{"exact class", Exact, {TEXT("Loaded"), TEXT("Base")}},
		{"with subclasses", Recursive, {TEXT("Loaded"), TEXT("Base"), TEXT("Derived")}},
		{"on disk only", OnDisk, {TEXT("Base"), TEXT("Derived")}},
		{"one path", Path, {TEXT("Loaded"), TEXT("Base")}},
		{"paths below", RecursivePath, {TEXT("Loaded"), TEXT("Base"), TEXT("Derived")}},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FAssetData> Assets;
		EXPECT_TRUE(Registry.GetAssets(Case.Filter, Assets));
		EXPECT_EQ(Names(Assets), Case.Expected) << Case.What;
	}

	// Drops the flags that keep Loaded and marks it as garbage, so that it does not linger as a
	// live asset after the test.
	Loaded->ClearFlags(RF_Public | RF_Standalone);
	Loaded->MarkAsGarbage();
	for (const TCHAR* Path : {TEXT("/RegistryEvents/A/Base.Base"), TEXT("/RegistryEvents/A/Deep/Derived.Derived"), TEXT("/RegistryEvents/B/Owner.Owner")})
	{
		Registry.RemoveDiskAssetForTesting(FSoftObjectPath(Path));
	}
	TArray<FAssetData> Left;
	Registry.GetAssets(OnDisk, Left);
	EXPECT_TRUE(Names(Left).IsEmpty());
}

TEST(AssetRegistryTest, EventsReportAddedUpdatedAndFilesLoaded)
{
	IAssetRegistry& Registry = IAssetRegistry::GetChecked();
	TArray<FString> Log;
	const FDelegateHandle Added = Registry.OnAssetAdded().AddLambda([&](const FAssetData& Asset) { Log.Add(TEXT("added ") + Asset.GetTagValueRef(TEXT("Value"))); });
	const FDelegateHandle Updated = Registry.OnAssetUpdatedOnDisk().AddLambda([&](const FAssetData& Asset)
	{
		// Handlers may query the registry: events are raised outside its lock.
		TArray<FAssetData> Found;
		// Looking the asset up by its own path shows that the entry was replaced: one listed, not
		// two.
		FARFilter Filter;
		Filter.SoftObjectPaths.Add(Asset.GetSoftObjectPath());
		Registry.GetAssets(Filter, Found);
		Log.Add(FString::Printf(TEXT("updated %s (%d listed)"), *Asset.GetTagValueRef(TEXT("Value")), Found.Num()));
	});
	const FDelegateHandle Loaded = Registry.OnFilesLoaded().AddLambda([&] { Log.Add(TEXT("files loaded")); });

	EXPECT_FALSE(Registry.IsLoadingAssets());
	Registry.SetLoadingAssetsForTesting(true);
	EXPECT_TRUE(Registry.IsLoadingAssets());
	Registry.AddDiskAssetForTesting(MakeDiskAsset(TEXT("/RegistryEvents/E/Asset"), TEXT("Asset"), UTestObject::StaticClass(), TEXT("1")));
	// Same package and name as before with a new tag value, so this counts as an update rather
	// than a second addition.
	Registry.AddDiskAssetForTesting(MakeDiskAsset(TEXT("/RegistryEvents/E/Asset"), TEXT("Asset"), UTestObject::StaticClass(), TEXT("2")));
	Registry.SetLoadingAssetsForTesting(false);
	// Repeating the call raises no further event: the log below holds "files loaded" once.
	Registry.SetLoadingAssetsForTesting(false);
	EXPECT_FALSE(Registry.IsLoadingAssets());
	EXPECT_EQ(Log, TArray<FString>({TEXT("added 1"), TEXT("updated 2 (1 listed)"), TEXT("files loaded")}));

	// The handlers capture locals by reference, so they have to go before this scope ends.
	Registry.OnAssetAdded().Remove(Added);
	Registry.OnAssetUpdatedOnDisk().Remove(Updated);
	Registry.OnFilesLoaded().Remove(Loaded);
	Registry.RemoveDiskAssetForTesting(FSoftObjectPath(TEXT("/RegistryEvents/E/Asset.Asset")));
}
