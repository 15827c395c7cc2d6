#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelSpinLock.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"

// A source of bulk value bytes by hash. Concurrent loads of one hash share one read: LoadAsync
// asks LoadBytesAsync once per hash in flight. Owned through a shared pointer; loads in flight
// keep only a weak reference to it. Any thread.
class FVoxelBulkLoader : public TSharedFromThis<FVoxelBulkLoader>
{
public:
	FVoxelBulkLoader() = default;
	virtual ~FVoxelBulkLoader() = default;

	// An empty array when the hash is unknown.
	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash) = 0;
	// Null when the hash is unknown or the read fails.
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash) = 0;

	TVoxelFuture<TArray<uint8>> LoadAsync(const FVoxelBulkHash& Hash);

private:
	FVoxelSpinLock Lock;
	TVoxelHashMap<FVoxelBulkHash, TVoxelFuture<TArray<uint8>>> PendingLoads;
};
