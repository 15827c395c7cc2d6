/*
 * Maps three-dimensional chunk coordinates to unowned pointers, with null as the value for removal
 * and absence; lookups on an existing tree bump a relaxed atomic counter.
 */
#include "VoxelVolumeChunkTree.h"

void FVoxelVolumeChunkTree::SetChunk(const int32 X, const int32 Y, const int32 Z, const void* Chunk)
{
	if (Chunk)
	{
		Chunks.Add(FIntVector(X, Y, Z), Chunk);
	}
	else
	{
		Chunks.Remove(FIntVector(X, Y, Z));
	}
}

const void* FVoxelVolumeChunkTree::FindChunk(const FVoxelVolumeChunkTree* Tree, const int32 X, const int32 Y, const int32 Z)
{
	if (!Tree)
	{
		return nullptr;
	}
	Tree->NumLookups.fetch_add(1, std::memory_order_relaxed);
	return Tree->Chunks.FindRef(FIntVector(X, Y, Z));
}
