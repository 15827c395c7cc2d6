#pragma once

#include "CoreMinimal.h"
#include "Serialization/BulkData.h"
#include "Serialization/VoxelBulkLoader.h"

// A loader that stores values itself: an append-only byte store holding one blob per hash, and
// an index from hash to blob.
//
//     Storage->Save(Roots, MaxWasteMiB * 1048576); // writes only what is new, compacts past MaxWaste
//     Root.LoadAsync(*Storage);                     // reads through the index
//
// Save writes every value reachable from the roots exactly once. When the bytes no longer
// reachable reach MaxWaste the store is rewritten with exactly the reachable blobs, in the
// order they were reached. A failed save or compaction leaves the store as it was. Loads and
// Save may run on any thread; Save holds the storage lock as writer for its whole duration.
class FVoxelBulkStorage : public FVoxelBulkLoader
{
public:
	struct FEntry
	{
		int64 Offset = 0;
		int64 Size = 0;
		TArray<FVoxelBulkHash> Dependencies;
	};

	virtual TVoxelFuture<TArray<uint8>> ReadBlobAsync(int64 Offset, int64 Size) = 0;
	virtual bool ReadBlobSync(int64 Offset, uint8* Destination, int32 Size) = 0;
	virtual bool WriteBlob(int64 Offset, const uint8* Source, int32 Size) = 0;
	virtual bool ReplaceAll(const uint8* Source, int64 Size) = 0;

	// The index finds values by hash: hints are not needed.
	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override;
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override;

	bool Save(TConstArrayView<FVoxelBulkPtr> Roots, int64 MaxWaste);

	int64 GetTotalSize() const
	{
		return TotalSize;
	}
	int32 NumEntries() const
	{
		return Index.Num();
	}
	bool HasEntry(const FVoxelBulkHash& Hash) const;

protected:
	FVoxelRWSpinLock StorageLock;
	int64 TotalSize = 0;
	TVoxelHashMap<FVoxelBulkHash, FEntry> Index;

	// The stored index; loading validates every entry against TotalSize and changes nothing
	// unless all of it reads.
	void SerializeIndex(FArchive& Ar);

private:
	bool Gather(TConstArrayView<FVoxelBulkPtr> Roots, TVoxelHashSet<FVoxelBulkHash>& Reachable, TVoxelHashMap<FVoxelBulkHash, FVoxelBulkPtr>& New) const;
	bool WriteNewValues(const TVoxelHashMap<FVoxelBulkHash, FVoxelBulkPtr>& New);
	bool Compact(const TVoxelHashSet<FVoxelBulkHash>& Reachable);
};

// The storage of a sculpt asset: the blobs live in an engine byte bulk data of the asset and
// are saved and loaded with it.
class FVoxelBulkPayloadStorage : public FVoxelBulkStorage
{
public:
	FVoxelBulkPayloadStorage() = default;

	virtual TVoxelFuture<TArray<uint8>> ReadBlobAsync(int64 Offset, int64 Size) override;
	virtual bool ReadBlobSync(int64 Offset, uint8* Destination, int32 Size) override;
	virtual bool WriteBlob(int64 Offset, const uint8* Source, int32 Size) override;
	virtual bool ReplaceAll(const uint8* Source, int64 Size) override;

	// Loading a stored form that does not hold together sets the archive's error, logs, and
	// leaves an empty storage.
	void Serialize(FArchive& Ar, UObject* Owner);

	int64 GetPayloadSize() const
	{
		return Payload.GetBulkDataSize();
	}

private:
	struct FReadView;

	FVoxelRWSpinLock PayloadLock;
	FByteBulkData Payload;
	FVoxelSpinLock ViewLock;
	TWeakPtr<FReadView> WeakView;

	TSharedPtr<FReadView> GetReadView();
};

namespace FVoxelUtilities
{
	// An already completed future of an empty array for a range outside the data.
	TVoxelFuture<TArray<uint8>> AsyncReadBulkDataRange(const FByteBulkData& BulkData, int64 Offset, int64 Size, EAsyncIOPriorityAndFlags Priority);
}
