/*
 * Answers asset queries from two sources: asset objects in memory, and a list of entries read from
 * package files. A scan turns package paths into files, reads each file's summary and replaces
 * that file's entries under the mutex; the added and updated events go out once the lock is
 * released. Queries go through ForEachAsset, which visits loaded assets first and then the disk
 * entries not already seen. Its visitors run with the mutex held during the disk pass, so they
 * must not call anything that locks it again. FAssetData carries the description of one asset and
 * can find or load the object it names.
 */
#include "AssetRegistry/IAssetRegistry.h"
#include "AssetRegistry/AssetRegistryModule.h"

#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/PackageName.h"
#include "Modules/ModuleManager.h"
#include "UObject/Class.h"
#include "UObject/Package.h"
#include "UObject/UObjectIterator.h"
#include "../UObject/PackageFile.h"

#include <atomic>
#include <mutex>

DEFINE_LOG_CATEGORY_STATIC(LogAssetRegistry, Log, All);

using namespace UE::CoreUObject::Private;

// A null asset leaves the default-constructed data. For an asset in package /Game/Maps/Town,
// PackagePath becomes /Game/Maps.
FAssetData::FAssetData(const UObject* InAsset)
{
	if (!InAsset)
	{
		return;
	}
	const UPackage* Package = InAsset->GetOutermost();
	PackageName = Package->GetFName();
	PackagePath = FName(*FPackageName::GetLongPackagePath(PackageName.ToString()));
	AssetName = InAsset->GetFName();
	AssetClassPath = FTopLevelAssetPath(InAsset->GetClass());
	TArray<FAssetRegistryTag> Tags;
	InAsset->GetAssetRegistryTags(Tags);
	for (const FAssetRegistryTag& Tag : Tags)
	{
		TagsAndValues.Add(TPair<FName, FString>(Tag.Name, Tag.Value));
	}
}

UObject* FAssetData::GetAsset() const
{
	return GetSoftObjectPath().TryLoad();
}

// With bLoad false nothing is loaded, so the result is null unless the object is already in
// memory.
UObject* FAssetData::FastGetAsset(bool bLoad) const
{
	return bLoad ? GetAsset() : GetSoftObjectPath().ResolveObject();
}

// Looks the class up without loading it, so it returns null for a class that is not in memory, and
// IsInstanceOf then answers false.
UClass* FAssetData::GetClass() const
{
	return FindObject<UClass>(*AssetClassPath.ToString());
}

bool FAssetData::IsInstanceOf(const UClass* BaseClass) const
{
	const UClass* Class = GetClass();
	return Class && Class->IsChildOf(BaseClass);
}

// The first entry with this tag wins. OutValue is left untouched when the tag is missing.
bool FAssetData::GetTagValue(FName Tag, FString& OutValue) const
{
	for (const TPair<FName, FString>& Entry : TagsAndValues)
	{
		if (Entry.Key == Tag)
		{
			OutValue = Entry.Value;
			return true;
		}
	}
	return false;
}

// Returns an empty string for a missing tag; use GetTagValue to tell that from a tag whose value
// is empty.
FString FAssetData::GetTagValueRef(FName Tag) const
{
	FString Value;
	GetTagValue(Tag, Value);
	return Value;
}

namespace
{
	class FAssetRegistryImpl final : public IAssetRegistry
	{
	public:
		bool GetAssetsByClass(FTopLevelAssetPath ClassPathName, TArray<FAssetData>& OutAssetData, bool bSearchSubClasses) const override
		{
			const UClass* BaseClass = FindObject<UClass>(*ClassPathName.ToString());
			ForEachAsset([&](const FAssetData& Asset)
			{
				// Comparing paths first finds direct instances even when the class itself is not
				// in memory. The subclass test needs the loaded class, so without it just the
				// exact matches are returned.
				bool bMatch = Asset.AssetClassPath == ClassPathName;
				if (!bMatch && bSearchSubClasses && BaseClass)
				{
					bMatch = Asset.IsInstanceOf(BaseClass);
				}
				if (bMatch)
				{
					OutAssetData.Add(Asset);
				}
			});
			return true;
		}

