#pragma once

// What the height and volume sculpt Blueprint libraries share: their synchronous calls, and
// handing a save to its caller.
//
//     VoxelSculptBlueprintCalls::ExecuteSynchronously(TEXT("SculptSphere"), SculptActor, [&]
//     {
//         return UVoxelVolumeSculptBlueprintLibrary::SculptSphere(SculptActor, Center, Radius, Mode, Smoothness);
//     });
//
// Game thread only.

#include "CoreMinimal.h"
#include "Tasks/VoxelFuture.h"
#include "Engine/LatentActionManager.h"

namespace VoxelSculptBlueprintCalls
{
	// A synchronous call gives up on its edit after this long.
	constexpr double MaxWaitSeconds = 10.0;

	// Runs Function with the synchronous task context current and waits for the future it returns,
	// running game-thread work meanwhile, for at most MaxSeconds. An owner may keep an edit pending
	// for as long as it cannot apply it (a client whose sculpt has not arrived from the server):
	// waiting for that on the game thread would hold the game for ever, so past the limit the
	// call reports, naming FunctionName and Actor, and returns while the edit stays queued. True
	// when the future completed.
	bool ExecuteSynchronously(const TCHAR* FunctionName, const UObject* Actor, TFunctionRef<FVoxelFuture()> Function, double MaxSeconds = MaxWaitSeconds);

	// The latent (Async) forms: FVoxelLatentAction::Execute, with the function run on the global
	// task context rather than on the action's own. The action only polls the future. An owner
	// chains each queued edit's application on the continuation of the one before, so work started
	// on the action's context would be cancelled with it (an action cancels its context when it
	// finishes or is aborted): the next edit of that sculpt, whoever asked for it, would never
	// complete and the sculpt's queue would stop for good. An aborted node's edit is therefore
	// still applied; only its output does not fire.
	void ExecuteLatent(const UObject* WorldContextObject, const FLatentActionInfo& LatentInfo, bool bExecuteIfAlreadyPending, TFunctionRef<FVoxelFuture()> Function);

	// The save a pending K2_GetSave future carries, copied into Save once it completes, on the game
	// thread and only while Owner lives: the future's value is the call's own storage, so nothing
	// writes into the caller's variable after it may be gone. The returned future completes after
	// the copy (or once the save is there, when Owner is gone); empty when Pending is.
	template <typename SaveType>
	FVoxelFuture CopyOutWhenDone(const TVoxelFuture<SaveType>& Pending, SaveType& Save, const UObject* Owner)
	{
		if (!Pending.IsValid())
		{
			return {};
		}
		const FVoxelPromise Promise;
		Pending.Then(EVoxelTaskThread::GameThread, [Promise, Output = &Save, WeakOwner = TWeakObjectPtr<const UObject>(Owner)](const TSharedRef<SaveType>& Result)
		{
			if (WeakOwner.IsValid())
			{
				*Output = *Result;
			}
			Promise.Set();
		});
		return Promise.GetFuture();
	}
}
