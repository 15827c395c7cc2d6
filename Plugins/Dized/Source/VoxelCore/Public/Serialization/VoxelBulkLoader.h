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
//
// A load may carry a hint: a small record that tells a loader fetching bytes from elsewhere (a
// server) where the value sits. Loaders that find values by hash alone ignore it; the hint of
// the first request of a hash in flight is the one handed on.
class FVoxelBulkLoader : public TSharedFromThis<FVoxelBulkLoader>
{
public:
	FVoxelBulkLoader() = default;
	virtual ~FVoxelBulkLoader() = default;

	// An empty array when the hash is unknown.
	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) = 0;
	// Null when the hash is unknown or the read fails.
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) = 0;

	TVoxelFuture<TArray<uint8>> LoadAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint = nullptr);

private:
	FVoxelSpinLock Lock;
	TVoxelHashMap<FVoxelBulkHash, TVoxelFuture<TArray<uint8>>> PendingLoads;
};
