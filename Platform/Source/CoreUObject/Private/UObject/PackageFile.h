#pragma once

#include "CoreMinimal.h"

class UPackage;

// The platform's package file: a header with the export table and asset tags, then each
// export's tagged properties, then a checksum of everything before it.
namespace UE::CoreUObject::Private
{
	struct FPackageExportEntry
	{
		FString ClassPath;
		int32 OuterIndex = INDEX_NONE;
		FString ObjectName;
		uint32 ObjectFlags = 0;
		bool bIsAsset = false;
		TArray<TPair<FString, FString>> Tags;
		int64 DataOffset = 0;
		int64 DataSize = 0;
	};

	struct FPackageFileSummary
	{
		FString PackageName;
		TArray<FPackageExportEntry> Exports;
	};

	bool WritePackageFile(const FPackageFileSummary& Summary, const TArray<uint8>& ExportData, TArray<uint8>& OutBytes);
	// Checks and reads a whole file; OutError says what is wrong with it.
	bool ReadPackageFile(TConstArrayView<uint8> Bytes, FPackageFileSummary& OutSummary, int64& OutDataStart, FString& OutError);
	UPackage* LoadPackageFromFile(UPackage* InOuter, const FString& Filename, uint32 LoadFlags);
	UPackage* LoadPackageBytes(UPackage* InOuter, TConstArrayView<uint8> Bytes, uint32 LoadFlags);
}
