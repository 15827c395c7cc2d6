#pragma once

#include "CoreMinimal.h"
#include "UObject/SoftObjectPath.h"

// Which assets an asset-registry query returns. Empty lists match everything; each non-empty list
// must match (any of its entries).
//
//     FARFilter Filter;
//     Filter.ClassPaths.Add(FTopLevelAssetPath(UMyAsset::StaticClass()));
//     Filter.bRecursiveClasses = true;
//     IAssetRegistry::GetChecked().GetAssets(Filter, Assets);
struct FARFilter
{
	TArray<FName> PackageNames;
	TArray<FName> PackagePaths;
	TArray<FSoftObjectPath> SoftObjectPaths;
	TArray<FTopLevelAssetPath> ClassPaths;
	// Also match subclasses of ClassPaths (only classes that are in memory can be followed).
	bool bRecursiveClasses = false;
	// Also match packages below PackagePaths.
	bool bRecursivePaths = false;
	// Skip the assets of loaded packages and list only what the scan of the disk found.
	bool bIncludeOnlyOnDiskAssets = false;

	bool IsEmpty() const
	{
		return PackageNames.IsEmpty() && PackagePaths.IsEmpty() && SoftObjectPaths.IsEmpty() && ClassPaths.IsEmpty();
	}
};
