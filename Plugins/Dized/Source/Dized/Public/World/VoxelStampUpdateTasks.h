#pragma once

#include "CoreMinimal.h"
#include "Tasks/VoxelFuture.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UWorld;
class UVoxelStampComponentBase;
struct FVoxelStampRuntime;

// The game-thread tasks that bring a stamp up to date (its runtime read something that changed,
// its component was just made), and the filter that finds the actors whose stamps the voxel
// world starts before its first state.
//
//     Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakRuntime, Promise]
//     {
//         FVoxelStampUpdateTasks::UpdateRuntime(WeakRuntime, Promise);
//     });
//
// Game thread. A task whose runtime or component died before it ran updates nothing; every task
// completes its promise.
namespace FVoxelStampUpdateTasks
{
	// Pushes the runtime's stamp to its manager again (FVoxelStampRef::Update of its holder).
	void UpdateRuntime(const TWeakPtr<const FVoxelStampRuntime>& WeakRuntime, const FVoxelPromise& Promise);
	// Runs the component's UpdateStampIfNeeded.
	void UpdateComponent(const TWeakObjectPtr<UVoxelStampComponentBase>& WeakComponent, const FVoxelPromise& Promise);

	// Adds, once each, the owners in World of every stamp component and instanced stamp component,
	// and the scatter actors of World, that are not class defaults, not being destroyed and have
	// not begun play.
	void CollectStampActorsToBeginPlay(const UWorld& World, TArray<AActor*>& OutActors);
}