		bool GetAssetsByPackageName(FName PackageName, TArray<FAssetData>& OutAssetData) const override
		{
			ForEachAsset([&](const FAssetData& Asset)
			{
				if (Asset.PackageName == PackageName)
				{
					OutAssetData.Add(Asset);
				}
			});
			return true;
		}

		bool GetAssetsByPath(FName PackagePath, TArray<FAssetData>& OutAssetData, bool bRecursive) const override
		{
			const FString Path = PackagePath.ToString();
			ForEachAsset([&](const FAssetData& Asset)
			{
				const FString AssetPath = Asset.PackagePath.ToString();
				// The added slash keeps the match on whole folder names: /Game/Map takes in
				// /Game/Map/Old but not /Game/Maps. PackagePath is expected without a trailing
				// slash of its own.
				if (Asset.PackagePath == PackagePath || (bRecursive && AssetPath.StartsWith(Path + TEXT("/"))))
				{
					OutAssetData.Add(Asset);
				}
			});
			return true;
		}

		FAssetData GetAssetByObjectPath(const FSoftObjectPath& ObjectPath) const override
		{
			FAssetData Result;
			ForEachAsset([&](const FAssetData& Asset)
			{
				// Keeps the first match. Loaded assets are visited first, so a live object takes
				// precedence over its disk entry.
				if (!Result.IsValid() && Asset.GetSoftObjectPath() == ObjectPath)
				{
					Result = Asset;
				}
			});
			return Result;
		}

		bool GetAllAssets(TArray<FAssetData>& OutAssetData) const override
		{
			ForEachAsset([&](const FAssetData& Asset) { OutAssetData.Add(Asset); });
			return true;
		}

		void SearchAllAssets(bool bSynchronousSearch) override
		{
			TArray<FString> Roots;
			FPackageName::GetRegisteredMountPoints(Roots);
			ScanPathsSynchronous(Roots, true);
		}

		void ScanPathsSynchronous(const TArray<FString>& InPaths, bool bForceRescan) override
		{
			TArray<FString> Files;
			for (const FString& Path : InPaths)
			{
				FString Directory;
				// Mount roots end in a slash and are matched as prefixes, so /Game has to become
				// /Game/ to be found.
				FString Root = Path.EndsWith(TEXT("/")) ? Path : Path + TEXT("/");
				// A path under no mount point is skipped and the remaining paths are still
				// scanned.
				if (!FPackageName::TryConvertLongPackageNameToFilename(Root, Directory))
				{
					continue;
				}
				TArray<FString> Found;
				IFileManager::Get().FindFilesRecursive(Found, *Directory, TEXT("*.uasset"), true, false);
				Files.Append(Found);
				Found.Reset();
				IFileManager::Get().FindFilesRecursive(Found, *Directory, TEXT("*.umap"), true, false);
				Files.Append(Found);
			}
			ScanFilesSynchronous(Files, bForceRescan);
		}

		void ScanFilesSynchronous(const TArray<FString>& InFilePaths, bool bForceRescan) override
		{
			// Changes are collected under the lock and announced after it. The mutex is not
			// recursive, so a listener that queried the registry during a locked broadcast would
			// deadlock.
			TArray<FAssetData> Added;
			TArray<FAssetData> Updated;
			{
				std::scoped_lock Lock(Mutex);
				ScanFilesLocked(InFilePaths, Added, Updated);
			}
			for (const FAssetData& Asset : Added)
			{
				AssetAddedEvent.Broadcast(Asset);
			}
			for (const FAssetData& Asset : Updated)
			{
				AssetUpdatedOnDiskEvent.Broadcast(Asset);
			}
		}

		void WaitForCompletion() override
		{
		}

		bool IsLoadingAssets() const override
		{
			return bLoadingAssets;
		}

