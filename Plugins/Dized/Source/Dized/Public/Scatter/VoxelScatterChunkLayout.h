#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Math/VoxelBox.h"

// How a scatter mesh node cuts space: cubic chunks of ChunkSize world units centred on multiples
// of ChunkSize, and layers of chunks around each invoker, layer 0 nearest. Layer i reaches
// LayerDistances[i] from an invoker; the layers' chunk counts add up outward.
//
//     FVoxelScatterChunkLayout Layout;
//     const FString Error = Layout.Initialize(3200.f, {1, 2});   // empty when usable
//     TVoxelHashMap<FIntVector, int32> Wanted;                     // key -> layer
//     Layout.FindWantedChunks(InvokerPositions, Wanted);
//
// Bad sizes never produce keys: a chunk size that is not a positive finite number leaves the
// layout without chunks, the total count is capped at MaxNumChunks, and an invoker whose chunks
// would leave the int32 key range is ignored. Distances are computed in double precision.
// Immutable once initialized; any thread may query it.
struct DIZED_API FVoxelScatterChunkLayout
{
	// Bounds the scan, which costs (2 N + 1)^3 distance tests per invoker.
	static constexpr int32 MaxNumChunks = 64;

	double ChunkSize = 0.0;
	// The outer distance of each layer, in world units.
	TArray<double> LayerDistances;
	// The reach of the last layer, in chunks; 0 when the layout has no chunks.
	int32 NumChunks = 0;

	// Counts below 1 count as 1. Returns what was wrong (a node message's text, empty when
	// nothing was): a bad ChunkSize gives no chunks at all, a total above MaxNumChunks is cut
	// down to it, the outer layers losing their reach first.
	FString Initialize(float InChunkSize, TConstArrayView<int32> LayerNumChunks);

	// Adds to OutWanted, in scan order, every chunk within reach of a position with the nearest
	// layer any position gives it. Non-finite positions are ignored.
	void FindWantedChunks(TConstArrayView<FVector> Positions, TVoxelHashMap<FIntVector, int32>& OutWanted) const;

	[[nodiscard]] FVector GetChunkCenter(const FIntVector& Key) const
	{
		return FVector(Key) * ChunkSize;
	}
	// The cube of edge ChunkSize around the centre.
	[[nodiscard]] FVoxelBox GetChunkBounds(const FIntVector& Key) const;
};
