#pragma once

// Packages: the outermost objects, and their files. An asset is an object in a package; saving
// writes every non-transient object inside the package, loading makes them again (or fills the
// ones that exist) with references restored by path:
//
//     UPackage* Package = CreatePackage(TEXT("/Game/Maps/First"));
//     UMyAsset* Asset = NewObject<UMyAsset>(Package, TEXT("First"), RF_Public | RF_Standalone);
//     const FString File = FPackageName::LongPackageNameToFilename(Package->GetName(), FPackageName::GetAssetPackageExtension());
//     UPackage::SavePackage(Package, Asset, *File);           // false, logged, old file kept
//
//     UMyAsset* Loaded = LoadObject<UMyAsset>(nullptr, TEXT("/Game/Maps/First.First"));
//     UPackage* FromMemory = LoadPackageFromBytes(Bytes);     // the same, from a file's bytes
//
// Guarantees. A load checks the whole file (checksum, header, export table, classes, every
// export's data) and on any failure returns null with the reason logged and leaves the object
// world as it was: what it made is destroyed, and objects that existed are written only once
// everything has been read. A missing package loads as null. Loads may be started from any
// thread; they run one at a time (a load of the package another thread is loading waits for
// that load to finish, then runs). A reference into a package that this thread is still
// loading, to an object that is not there yet, resolves to null instead of loading the package
// again. Saving writes beside the target and moves the file over it, so a failed save leaves
// the old file whole.

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/UObjectGlobals.h"

struct FSavePackageArgs
{
	// Objects with these flags become the package's assets.
	EObjectFlags TopLevelFlags = RF_Standalone;
	bool bWarnOfLongFilename = false;
	FOutputDevice* Error = nullptr;
};

// The outermost object: "/Script/Module" for compiled-in types, "/Game/..." for assets, and the
// transient package for objects that are never saved.
class UPackage : public UObject
{
	DECLARE_INTRINSIC_CLASS(UPackage, UObject, TEXT("/Script/CoreUObject"))

public:
	UPackage() = default;

	void SetDirtyFlag(bool bInIsDirty) { bDirty = bInIsDirty; }
	bool IsDirty() const { return bDirty; }
	bool MarkPackageDirty() { bDirty = true; return true; }
	void FullyLoad() {}
	const FString& GetLoadedPath() const { return LoadedPath; }
	void SetLoadedPath(const FString& InPath) { LoadedPath = InPath; }

	// Writes every non-transient object inside InOuter to Filename in the platform's package
	// format. Fails (false, message logged) without touching an existing file when anything
	// cannot be written.
	static bool SavePackage(UPackage* InOuter, UObject* InAsset, const TCHAR* Filename, const FSavePackageArgs& SaveArgs = FSavePackageArgs());

	static UPackage* StaticPackageOf(const UObject* Object);

private:
	bool bDirty = false;
	FString LoadedPath;
};

// Loads a package from the bytes of a package file (what SavePackage writes), as LoadPackage
// does from disk: the package is named by the bytes, InOuter (when given) is filled instead.
// Null, with the reason logged, when the bytes are not a whole, valid package; the object world
// is then as it was.
UPackage* LoadPackageFromBytes(TConstArrayView<uint8> Bytes, UPackage* InOuter = nullptr, uint32 LoadFlags = LOAD_None);
