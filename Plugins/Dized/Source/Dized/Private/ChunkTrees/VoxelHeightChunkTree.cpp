/*
 * Maps 2D chunk coordinates to opaque chunk pointers; storing null erases the entry, so a null
 * lookup result means no chunk or no tree.
 */
#include "ChunkTrees/VoxelHeightChunkTree.h"

#include "Containers/Map.h"
#include "Math/IntPoint.h"

struct FVoxelHeightChunkTree::FChunks
{
	TMap<FIntPoint, const void*> Map;
};

FVoxelHeightChunkTree::FVoxelHeightChunkTree()
	: Chunks(std::make_unique<FChunks>())
{
}

// Defined here because deleting FChunks needs its complete type.
FVoxelHeightChunkTree::~FVoxelHeightChunkTree() = default;

void FVoxelHeightChunkTree::SetChunk(const int32 X, const int32 Y, const void* Chunk)
{
	if (Chunk)
	{
		Chunks->Map.Add(FIntPoint(X, Y), Chunk);
	}
	else
	{
		Chunks->Map.Remove(FIntPoint(X, Y));
	}
}

const void* FVoxelHeightChunkTree::FindChunk(const FVoxelHeightChunkTree* Tree, const int32 X, const int32 Y)
{
	if (!Tree)
	{
		return nullptr;
	}
	Tree->NumLookups.fetch_add(1, std::memory_order_relaxed);
	return Tree->Chunks->Map.FindRef(FIntPoint(X, Y));
}
