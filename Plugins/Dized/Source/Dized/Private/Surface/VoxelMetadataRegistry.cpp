/*
 * Numbers metadata objects from 0 in order of first request, under a lock; null gives -1.
 */
#include "Surface/VoxelMetadataRegistry.h"

int32 FVoxelMetadataRegistry::FindOrAddMetadata(const FVoxelObjectPtr& Metadata)
{
	if (Metadata.IsNull())
	{
		return -1;
	}
	Lock.Lock();
	int32 Index;
	if (const int32* Existing = MetadataToIndex.Find(Metadata))
	{
		Index = *Existing;
	}
	else
	{
		Index = MetadataToIndex.Num();
		MetadataToIndex.Add(Metadata, Index);
	}
	Lock.Unlock();
	return Index;
}
