#pragma once

#include "AssetRegistry/ARFilter.h"
#include "AssetRegistry/AssetData.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

// Lists assets without loading them: the packages under every mounted content directory (read
// from their headers) and the assets in loaded packages.
//
// Events are broadcast on the thread that causes them (a scan, a test hook), never under the
// registry's own lock, so handlers may query the registry. A scan reports each asset it finds for
// the first time as added and each one it reads again as updated on disk; the files-loaded event
// fires when the loading state ends (scans here are synchronous, so only the test hook starts one).
class IAssetRegistry
{
public:
	DECLARE_MULTICAST_DELEGATE(FFilesLoadedEvent);
	DECLARE_MULTICAST_DELEGATE_OneParam(FAssetAddedEvent, const FAssetData&);
	DECLARE_MULTICAST_DELEGATE_OneParam(FAssetUpdatedOnDiskEvent, const FAssetData&);

	virtual ~IAssetRegistry() = default;

	static IAssetRegistry* Get();
	static IAssetRegistry& GetChecked() { return *Get(); }

	virtual bool GetAssetsByClass(FTopLevelAssetPath ClassPathName, TArray<FAssetData>& OutAssetData, bool bSearchSubClasses = false) const = 0;
	virtual bool GetAssetsByPackageName(FName PackageName, TArray<FAssetData>& OutAssetData) const = 0;
	virtual bool GetAssetsByPath(FName PackagePath, TArray<FAssetData>& OutAssetData, bool bRecursive = false) const = 0;
	virtual FAssetData GetAssetByObjectPath(const FSoftObjectPath& ObjectPath) const = 0;
	virtual bool GetAllAssets(TArray<FAssetData>& OutAssetData) const = 0;
	// Rescans the mounted content directories (all scans are synchronous here).
	virtual void SearchAllAssets(bool bSynchronousSearch) = 0;
	virtual void ScanPathsSynchronous(const TArray<FString>& InPaths, bool bForceRescan = false) = 0;
	virtual void ScanFilesSynchronous(const TArray<FString>& InFilePaths, bool bForceRescan = false) = 0;
	virtual void WaitForCompletion() = 0;
	virtual bool IsLoadingAssets() const = 0;

	// The assets matching the filter: loaded ones first (their tags are current), then those only
	// on disk, each asset once.
	virtual bool GetAssets(const FARFilter& Filter, TArray<FAssetData>& OutAssetData, bool bSkipARFilteredAssets = true) const = 0;

	virtual FFilesLoadedEvent& OnFilesLoaded() = 0;
	virtual FAssetAddedEvent& OnAssetAdded() = 0;
	virtual FAssetUpdatedOnDiskEvent& OnAssetUpdatedOnDisk() = 0;

	// Test hooks. Entering the loading state holds OnFilesLoaded back until it is left.
	virtual void SetLoadingAssetsForTesting(bool bLoading) = 0;
	// Lists an asset as found on disk (no file behind it) and broadcasts OnAssetAdded, or
	// OnAssetUpdatedOnDisk when an entry of that object path is already listed.
	virtual void AddDiskAssetForTesting(const FAssetData& Asset) = 0;
	virtual void RemoveDiskAssetForTesting(const FSoftObjectPath& ObjectPath) = 0;
};
