#pragma once

// What a scatter mesh node runs: chunks of points around the invokers turned into instances of
// pooled instanced static mesh components. Compute runs on voxel tasks, Render on the game thread.

#include "CoreMinimal.h"
#include "Containers/VoxelChunkedArray.h"
#include "Containers/VoxelHashMap.h"
#include "Containers/VoxelHashSet.h"
#include "Objects/VoxelObjectPtr.h"
#include "PhysicsEngine/BodyInstance.h"
#include "PinValues/VoxelRuntimePinValue.h"
#include "Scatter/VoxelScatterChunkLayout.h"
#include "Scatter/VoxelScatterNodeRuntime.h"
#include "World/VoxelMeshComponentSettings.h"

#include <atomic>
#include <mutex>

class FVoxelDependencyCollector;
class UInstancedStaticMeshComponent;

// One component property set from a point attribute.
struct FVoxelScatterPropertyOverride
{
	FName PropertyName;
	FVoxelRuntimePinValue Value;
};

// The runtime of FVoxelNode_ScatterMesh: cubic chunks around the invokers, each chunk's points
// turned into instances of pooled instanced static mesh components.
//
//     Runtime->Compute(Subsystem, Positions);   // voxel task: picks chunks, computes new ones on tasks of their own
//     Runtime->Render(WorldRuntime);            // game thread: shows new chunks, then releases replaced ones
//
// Chunks stay as long as an invoker wants them in the same layer and their tracker is valid; with
// no invokers at all the current chunks stay. New chunks show before the ones they replace go, in
// the same game-thread step. One Compute runs at a time (a later one waits for the earlier), and
// a chunk is computed once however many states dispatch it; Render and Destroy run on the game
// thread once the state's tasks are done.
class DIZED_API FVoxelScatterMeshNodeRuntime : public FVoxelScatterNodeRuntime
{
public:
	struct FInstanceGroup
	{
		// Relative to the chunk centre.
		TArray<FTransform> Transforms;
		// NumCustomDataFloats floats per instance, instance after instance.
		TArray<float> CustomData;
		FVoxelObjectPtr StaticMesh;
		// Null when the point's class is not an instanced static mesh component.
		UClass* ComponentClass = nullptr;
		FName CollisionProfileName;
		TArray<FVoxelScatterPropertyOverride> PropertyOverrides;
	};

	struct FChunk
	{
		const FIntVector Key;
		const int32 LayerIndex;
		// Set once, by the task that computes the chunk, then published through
		// bHasDependencyTracker: Compute reads it without waiting for a chunk being computed.
		TSharedPtr<FVoxelDependencyTracker> DependencyTracker;
		std::atomic<bool> bHasDependencyTracker{false};
		bool bInvalidated = false;
		// Compute's scratch: the nearest layer the invokers give this chunk, MAX_int32 for none.
		int32 ScanLayer = MAX_int32;
		TArray<FVoxelObjectPtr> Components;
		FVoxelMeshComponentSettings RenderSettings;
		FBodyInstance BodyInstance;
		TVoxelHashSet<UClass*> ComponentClasses;
		TVoxelHashMap<uint64, TSharedPtr<FInstanceGroup>> InstanceGroups;
		TArray<FVoxelScatterPropertyOverride> ConstantPropertyOverrides;
		int32 NumCustomDataFloats = 0;

		// Several states may dispatch a chunk before it renders: the first task computes it.
		std::mutex ComputeMutex;
		bool bComputed = false;

		FChunk(const FIntVector& InKey, const int32 InLayerIndex)
			: Key(InKey)
			, LayerIndex(InLayerIndex)
		{
		}
	};

	// LayerDistances and NumChunks, from the layers' "NumChunks" pins.
	FVoxelScatterChunkLayout Layout;
	TVoxelHashMap<FIntVector, TSharedPtr<FChunk>> Chunks;
	TVoxelChunkedArray<TSharedPtr<FChunk>> ChunksToRender;
	TVoxelChunkedArray<TSharedPtr<FChunk>> ChunksToDestroy;

	//~ Begin FVoxelScatterNodeRuntime
	virtual void Compute(FVoxelScatterSubsystem& Subsystem, const TSharedRef<const TArray<FVector>>& Positions) override;
	virtual void Render(FVoxelWorldRuntime& Runtime) override;
	virtual void Destroy(FVoxelWorldRuntime& Runtime) override;
	virtual void InitializeFromGraph(FVoxelGraphQuery& Query, float InChunkSize) override;
	//~ End FVoxelScatterNodeRuntime

	// Voxel task: fills the chunk's groups from its layer's points (nothing when already computed).
	void ComputeChunk(FVoxelScatterSubsystem& Subsystem, FChunk& Chunk) const;
	// Game thread: one pooled component per group; the groups are emptied.
	void RenderChunk(FVoxelWorldRuntime& Runtime, FChunk& Chunk) const;
	// Writes each override whose property the class has and whose value fits it; the rest are skipped.
	static void ApplyPropertyOverrides(TConstArrayView<FVoxelScatterPropertyOverride> Overrides, UInstancedStaticMeshComponent& Component, const TVoxelHashMap<FName, FProperty*>& PropertyMap);

private:
	// Reused by every Compute, so that a state in which nothing changed allocates nothing.
	TVoxelHashMap<FIntVector, int32> WantedChunks;
	TVoxelHashMap<FIntVector, TSharedPtr<FChunk>> PreviousChunks;

	// Held for the whole of Compute: a state that took this runtime over while an earlier state
	// still computes it waits for that computation.
	std::mutex ComputeMutex;

	static void ReleaseComponents(FVoxelWorldRuntime& Runtime, FChunk& Chunk);
	void ComputeChunkImpl(FVoxelScatterSubsystem& Subsystem, FChunk& Chunk, FVoxelDependencyCollector& Collector) const;
};
