#pragma once

// The point cache node of scatter graphs: points cached per world-aligned chunk in the scatter
// cache manager, so that neighbouring evaluations compute each chunk once.

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Nodes/VoxelNode.h"
#include "Scatter/VoxelPointSet.h"
#include <atomic>

#include "VoxelPointCacheNode.generated.h"

extern DIZED_API std::atomic<bool> GVoxelScatterCacheDebug; // "voxel.scatter.cache.Debug"

// Caches the points flowing into it per world-aligned chunk of ChunkSize metres: whatever bounds
// the evaluation asks for, each chunk they cover is evaluated once, alone, in an evaluation of its
// own, kept in the scatter cache manager, and served from there afterwards:
//
//     Points <- GeneratePoints(Layer, ...)
//     Cached <- CachePoints{AttributesToCache = {"Rotation"}}(Points, ChunkSize = 32, CacheSize = 256, BoundsExtension = 0)
//
// Out holds the cached points inside the requested bounds (the extended bounds when a node asked
// for more, else the chunk bounds), with "Id", "Position" and AttributesToCache only, and, when the
// bounds were extended, "IsNeighbor" true for points outside the chunk bounds. Works only in an
// evaluation carrying the scatter cache, chunk bounds and layer query parameters; elsewhere it
// reports "{0}: Cannot use cache here" and gives no points. A ChunkSize that is not a positive
// finite number, or bounds covering more than MaxChunks chunks, are reported and give no points.
// Chunks are computed one after another on the evaluation's thread; the cache keeps them coherent
// with edits through their dependencies. They are filed under the node's NodeGuid, the one its
// asset stores, so a recompilation of the graph finds them again.
USTRUCT()
struct DIZED_API FVoxelNode_CachePoints : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	static constexpr int32 MaxChunks = 4096;

	UPROPERTY(EditAnywhere, Category = "Config")
	TArray<FName> AttributesToCache = {FName(TEXT("Rotation"))};

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef ChunkSizePin = DeclareInputPin(ChunkSizePin, FVoxelPinType::Make<float>(), TEXT("ChunkSize"));
	FVoxelInputPinRef CacheSizePin = DeclareInputPin(CacheSizePin, FVoxelPinType::Make<float>(), TEXT("CacheSize"));
	FVoxelInputPinRef BoundsExtensionPin = DeclareInputPin(BoundsExtensionPin, FVoxelPinType::Make<float>(), TEXT("BoundsExtension"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;

	// The 32-bit key of chunk Chunk under the three settings.
	[[nodiscard]] static uint32 MakeChunkKey(const FIntVector& Chunk, float ChunkSize, float CacheSize, float BoundsExtension);
	// The box of chunk Chunk: centred on Chunk * ChunkSize * 100, ChunkSize * 100 wide.
	[[nodiscard]] static FVoxelBox MakeChunkBox(const FIntVector& Chunk, float ChunkSize);

private:
	void ComputeBody(FVoxelGraphQuery& Query) const;
};