		// An asset must pass each filter field that is filled in, and within a field one matching
		// entry is enough. An empty field restricts nothing, so two package paths and one class
		// mean "in either path, and of that class".
		bool GetAssets(const FARFilter& Filter, TArray<FAssetData>& OutAssetData, bool bSkipARFilteredAssets) const override
		{
			TArray<const UClass*> BaseClasses;
			// Classes are resolved once, before the walk. One that is not in memory is left out
			// here and can still match by its exact path.
			if (Filter.bRecursiveClasses)
			{
				for (const FTopLevelAssetPath& ClassPath : Filter.ClassPaths)
				{
					if (const UClass* Class = FindObject<UClass>(*ClassPath.ToString()))
					{
						BaseClasses.Add(Class);
					}
				}
			}
			auto Matches = [&](const FAssetData& Asset)
			{
				if (!Filter.PackageNames.IsEmpty() && !Filter.PackageNames.Contains(Asset.PackageName))
				{
					return false;
				}
				if (!Filter.SoftObjectPaths.IsEmpty() && !Filter.SoftObjectPaths.Contains(Asset.GetSoftObjectPath()))
				{
					return false;
				}
				if (!Filter.PackagePaths.IsEmpty())
				{
					const FString AssetPath = Asset.PackagePath.ToString();
					bool bPathMatch = false;
					for (const FName& Path : Filter.PackagePaths)
					{
						bPathMatch |= Asset.PackagePath == Path || (Filter.bRecursivePaths && AssetPath.StartsWith(Path.ToString() + TEXT("/")));
					}
					if (!bPathMatch)
					{
						return false;
					}
				}
				if (!Filter.ClassPaths.IsEmpty() && !Filter.ClassPaths.Contains(Asset.AssetClassPath))
				{
					bool bSubclass = false;
					for (const UClass* BaseClass : BaseClasses)
					{
						bSubclass |= Asset.IsInstanceOf(BaseClass);
					}
					if (!bSubclass)
					{
						return false;
					}
				}
				return true;
			};
			// Asking for on-disk assets turns off the pass over loaded objects, so an asset that
			// is also loaded is reported with the tags stored in its file.
			ForEachAsset([&](const FAssetData& Asset)
			{
				if (Matches(Asset))
				{
					OutAssetData.Add(Asset);
				}
			}, !Filter.bIncludeOnlyOnDiskAssets);
			return true;
		}

		FFilesLoadedEvent& OnFilesLoaded() override
		{
			return FilesLoadedEvent;
		}

		FAssetAddedEvent& OnAssetAdded() override
		{
			return AssetAddedEvent;
		}

		FAssetUpdatedOnDiskEvent& OnAssetUpdatedOnDisk() override
		{
			return AssetUpdatedOnDiskEvent;
		}

		void SetLoadingAssetsForTesting(const bool bLoading) override
		{
			// The exchange returns the old value in the same atomic step, so the event goes out
			// just on the change from loading to not loading. Setting false twice does not
			// announce it again.
			const bool bWasLoading = bLoadingAssets.exchange(bLoading);
			if (bWasLoading && !bLoading)
			{
				FilesLoadedEvent.Broadcast();
			}
		}

		void AddDiskAssetForTesting(const FAssetData& Asset) override
		{
			bool bReplaced = false;
			{
				std::scoped_lock Lock(Mutex);
				bReplaced = DiskAssets.RemoveAll([&Asset](const FDiskAsset& Existing) { return Existing.Data == Asset; }) > 0;
				// The empty Filename ties the entry to no file, so a rescan of real files leaves
				// it in place.
				DiskAssets.Add(FDiskAsset{FString(), Asset});
			}
			if (bReplaced)
			{
				AssetUpdatedOnDiskEvent.Broadcast(Asset);
			}
			else
			{
				AssetAddedEvent.Broadcast(Asset);
			}
		}

		// Drops the entry without raising an event. A loaded object with this path is still
		// reported by queries that include loaded assets.
		void RemoveDiskAssetForTesting(const FSoftObjectPath& ObjectPath) override
		{
			std::scoped_lock Lock(Mutex);
			DiskAssets.RemoveAll([&ObjectPath](const FDiskAsset& Existing) { return Existing.Data.GetSoftObjectPath() == ObjectPath; });
		}

