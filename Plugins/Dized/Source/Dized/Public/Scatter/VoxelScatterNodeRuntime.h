#pragma once

#include "CoreMinimal.h"
#include "Runtime/VoxelNodeEvaluator.h"
#include "Scatter/VoxelScatterNode.h"

class FVoxelDependencyTracker;
class FVoxelWorldRuntime;
struct FVoxelGraphQuery;
struct FVoxelScatterSubsystem;

// What a scatter node does across world states. The scatter subsystem makes one per registered
// scatter node and drives it:
//
//     Runtime->Initialize(Subsystem, Key, Evaluator);   // game thread, once
//     Runtime->Compute(Subsystem, Positions);           // one voxel task per world state
//     Runtime->Render(WorldRuntime);                    // game thread, after the state completed
//     Runtime->Destroy(WorldRuntime);                   // game thread, when the runtime is dropped
//
// Tasks a runtime launches hold a weak pointer to it and do nothing once it is gone. When
// DependencyTracker is invalidated (a pin value it read changed) the next state replaces the
// runtime.
class DIZED_API FVoxelScatterNodeRuntime : public TSharedFromThis<FVoxelScatterNodeRuntime>
{
public:
	FVoxelScatterNodeKey Key;
	FVoxelNodeEvaluator Evaluator;
	FName Name;
	// World units: the "ChunkSize" pin value times 100.
	float ChunkSize = 0.f;
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;

	FVoxelScatterNodeRuntime() = default;
	virtual ~FVoxelScatterNodeRuntime() = default;
	UE_NONCOPYABLE(FVoxelScatterNodeRuntime);

	// Reads "Name" and "ChunkSize", then InitializeFromGraph; DependencyTracker records what the
	// pins read and invalidates the subsystem's state chain.
	void Initialize(FVoxelScatterSubsystem& Subsystem, const FVoxelScatterNodeKey& InKey, const FVoxelNodeEvaluator& InEvaluator);

	// Positions: the snapped invoker positions of the state, shared and read only.
	virtual void Compute(FVoxelScatterSubsystem& Subsystem, const TSharedRef<const TArray<FVector>>& Positions) = 0;
	// Applies the results of the last computations.
	virtual void Render(FVoxelWorldRuntime& Runtime) = 0;
	// Releases everything the runtime put into the world.
	virtual void Destroy(FVoxelWorldRuntime& Runtime) = 0;
	// Node-specific reading of further pins; InChunkSize in world units. Called once by Initialize.
	virtual void InitializeFromGraph(FVoxelGraphQuery& Query, float InChunkSize) = 0;
};
