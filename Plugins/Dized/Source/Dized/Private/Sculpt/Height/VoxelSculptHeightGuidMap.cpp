/*
 * Keeps one shared table from GUID to sculpt root, with a lock around every store and lookup so
 * that threads can share it.
 */
#include "Sculpt/Height/VoxelSculptHeightGuidMap.h"

FVoxelSculptHeightGuidMap& FVoxelSculptHeightGuidMap::Get()
{
	static FVoxelSculptHeightGuidMap Map;
	return Map;
}

void FVoxelSculptHeightGuidMap::Set(const FGuid& Guid, const FVoxelBulkPtr& Root)
{
	FScopeLock ScopeLock(&Lock);
	Map.Add(Guid, Root);
}

FVoxelBulkPtr FVoxelSculptHeightGuidMap::Find(const FGuid& Guid) const
{
	FScopeLock ScopeLock(&Lock);
	const FVoxelBulkPtr* Root = Map.Find(Guid);
	// An unknown GUID gives an empty pointer.
	return Root ? *Root : FVoxelBulkPtr();
}
