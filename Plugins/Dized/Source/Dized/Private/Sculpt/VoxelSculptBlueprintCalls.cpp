/*
 * Runs sculpt calls that return a future, either blocking the game thread up to a deadline or as a
 * latent action. Both set a task context around the call, so that the work it starts lands there.
 */
#include "Sculpt/VoxelSculptBlueprintCalls.h"
#include "HAL/PlatformTime.h"
#include "Messages/VoxelMessage.h"
#include "Objects/VoxelLatentAction.h"
#include "Tasks/VoxelTaskContext.h"

bool VoxelSculptBlueprintCalls::ExecuteSynchronously(const TCHAR* FunctionName, const UObject* Actor, const TFunctionRef<FVoxelFuture()> Function, const double MaxSeconds)
{
	check(IsInGameThread());
	FVoxelTaskContext& Synchronous = *GVoxelSynchronousTaskContext;
	FVoxelTaskContextScope Scope(Synchronous);

	const FVoxelFuture Future = Function();
	// The clock starts once Function has returned, so its own running time does not count.
	const double Deadline = FPlatformTime::Seconds() + MaxSeconds;
	Synchronous.FlushTasksUntil([&]
	{
		return Future.IsComplete() || FPlatformTime::Seconds() >= Deadline;
	});
	if (Future.IsComplete())
	{
		return true;
	}
	// Printf fills in only the % fields; {0} survives it and is replaced with Actor by Report.
	const FString Text = FString::Printf(TEXT("{0}: %s is still pending after %g seconds (the sculpt cannot be edited yet, e.g. a client that has not received it): returning without it; the edit stays queued"), FunctionName, MaxSeconds);
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, *Text, Actor);
	return false;
}

void VoxelSculptBlueprintCalls::ExecuteLatent(const UObject* WorldContextObject, const FLatentActionInfo& LatentInfo, const bool bExecuteIfAlreadyPending, const TFunctionRef<FVoxelFuture()> Function)
{
	FVoxelLatentAction::Execute(WorldContextObject, LatentInfo, bExecuteIfAlreadyPending, [&]
	{
		// Optional because the global context may be null; the current context then stays in
		// place.
		TOptional<FVoxelTaskContextScope> Scope;
		if (GVoxelGlobalTaskContext)
		{
			Scope.Emplace(*GVoxelGlobalTaskContext);
		}
		return Function();
	});
}
