#pragma once

#include "CoreTypes.h"

// The UE5 object versions of saved data that loaders here test. A package written by this build
// carries the latest; an archive that was never told otherwise reads with it too.
enum class EUnrealEngineObjectUE5Version : int32
{
	INITIAL_VERSION = 1000,
	// Vectors, rotators, quaternions and the like are stored as doubles from this version on;
	// earlier saves hold floats.
	LARGE_WORLD_COORDINATES = 1004,

	AUTOMATIC_VERSION_PLUS_ONE,
	AUTOMATIC_VERSION = AUTOMATIC_VERSION_PLUS_ONE - 1
};

// The object version an archive reads or writes with.
struct FPackageFileVersion
{
	int32 FileVersionUE5 = int32(EUnrealEngineObjectUE5Version::AUTOMATIC_VERSION);

	static FPackageFileVersion CreateUE5Version(const EUnrealEngineObjectUE5Version Version)
	{
		FPackageFileVersion Result;
		Result.FileVersionUE5 = int32(Version);
		return Result;
	}

	friend bool operator<(const FPackageFileVersion& A, const EUnrealEngineObjectUE5Version B) { return A.FileVersionUE5 < int32(B); }
	friend bool operator>=(const FPackageFileVersion& A, const EUnrealEngineObjectUE5Version B) { return A.FileVersionUE5 >= int32(B); }
	friend bool operator==(const FPackageFileVersion& A, const FPackageFileVersion& B) { return A.FileVersionUE5 == B.FileVersionUE5; }
};
