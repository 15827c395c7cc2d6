#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Layers/VoxelStackLayer.h"
#include "Tasks/VoxelSpinLock.h"
#include "UObject/WeakObjectPtr.h"
#include "World/VoxelSubsystem.h"
#include "VoxelInvokerCollisionSubsystem.generated.h"

class FVoxelCollisionInvokerView;
class FVoxelDependencyTracker;
class UVoxelCollisionComponent;
struct FVoxelCollider;

// One collision chunk: what its mesh read, and its collider (null when it holds no surface).
struct FVoxelInvokerCollisionChunk
{
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;
	TSharedPtr<const FVoxelCollider> Collider;
};

// The collision of one world state around the collision invokers. Chunks of CollisionChunkSize
// cells of the collision voxel size, in the world's local space, are taken over from the previous
// state unless what they read changed, computed on the state's tasks when new, and applied on the
// game thread to pooled UVoxelCollisionComponents placed at Key x ChunkSize x VoxelSize with the
// scale VoxelSize.
//
//     const FVoxelInvokerCollisionSubsystem& Collision = State->GetSubsystem<FVoxelInvokerCollisionSubsystem>();
//     if (!Collision.IsReady(Positions)) { Collision.ComputeChunksSynchronously(Runtime, Positions); }
//
// Lock guards the four maps. Asynchronous chunk computations run outside it and store only when
// the key is still absent. A chunk counts as ready for a waiting invoker while a component holds a
// collider for it (its own, or the one it had while it is meshed again), or once it is computed
// without surface: a collider computed but not applied yet does not count.
USTRUCT()
struct FVoxelInvokerCollisionSubsystem : public FVoxelSubsystem
{
	GENERATED_VOXEL_SUBSYSTEM_BODY()

public:
	TSharedPtr<FVoxelCollisionInvokerView> View;
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;
	// The meshed layer: the top layer of the world's stack, found by Initialize.
	FVoxelWeakStackLayer Layer;

	mutable FVoxelSpinLock Lock;
	TVoxelHashMap<FIntVector, FVoxelInvokerCollisionChunk> Chunks;
	TVoxelHashMap<FIntVector, TWeakObjectPtr<UVoxelCollisionComponent>> Components;
	TVoxelHashMap<FIntVector, FVoxelInvokerCollisionChunk> PreviousChunks;
	TVoxelHashMap<FIntVector, TWeakObjectPtr<UVoxelCollisionComponent>> PreviousComponents;

	//~ FVoxelSubsystem
	bool IsNeededWithoutRendering() const override
	{
		return true;
	}
	void LoadFromPrevious(FVoxelSubsystem& InPrevious) override;
	void Initialize() override;
	void Compute() override;
	void Render(FVoxelWorldRuntime& Runtime) override;

	// Meshes one chunk and builds its collider; any thread.
	[[nodiscard]] FVoxelInvokerCollisionChunk ComputeChunk(const FIntVector& Key) const;

	// The chunk keys of world positions: brought into the world's local space, divided by the
	// chunk's world size, rounded down.
	[[nodiscard]] FIntVector GetChunkKey(const FVector& WorldPosition) const;
	// The keys of the chunks a walker at the position can touch: those within one collision voxel
	// of it (two per axis at most, unless a chunk is one cell). Its own chunk alone would leave it without ground next to a
	// face: a chunk's surface stops half a cell short of it, and the ground may lie in the chunk
	// below.
	[[nodiscard]] TArray<FIntVector, TInlineAllocator<8>> GetChunkKeysInReach(const FVector& WorldPosition) const;
	// Game thread: whether the chunks in reach of every position have collision in place.
	[[nodiscard]] bool IsReady(TConstArrayView<FVector> Positions) const;
	// Game thread: builds and applies the chunks in reach of the positions that are not ready;
	// blocks until they are. Chunks already computed are applied as they are. Returns how many
	// chunks it meshed.
	int32 ComputeChunksSynchronously(FVoxelWorldRuntime& Runtime, TConstArrayView<FVector> Positions);

	int32 GetChunkWorldSize() const;
	int32 GetVoxelSize() const;
	int32 GetChunkSize() const;
	// The placement of chunk Key's component under the world.
	FTransform GetChunkTransform(const FIntVector& Key) const;

private:
	// The position in the world's local space (a collapsed scale axis gives 0).
	FVector ToLocal(const FVector& WorldPosition) const;
	// Under Lock: whether the chunk has collision in place (or needs none).
	bool IsChunkReady_Locked(const FIntVector& Key) const;
	// Under Lock, game thread: puts the chunk's collider on a component (its own, the previous
	// one of the key, or a pooled one). False when no component could be had.
	bool ApplyChunk_Locked(FVoxelWorldRuntime& Runtime, const FIntVector& Key, const FVoxelInvokerCollisionChunk& Chunk);
};
