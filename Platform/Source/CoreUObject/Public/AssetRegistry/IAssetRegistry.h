#pragma once

#include "AssetRegistry/AssetData.h"
#include "CoreMinimal.h"

// Lists assets without loading them: the packages under every mounted content directory (read
// from their headers) and the assets in loaded packages.
class IAssetRegistry
{
public:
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
};
