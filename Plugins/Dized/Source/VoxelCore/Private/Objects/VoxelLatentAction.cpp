/*
 * Runs an asynchronous operation as a latent action and triggers the output link once its future
 * completes. Execute starts the operation and gives the action to the world's latent action
 * manager, which calls UpdateOperation until the action finishes and then deletes it. Each action
 * has its own TaskContext, and destruction or an abort cancels the tasks in it.
 */
#include "Objects/VoxelLatentAction.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Messages/VoxelMessage.h"

FVoxelLatentAction::FVoxelLatentAction(const FLatentActionInfo& LatentInfo)
	: ExecutionFunction(LatentInfo.ExecutionFunction)
	, OutputLink(LatentInfo.Linkage)
	, CallbackTarget(LatentInfo.CallbackTarget.Get())
	, TaskContext(FVoxelTaskContext::Create(FName(TEXT("FVoxelLatentAction")), 256))
{
}

FVoxelLatentAction::~FVoxelLatentAction()
{
	// Cancelling comes first, while the context is still held; the future is released before the
	// context.
	TaskContext->CancelTasks();
	Future.Reset();
	TaskContext.Reset();
}

void FVoxelLatentAction::Execute(
	const UObject* WorldContextObject,
	const FLatentActionInfo& LatentInfo,
	const bool bExecuteIfAlreadyPending,
	const TFunctionRef<FVoxelFuture()> Operation)
{
	check(IsInGameThread());

	UWorld* World = nullptr;
	if (WorldContextObject)
	{
		World = GEngine
			? GEngine->GetWorldFromContextObject(WorldContextObject, EGetWorldErrorMode::ReturnNull)
			: WorldContextObject->GetWorld();
	}
	if (!World)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("World is null, cannot execute async"));
		return;
	}

	FLatentActionManager& Manager = World->GetLatentActionManager();
	UObject* Target = LatentInfo.CallbackTarget.Get();
	// The same target and UUID mean that an earlier call is still pending, so this one is dropped
	// without running Operation.
	if (!bExecuteIfAlreadyPending && Manager.FindExistingAction<FVoxelLatentAction>(Target, LatentInfo.UUID))
	{
		return;
	}

	FVoxelLatentAction* Action = new FVoxelLatentAction(LatentInfo);
	{
		// The scope covers just the Operation call, tying the work started there to this action's
		// context.
		FVoxelTaskContextScope Scope(*Action->TaskContext);
		Action->Future = Operation();
	}
	Manager.AddNewAction(Target, LatentInfo.UUID, Action);
}

void FVoxelLatentAction::UpdateOperation(FLatentResponse& Response)
{
	// Only a valid, incomplete future keeps the action waiting. An unset or invalid one counts as
	// finished, so the output still fires instead of hanging.
	if (Future.IsSet() && Future->IsValid() && !Future->IsComplete())
	{
		return;
	}
	Response.FinishAndTriggerIf(true, ExecutionFunction, OutputLink, CallbackTarget);
}

void FVoxelLatentAction::NotifyObjectDestroyed()
{
	TaskContext->CancelTasks();
}

void FVoxelLatentAction::NotifyActionAborted()
{
	TaskContext->CancelTasks();
}
