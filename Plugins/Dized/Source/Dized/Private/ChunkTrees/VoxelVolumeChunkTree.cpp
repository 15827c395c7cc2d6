/*
 * Keeps opaque chunk pointers under 3D integer coordinates; setting null removes the key, and a
 * lookup on a null tree or an absent key gives null.
 */
#include "ChunkTrees/VoxelVolumeChunkTree.h"

#include "Containers/Map.h"
#include "Math/IntVector.h"

struct FVoxelVolumeChunkTree::FChunks
{
	TMap<FIntVector, const void*> Map;
};

FVoxelVolumeChunkTree::FVoxelVolumeChunkTree()
	: Chunks(std::make_unique<FChunks>())
{
}

FVoxelVolumeChunkTree::~FVoxelVolumeChunkTree() = default;

void FVoxelVolumeChunkTree::SetChunk(const int32 X, const int32 Y, const int32 Z, const void* Chunk)
{
	if (Chunk)
	{
		Chunks->Map.Add(FIntVector(X, Y, Z), Chunk);
	}
	else
	{
		Chunks->Map.Remove(FIntVector(X, Y, Z));
	}
}

const void* FVoxelVolumeChunkTree::FindChunk(const FVoxelVolumeChunkTree* Tree, const int32 X, const int32 Y, const int32 Z)
{
	if (!Tree)
	{
		return nullptr;
	}
	// Relaxed order is enough for a tally: no increment is lost, but it orders no access to the
	// map.
	Tree->NumLookups.fetch_add(1, std::memory_order_relaxed);
	return Tree->Chunks->Map.FindRef(FIntVector(X, Y, Z));
}
