#pragma once

// The work and the data of one collision baker: the chunks of a sphere around the baker, each
// meshed from the layer, turned into a collider and kept until its dependencies change.
//
//     const TSharedRef<FVoxelCollisionBakerState> State = MakeShared<FVoxelCollisionBakerState>(100, 32);
//     State->Start(*Baker);                        // game thread: snapshot, then Update on a worker
//     ...
//     if (State->IsUpdateComplete()) { Baker->ApplyChunks(State->Chunks); }
//
// Update and the chunk tasks run on voxel worker tasks; Chunks is read only once the update's
// future has completed. Cancelling (bCancelled) lets a running update finish without touching
// Chunks. Serialize reads the baked format of a level: a bad chunk is dropped and reported,
// a bad header ends the data, nothing else of the archive is read past what it holds.

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Layers/VoxelStackLayer.h"
#include "Objects/VoxelObjectPtr.h"
#include "Tasks/VoxelFuture.h"

#include <atomic>

class AVoxelCollisionBaker;
class FVoxelDependencyTracker;
class FVoxelLayers;
class FVoxelMegaMaterialProxy;
class FVoxelSurfaceTypeTable;
struct FVoxelChunkMesh;
struct FVoxelCollider;

struct FVoxelCollisionChunk
{
	// Null for a chunk that was skipped or read from disk: the next update computes it again.
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;
	// Cells relative to the chunk origin; three indices and one material index per triangle,
	// material index i naming SurfaceTypes[i].
	TArray<int32> Indices;
	TArray<FVector3f> Vertices;
	TArray<uint16> MaterialIndices;
	TArray<FVoxelObjectPtr> SurfaceTypes;
	bool bLoaded = false;
	// Null when the chunk has no triangles.
	TSharedPtr<const FVoxelCollider> Collider;

	bool operator==(const FVoxelCollisionChunk& Other) const
	{
		return Indices == Other.Indices && Vertices == Other.Vertices && MaterialIndices == Other.MaterialIndices && SurfaceTypes == Other.SurfaceTypes;
	}
};

class FVoxelCollisionBakerState : public TSharedFromThis<FVoxelCollisionBakerState>
{
public:
	const int32 VoxelSize;
	const int32 ChunkSize;

	TSharedPtr<FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	TSharedPtr<const FVoxelMegaMaterialProxy> MegaMaterial;

	FVector Position = FVector::ZeroVector;
	double Radius = 0.0;

	TOptional<FVoxelFuture> PendingFuture;
	bool bApplied = false;
	std::atomic<bool> bCancelled{false};
	std::atomic<bool> bDirty{false};
	std::atomic<int32> NumProcessed{0};
	std::atomic<int32> NumToProcess{0};

	TVoxelHashMap<FIntVector, TSharedPtr<FVoxelCollisionChunk>> Chunks;
	FVoxelWeakStackLayer Layer;

	FVoxelCollisionBakerState(int32 InVoxelSize, int32 InChunkSize);

	// Game thread. Takes the baker's world snapshot and position, then dispatches Update.
	void Start(const AVoxelCollisionBaker& Baker);
	// Refreshes the snapshot and position as Start does, without dispatching.
	void Refresh(const AVoxelCollisionBaker& Baker);
	// Any thread; the returned future completes once every chunk task has stored its result.
	FVoxelFuture Update(const FVoxelWeakStackLayer& NewLayer);
	// Any thread. An empty chunk when cancelled or skipped.
	TSharedRef<FVoxelCollisionChunk> ComputeChunk(const FIntVector& Key) const;

	bool IsUpdateComplete() const
	{
		return !PendingFuture || PendingFuture->IsComplete();
	}
	// Blocks the calling thread until the running update has finished, polling.
	void WaitForUpdate(double PollSeconds) const;

	// The keys of the chunks within Radius of Position, X outermost; unset when cancelled.
	static TOptional<TArray<FIntVector>> SelectChunks(const FVector& Position, double Radius, int32 VoxelSize, int32 ChunkSize, const std::atomic<bool>* bCancelled = nullptr);
	// Whether eight octant-centre samples say the chunk holds no surface. Non-finite samples are
	// ignored; none finite counts as empty.
	static bool IsEmptySpace(TConstArrayView<float> Samples, int32 VoxelSize, int32 ChunkSize, float SkipTolerance);
	// Materials and SurfaceTypes of a chunk mesh as a collider numbers them, then the collider.
	static TSharedRef<FVoxelCollisionChunk> MakeChunk(const FVoxelChunkMesh& Mesh);
	// The collider of stored arrays; null when they hold no triangle.
	static TSharedPtr<const FVoxelCollider> MakeCollider(const FVoxelCollisionChunk& Chunk);
	// Whether loaded arrays are a mesh a collider can be built from: whole triangles, indices
	// inside the vertices, one material per triangle naming an existing slot, finite vertices.
	static bool IsValidChunk(const FVoxelCollisionChunk& Chunk, FString& OutError);

	// The chunk arrays of the baked format (after the four header integers are the caller's).
	// Loading replaces Chunks with what the bytes hold, bLoaded set, without trackers or
	// colliders; a malformed chunk is dropped and reported naming Owner.
	void Serialize(FArchive& Ar, const UObject* Owner);
};
