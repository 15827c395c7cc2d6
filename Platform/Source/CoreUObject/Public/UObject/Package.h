#pragma once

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
