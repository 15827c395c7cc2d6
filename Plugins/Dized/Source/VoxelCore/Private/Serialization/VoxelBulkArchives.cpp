/*
 * Provides archives that hash a value's serialized bytes or gather the bulk pointers it holds,
 * without storing the bytes.
 */
#include "Serialization/VoxelBulkArchives.h"

#include <cstring>

FVoxelBulkHasherArchive::FVoxelBulkHasherArchive()
{
	SetIsSaving(true);
	SetIsPersistent(true);
	SetWantBinaryPropertySerialization(true);
}

void FVoxelBulkHasherArchive::Serialize(void* Data, const int64 Length)
{
	if (Length > 0)
	{
		Sha.Update(static_cast<const uint8*>(Data), uint64(Length));
	}
}

FVoxelBulkHash FVoxelBulkHasherArchive::Finalize()
{
	const FSHAHash Digest = Sha.Finalize();
	FVoxelBulkHash Hash;
	// Keeps the first 16 of the 20 SHA-1 digest bytes.
	std::memcpy(&Hash.Word0, Digest.Hash, 8);
	std::memcpy(&Hash.Word1, Digest.Hash + 8, 8);
	return Hash;
}

FVoxelBulkPtrDependencyCollector::FVoxelBulkPtrDependencyCollector()
{
	SetIsSaving(true);
	BulkPtrs.Reserve(64);
}

TArray<FVoxelBulkPtr> FVoxelUtilities::CollectBulkPtrs(FVoxelBulkData& Value)
{
	FVoxelBulkPtrDependencyCollector Collector;
	// Each non-null pointer adds itself to the collector without descending into its value, so
	// only direct dependencies are returned.
	Value.Serialize(Collector);
	return MoveTemp(Collector.BulkPtrs);
}
