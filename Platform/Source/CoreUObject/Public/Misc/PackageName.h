/*
 * Translates between long package names and filenames through static functions that share one set
 * of mount points, so a root has to be registered before names under it can be mapped to disk.
 * Purely textual helpers split paths and need no mount point.
 */
#pragma once

#include "CoreMinimal.h"

// Long package names ("/Game/Maps/Level") and the files they live in.
class FPackageName
{
public:
	// Maps "/Root/" names to a content directory on disk.
	static void RegisterMountPoint(const FString& RootPath, const FString& ContentPath);
	static void UnRegisterMountPoint(const FString& RootPath, const FString& ContentPath);
	static void GetRegisteredMountPoints(TArray<FString>& OutRootPaths);
	static bool TryConvertLongPackageNameToFilename(const FString& InLongPackageName, FString& OutFilename, const FString& InExtension = FString());
	static FString LongPackageNameToFilename(const FString& InLongPackageName, const FString& InExtension = FString());
	static bool TryConvertFilenameToLongPackageName(const FString& InFilename, FString& OutPackageName);
	static bool IsValidLongPackageName(const FString& InLongPackageName, bool bIncludeReadOnlyRoots = false, FText* OutReason = nullptr);
	static bool DoesPackageExist(const FString& LongPackageName, FString* OutFilename = nullptr);
	// The dot is part of the returned text, so it can be appended directly to a path without an
	// extension.
	static FString GetAssetPackageExtension() { return TEXT(".uasset"); }
	static FString GetMapPackageExtension() { return TEXT(".umap"); }
	// "/Game/A/B.C" -> "/Game/A/B".
	static FString ObjectPathToPackageName(const FString& InObjectPath);
	// "/Game/A/B.C" -> "C".
	static FString ObjectPathToObjectName(const FString& InObjectPath);
	static FString GetShortName(const FString& LongName);
	static FName GetShortFName(FName LongName);
	// The closing slash is part of the prefix: "/Script/Engine" matches, while "/Script" and
	// "/Scripts/Engine" do not.
	static bool IsScriptPackage(const FString& LongName) { return LongName.StartsWith(TEXT("/Script/")); }
	static FString GetLongPackagePath(const FString& InLongPackageName);
};
