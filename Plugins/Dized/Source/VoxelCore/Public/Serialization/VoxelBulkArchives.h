#pragma once

#include "CoreMinimal.h"
#include "Misc/SecureHash.h"
#include "Serialization/ArchiveProxy.h"
#include "Serialization/VoxelArchive.h"
#include "Serialization/VoxelBulkData.h"

// The archives bulk values are written through. A bulk pointer picks its form from the name of
// the archive it meets (proxies answer with the inner archive's name), so these classes differ
// from the byte archives mostly by name:
//   "FVoxelBulkPtrWriter", "FVoxelBulkHasherArchive": children are written as their 16-byte hash;
//   "FVoxelBulkPtrReader": children are read back as unloaded pointers;
//   "FVoxelBulkPtrDependencyCollector": writes nothing, gathers the children;
//   "FVoxelBulkPtrShallowArchive": a pass-through proxy, hashes while saving or loading.

class FVoxelBulkPtrWriter : public FVoxelArchiveWriter
{
public:
	virtual FString GetArchiveName() const override
	{
		return TEXT("FVoxelBulkPtrWriter");
	}
};

class FVoxelBulkPtrReader : public FVoxelArchiveReader
{
public:
	using FVoxelArchiveReader::FVoxelArchiveReader;

	virtual FString GetArchiveName() const override
	{
		return TEXT("FVoxelBulkPtrReader");
	}
};

// Writes nowhere: every byte feeds a SHA-1.
class FVoxelBulkHasherArchive : public FArchive
{
public:
	using FArchive::operator<<;

	FVoxelBulkHasherArchive();

	virtual void Serialize(void* Data, int64 Length) override;
	virtual FString GetArchiveName() const override
	{
		return TEXT("FVoxelBulkHasherArchive");
	}

	// The first 16 bytes of the digest; the archive is spent afterwards.
	FVoxelBulkHash Finalize();

private:
	FSHA1 Sha;
};

class FVoxelBulkPtrDependencyCollector : public FArchive
{
public:
	using FArchive::operator<<;

	TArray<FVoxelBulkPtr> BulkPtrs;

	FVoxelBulkPtrDependencyCollector();

	virtual FString GetArchiveName() const override
	{
		return TEXT("FVoxelBulkPtrDependencyCollector");
	}
	// Names and object references write nothing here.
	virtual FArchive& operator<<(FName& Value) override
	{
		return *this;
	}
	virtual FArchive& operator<<(UObject*& Value) override
	{
		return *this;
	}
};

class FVoxelBulkPtrShallowArchive : public FArchiveProxy
{
public:
	using FArchiveProxy::operator<<;

	explicit FVoxelBulkPtrShallowArchive(FArchive& Inner)
		: FArchiveProxy(Inner)
	{
	}

	virtual FString GetArchiveName() const override
	{
		return TEXT("FVoxelBulkPtrShallowArchive");
	}
};

namespace FVoxelUtilities
{
	// The bulk pointers a value refers to, in the order its Serialize meets them.
	TArray<FVoxelBulkPtr> CollectBulkPtrs(FVoxelBulkData& Value);
}
