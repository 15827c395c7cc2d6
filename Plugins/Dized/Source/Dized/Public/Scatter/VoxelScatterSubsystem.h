#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Scatter/VoxelScatterNode.h"
#include "World/VoxelSubsystem.h"
#include "VoxelScatterSubsystem.generated.h"

class FVoxelDependencyTracker;
class FVoxelScatterCacheManager;
class FVoxelScatterInvokersView;
class FVoxelScatterNodeRuntime;

// The scatter of one world state: one node runtime per scatter node the world's scatter manager
// lists, carried from state to state, computed around the invokers on voxel tasks and rendered on
// the game thread.
//
//     State->FindSubsystem<FVoxelScatterSubsystem>()->NodeRuntimes.Num();   // what this state scatters
//
// A runtime is taken over from the previous state while its tracker is valid and its node,
// environment and compiled graph are unchanged; otherwise a new one is made (and its actor's cached
// points forgotten), and the old one's components are released in the render step that shows the
// new one's. The cached points of an actor the manager no longer lists are forgotten too. With
// bRenderScatterActors off a state keeps no runtimes. The point cache passes from state to state,
// also through states without scatter.
USTRUCT()
struct DIZED_API FVoxelScatterSubsystem : public FVoxelSubsystem
{
	GENERATED_VOXEL_SUBSYSTEM_BODY()

public:
	// Depends on the scatter manager's list.
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;
	TVoxelHashMap<FVoxelScatterNodeKey, TSharedPtr<FVoxelScatterNodeRuntime>> NodeRuntimes;
	// Taken from the previous state and not taken over: destroyed at Render.
	TVoxelHashMap<FVoxelScatterNodeKey, TSharedPtr<FVoxelScatterNodeRuntime>> PreviousNodeRuntimes;
	TSharedPtr<FVoxelScatterInvokersView> InvokersView;
	// Depends on the invoker positions Compute used.
	TSharedPtr<FVoxelDependencyTracker> InvokersDependencyTracker;
	TSharedPtr<FVoxelScatterCacheManager> CacheManager;

	//~ Begin FVoxelSubsystem
	virtual bool IsNeededWithoutRendering() const override
	{
		return true;
	}
	virtual void LoadFromPrevious(FVoxelSubsystem& Previous) override;
	virtual void Initialize() override;
	virtual void Compute() override;
	virtual void Render(FVoxelWorldRuntime& Runtime) override;
	//~ End FVoxelSubsystem
};
