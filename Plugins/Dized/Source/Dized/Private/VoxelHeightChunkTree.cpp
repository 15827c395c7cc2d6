/*
 * Maps two-dimensional chunk coordinates to raw chunk pointers it never frees; setting null
 * removes the entry, and finding nothing gives null.
 */
#include "VoxelHeightChunkTree.h"

void FVoxelHeightChunkTree::SetChunk(const int32 X, const int32 Y, const void* Chunk)
{
	if (Chunk)
	{
		Chunks.Add(FIntPoint(X, Y), Chunk);
	}
	else
	{
		Chunks.Remove(FIntPoint(X, Y));
	}
}

const void* FVoxelHeightChunkTree::FindChunk(const FVoxelHeightChunkTree* Tree, const int32 X, const int32 Y)
{
	if (!Tree)
	{
		return nullptr;
	}
	Tree->NumLookups.fetch_add(1, std::memory_order_relaxed);
	return Tree->Chunks.FindRef(FIntPoint(X, Y));
}
