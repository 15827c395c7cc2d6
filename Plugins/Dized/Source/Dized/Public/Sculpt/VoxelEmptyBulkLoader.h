#pragma once

// A bulk loader that knows no bytes: every load fails. Given to sculpt data that hold every chunk
// in memory (a new root, a loaded save), so a chunk that is somehow missing fails cleanly.

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkLoader.h"

class FVoxelEmptyBulkLoader : public FVoxelBulkLoader
{
public:
	// Already complete, with an empty array.
	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override;
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override;
};

// The name volume sculpts use for it.
using FVoxelNullBulkLoader = FVoxelEmptyBulkLoader;
