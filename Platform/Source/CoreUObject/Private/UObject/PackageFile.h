#pragma once

#include "CoreMinimal.h"
#include "Serialization/ArchiveProxy.h"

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

	// Export data as structures with serializers of their own write it: a raw object reference
	// is kept as path text, as properties keep theirs, and resolves to the object in memory or
	// in its package. A reference to a transient object is saved as none.
	class FPackageReferenceArchive : public FArchiveProxy
	{
	public:
		using FArchiveProxy::FArchiveProxy;
		using FArchiveProxy::operator<<;

		FArchive& operator<<(UObject*& Value) override;
	};

	bool WritePackageFile(const FPackageFileSummary& Summary, const TArray<uint8>& ExportData, TArray<uint8>& OutBytes);
	// Checks and reads a whole file; OutError says what is wrong with it.
	bool ReadPackageFile(TConstArrayView<uint8> Bytes, FPackageFileSummary& OutSummary, int64& OutDataStart, FString& OutError);
	UPackage* LoadPackageFromFile(UPackage* InOuter, const FString& Filename, uint32 LoadFlags);
	UPackage* LoadPackageBytes(UPackage* InOuter, TConstArrayView<uint8> Bytes, uint32 LoadFlags);
}
