#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelChunkedArray.h"
#include "Layers/VoxelStackLayer.h"
#include "Math/VoxelBox.h"
#include "Tasks/VoxelFuture.h"
#include "World/VoxelSubsystem.h"

#include <atomic>

#include "VoxelRenderSubsystem.generated.h"

class FVoxelDependencyTracker;
class FVoxelMaterialRef;
class FVoxelMegaMaterialTexturePools;
class FVoxelNaniteMaterialSelection;
class FVoxelRenderChunkTree;
class FVoxelRenderInvokersView;
class FVoxelRenderChunk;
struct FVoxelChunkMesh;
struct FVoxelCellGeneratorHeights;
struct FVoxelChunkNeighborLODs;
struct FVoxelRenderChunkData;
struct FVoxelRenderInvokers;

// What one render pass did, for logs and tests: leaves listed, chunks meshed (of which empty),
// triangles made, the generation time per chunk and the span from the first chunk's start to the
// last one's end (the pass's meshing wall time, shorter than the total when columns run at once).
// Column tasks add to it concurrently, and to the process's totals, which count the meshes of
// every pass whether or not its state renders.
struct FVoxelRenderPassStats
{
	int32 NumLeaves = 0;
	std::atomic<int32> NumChunksMeshed{0};
	std::atomic<int32> NumEmptyChunks{0};
	std::atomic<int64> NumTriangles{0};
	std::atomic<int64> TotalNanoseconds{0};
	std::atomic<int64> LongestNanoseconds{0};
	// On the FPlatformTime::Seconds clock, in nanoseconds; First is MAX_int64 until a chunk is meshed.
	std::atomic<int64> FirstStartNanoseconds{MAX_int64};
	std::atomic<int64> LastEndNanoseconds{0};

	// 0 when no chunk was meshed.
	[[nodiscard]] int64 GetMeshingSpanNanoseconds() const
	{
		const int64 First = FirstStartNanoseconds.load(std::memory_order_relaxed);
		const int64 Last = LastEndNanoseconds.load(std::memory_order_relaxed);
		return Last > First ? Last - First : 0;
	}

	static inline std::atomic<int64> TotalChunksMeshed{0};
	static inline std::atomic<int64> TotalTriangles{0};
};

// The rendering part of one world state. It carries the octree of render chunks from state to
// state, refines it around the render invokers, meshes the chunks that need it one column at a
// time and lists the chunk records whose components change; the state's Render hands the lists
// to the game thread in one step, so the previous state's components stay on screen until then.
//
//     const FVoxelRenderSubsystem* Render = State->FindSubsystem<FVoxelRenderSubsystem>();
//     if (Render && Render->bNeedsAnotherPass) {...}     // refinement goes on in a new state
//
// LoadFromPrevious, Initialize and Render run on the game thread; Compute, the pass and the
// meshing run on voxel tasks of the state's context, one step after the other, so no lock guards
// the fields. A state made where nothing renders does not make this subsystem.
USTRUCT()
struct FVoxelRenderSubsystem : public FVoxelSubsystem
{
	GENERATED_VOXEL_SUBSYSTEM_BODY()

public:
	// World-local bounds inside which chunks are generated; unset: nothing is generated.
	TOptional<FVoxelBox> BoundsToGenerate;
	// Set by the pass when it started chunk generations without hitting the chunk limit: the
	// runtime then computes another state at once.
	bool bNeedsAnotherPass = false;

	// The layer that is meshed: the top layer of the world's stack (its last volume layer, else
	// its last height layer); found on the game thread by Initialize.
	FVoxelWeakStackLayer RenderLayer;

	TSharedPtr<FVoxelRenderChunkTree> ChunkTree;
	TSharedPtr<FVoxelDependencyTracker> BoundsToGenerateTracker;

	// One dynamic instance per mega-material target (NonNanite, NaniteWPO, NaniteDisplacement,
	// NaniteMaterialSelection, Lumen).
	TSharedPtr<FVoxelMaterialRef> Materials[5];

	TSharedPtr<FVoxelMegaMaterialTexturePools> MegaMaterialPools;
	// Kept alive until this state has rendered: the components on screen still sample them.
	TSharedPtr<FVoxelMegaMaterialTexturePools> PreviousMegaMaterialPools;
	TSharedPtr<FVoxelNaniteMaterialSelection> NaniteMaterialSelection;
	TSharedPtr<FVoxelNaniteMaterialSelection> PreviousNaniteMaterialSelection;

	TSharedPtr<FVoxelRenderInvokersView> InvokersView;
	TSharedPtr<FVoxelDependencyTracker> InvokersTracker;
	// Whether the view had camera points or LOD volumes when Initialize ran on the game thread.
	bool bViewHasInvokers = false;

	// Pages of 1024 records.
	TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>> ChunkDataToDestroy;
	TVoxelChunkedArray<TSharedPtr<FVoxelRenderChunkData>> ChunkDataToApply;

	// What this state's pass did.
	FVoxelRenderPassStats Stats;

	FVoxelRenderSubsystem();
	~FVoxelRenderSubsystem() override;

	//~ FVoxelSubsystem
	bool IsNeededWithoutRendering() const override
	{
		return false;
	}
	void LoadFromPrevious(FVoxelSubsystem& InPrevious) override;
	void Initialize() override;
	void Compute() override;
	void Render(FVoxelWorldRuntime& Runtime) override;
	void AddReferencedObjects(FReferenceCollector& Collector) override;

	// Queues the record of every chunk for destruction, then drops the tree.
	void DiscardChunkTree();
	void QueueChunkDataToDestroy(const TSharedPtr<FVoxelRenderChunkData>& ChunkData);
	void QueueChunkDataToApply(const TSharedPtr<FVoxelRenderChunkData>& ChunkData);

	// Whether chunks are to be generated at all; makes the tree when there is none or its root
	// level changed.
	bool UpdateBoundsToGenerate();

	// The pass steps of meshing, called in this order by the pass on its voxel task.
	// Starts one column task per (LOD, X, Y) of the leaves awaiting generation.
	FVoxelFuture LaunchMeshing();
	// Meshes the chunks of one column, lowest Z first, sharing the heights cache between them; sets
	// the promise once every chunk is meshed.
	void GenerateColumn(TConstArrayView<TSharedPtr<FVoxelRenderChunk>> Chunks, const FVoxelPromise& Promise);
	// Meshes one chunk, reading the heights cache or filling it. True when a chunk above it could
	// still sample heights to share (this one reached no layer, or its layer has heights).
	bool GenerateChunk(FVoxelRenderChunk& Chunk, TSharedPtr<FVoxelCellGeneratorHeights>& HeightsCache);
	// Neighbour signatures and render records of the rendered leaves.
	FVoxelFuture BuildChunkData();
	// The GPU resources of one new record; built by a later stage, complete at once here.
	FVoxelFuture BuildChunkResources(const TSharedRef<FVoxelRenderChunk>& Chunk, const TSharedRef<const FVoxelChunkMesh>& Mesh, const FVoxelChunkNeighborLODs& NeighborLODs);

	// Hands the Nanite build tasks of the rendered chunks to the Nanite material selection, which
	// follows their surface types. Runs on a voxel task after BuildChunkData, with Nanite only.
	void UpdateNaniteSelection();

	// The largest LOD that renders: MaxLOD when limited, else the largest int32.
	int32 GetEffectiveMaxLOD() const;

private:
	// The pools' textures and sizes as parameters of every target's dynamic instance.
	void BindPoolsToMaterials() const;
	void RunPass(const TSharedRef<FVoxelRenderInvokers>& Invokers, const FVoxelPromise& Promise);
};