	private:
		// The caller must hold Mutex. Changes are handed back through the two arrays so that the
		// caller can broadcast them after unlocking.
		void ScanFilesLocked(const TArray<FString>& InFilePaths, TArray<FAssetData>& OutAdded, TArray<FAssetData>& OutUpdated)
		{
			for (const FString& File : InFilePaths)
			{
				TArray<FAssetData> Previous;
				// The old entries go before the file is read, so a file that has been deleted or
				// can no longer be parsed drops out of the registry. Their copies in Previous
				// decide whether an asset found again counts as updated or added.
				DiskAssets.RemoveAll([&File, &Previous](const FDiskAsset& Asset)
				{
					if (Asset.Filename != File)
					{
						return false;
					}
					Previous.Add(Asset.Data);
					return true;
				});
				TArray<uint8> Bytes;
				FPackageFileSummary Summary;
				int64 DataStart = 0;
				FString Error;
				if (!FFileHelper::LoadFileToArray(Bytes, *File) || !ReadPackageFile(Bytes, Summary, DataStart, Error))
				{
					// Error stays empty when the file could not be loaded, since the parser is not
					// reached then.
					UE_LOG(LogAssetRegistry, Warning, TEXT("skipping %s: %s"), *File, Error.IsEmpty() ? TEXT("cannot read it") : *Error);
					continue;
				}
				for (const FPackageExportEntry& Entry : Summary.Exports)
				{
					if (!Entry.bIsAsset)
					{
						continue;
					}
					FDiskAsset Asset;
					Asset.Filename = File;
					// The package name comes from the summary inside the file, not from the file's
					// location.
					Asset.Data.PackageName = FName(*Summary.PackageName);
					Asset.Data.PackagePath = FName(*FPackageName::GetLongPackagePath(Summary.PackageName));
					Asset.Data.AssetName = FName(*Entry.ObjectName);
					Asset.Data.AssetClassPath = FTopLevelAssetPath(Entry.ClassPath);
					for (const TPair<FString, FString>& Tag : Entry.Tags)
					{
						Asset.Data.TagsAndValues.Add(TPair<FName, FString>(FName(*Tag.Key), Tag.Value));
					}
					(Previous.Contains(Asset.Data) ? OutUpdated : OutAdded).Add(Asset.Data);
					DiskAssets.Add(Asset);
				}
			}
		}

		struct FDiskAsset
		{
			FString Filename;
			FAssetData Data;
		};

		// Loaded assets first (their tags are current), then scanned ones not in memory.
		template<typename VisitorType>
		void ForEachAsset(VisitorType&& Visitor, const bool bIncludeLoaded = true) const
		{
			// Remembers what the loaded pass reported so the disk pass does not repeat it. With
			// bIncludeLoaded false it stays empty and the disk entries are all visited.
			TArray<FAssetData> Seen;
			for (FObjectIterator It; bIncludeLoaded && It; ++It)
			{
				// Leaves out packages themselves and objects that live in /Script/ packages.
				if (It->IsAsset() && !It->IsA(UPackage::StaticClass()) && !It->GetOutermost()->GetName().StartsWith(TEXT("/Script/")))
				{
					FAssetData Asset(*It);
					Visitor(Asset);
					Seen.Add(Asset);
				}
			}
			// Taken after the object pass, so the lock covers the disk list alone. It is held
			// while Visitor runs on the entries.
			std::scoped_lock Lock(Mutex);
			for (const FDiskAsset& Asset : DiskAssets)
			{
				if (!Seen.Contains(Asset.Data))
				{
					Visitor(Asset.Data);
				}
			}
		}

		mutable std::mutex Mutex;
		TArray<FDiskAsset> DiskAssets;
		// Atomic because it is read and exchanged without taking Mutex.
		std::atomic<bool> bLoadingAssets{false};
		FFilesLoadedEvent FilesLoadedEvent;
		FAssetAddedEvent AssetAddedEvent;
		FAssetUpdatedOnDiskEvent AssetUpdatedOnDiskEvent;
	};
}

IAssetRegistry* IAssetRegistry::Get()
{
	// Built on the first call and owned by this function; callers must not delete the pointer.
	static FAssetRegistryImpl Registry;
	return &Registry;
}

IMPLEMENT_MODULE(FAssetRegistryModule, AssetRegistry)
