#pragma once

#include "CoreMinimal.h"
#include "Render/VoxelMegaMaterialTexturePool.h"

class FVoxelMegaMaterialProxy;
class FVoxelSurfaceTypeBlend;
struct FVoxelChunkMesh;

// The material data of one chunk in its world's GPU pools: per vertex its eight strongest layers
// (render index and weight), per metadata slot its packed values, and a table of 1 + M int32 in
// "Dized.ChunkIndices" pointing at them (element 0 the chunk's first vertex in "Dized.Materials",
// element k the first value of metadata slot k - 1, -1 where the chunk has none). The renderer
// passes only ChunkIndex, the table's offset, to the shaders.
//
//     const TSharedRef<FVoxelChunkMaterialData> Data = FVoxelChunkMaterialData::Create(*Proxy, Pools, *ChunkMesh);
//     VertexFactory.ChunkIndicesIndex = Data->ChunkIndex;   // valid while Data lives
//
// Create runs on any thread, many at once; the bytes reach the GPU at the pools' next tick.
// Dropping the record frees its blocks.

// One texel of "Dized.Materials", read by the shaders as four uint32.
struct FVoxelVertexMaterialLayers
{
	// Ascending; 255 marks an unused slot (weight 0).
	uint8 RenderIndex[8];
	uint8 Weight[8];
};
static_assert(sizeof(FVoxelVertexMaterialLayers) == 16, "one 16-byte texel per vertex");

class FVoxelChunkMaterialData
{
public:
	// Keeps the pools alive while the blocks are in them.
	const TSharedRef<FVoxelMegaMaterialTexturePools> Pools;
	const int32 ChunkIndex;
	// The materials block, the metadata blocks in the order made, the table's block last.
	const TArray<TSharedRef<FVoxelMegaMaterialTexturePoolAllocation>> Allocations;

	FVoxelChunkMaterialData(
		const TSharedRef<FVoxelMegaMaterialTexturePools>& InPools,
		int32 InChunkIndex,
		TArray<TSharedRef<FVoxelMegaMaterialTexturePoolAllocation>> InAllocations);

	static TSharedRef<FVoxelChunkMaterialData> Create(
		const FVoxelMegaMaterialProxy& Proxy,
		const TSharedRef<FVoxelMegaMaterialTexturePools>& Pools,
		const FVoxelChunkMesh& ChunkMesh);

	// The record of one vertex: at most the 8 strongest layers, weights normalised to 255 (all 0
	// when every weight is 0), sorted by render index.
	static FVoxelVertexMaterialLayers MakeVertexLayers(const FVoxelMegaMaterialProxy& Proxy, const FVoxelSurfaceTypeBlend& Blend);
};
