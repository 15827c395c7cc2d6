#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkLoader.h"

// The loader of data held fully in memory: every request is answered at once with no bytes.
class FVoxelEmptyBulkLoader : public FVoxelBulkLoader
{
public:
	TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash) override
	{
		return MakeShared<TArray<uint8>>();
	}
	TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash) override
	{
		return nullptr;
	}
};
