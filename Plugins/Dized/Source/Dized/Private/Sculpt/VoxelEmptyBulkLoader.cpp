/*
 * A bulk loader with nothing to load: the async call yields an empty byte array, the sync call
 * null.
 */
#include "Sculpt/VoxelEmptyBulkLoader.h"

TVoxelFuture<TArray<uint8>> FVoxelEmptyBulkLoader::LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
{
	return TVoxelFuture<TArray<uint8>>(MakeShared<TArray<uint8>>());
}

TSharedPtr<TArray<uint8>> FVoxelEmptyBulkLoader::LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
{
	return nullptr;
}
