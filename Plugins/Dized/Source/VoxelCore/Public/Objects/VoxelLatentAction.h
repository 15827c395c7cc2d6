#pragma once

#include "CoreMinimal.h"
#include "LatentActions.h"
#include "Engine/LatentActionManager.h"
#include "UObject/WeakObjectPtr.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelTaskContext.h"

// The latent action behind every Blueprint function whose name ends in Async: the node waits,
// without blocking the game thread, for the future the operation returns, then continues on its
// output link.
//
// 	FVoxelLatentAction::Execute(WorldContextObject, LatentInfo, false, [&]
// 	{
// 		return Dized::AsyncTask(EVoxelTaskThread::Background, [] { ... });
// 	});
//
// Game thread only. The operation runs with the action's own task context current, so what it
// starts is cancelled when the action is aborted, its object destroyed, or the action deleted.
// Completion is seen by the next latent update, never by a callback into the action.
class FVoxelLatentAction : public FPendingLatentAction
{
public:
	// A second call with the same callback target and UUID while one is pending starts nothing,
	// unless bExecuteIfAlreadyPending. A context object without a world reports an error.
	static void Execute(
		const UObject* WorldContextObject,
		const FLatentActionInfo& LatentInfo,
		bool bExecuteIfAlreadyPending,
		TFunctionRef<FVoxelFuture()> Operation);

	explicit FVoxelLatentAction(const FLatentActionInfo& LatentInfo);
	virtual ~FVoxelLatentAction() override;

	virtual void UpdateOperation(FLatentResponse& Response) override;
	virtual void NotifyObjectDestroyed() override;
	virtual void NotifyActionAborted() override;

	FVoxelTaskContext& GetTaskContext() const
	{
		return *TaskContext;
	}

private:
	FName ExecutionFunction;
	int32 OutputLink = INDEX_NONE;
	FWeakObjectPtr CallbackTarget;
	TSharedPtr<FVoxelTaskContext> TaskContext;
	TOptional<FVoxelFuture> Future;
};
