/*
 * Holds the current root of a height sculpt and applies edits to it in this process. ApplyModifier
 * queues an edit and runs Step until it reports no more progress. Step first deals with a finished
 * edit, then starts the oldest waiting one against the current root, and the edit's completion
 * runs Step again on the game thread. SetData is where a new root takes effect: it swaps the root,
 * then invalidates what depended on the old one.
 */
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Sculpt/Height/VoxelHeightSculptSave.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/VoxelSculptAssetBinding.h"
#include "Sculpt/VoxelSculptDataSwap.h"
#include "Sculpt/VoxelSculptEditQueue.h"
#include "Dependencies/VoxelDependency.h"
#include "Engine/World.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Serialization/VoxelBulkStorage.h"
#include "Stamps/VoxelStampRuntime.h"

// Starts from an empty root and not a null one, so there is a value to apply the first edit to.
FVoxelSculptHeightRuntime::FVoxelSculptHeightRuntime(const AVoxelSculptHeight& InActor)
	: Actor(&InActor)
	, Data(FVoxelBulkPtr::Create(MakeShared<FVoxelSculptHeightData>()))
{
}

void FVoxelSculptHeightRuntime::SetData(const FVoxelBulkPtr& NewData)
{
	FVoxelBulkPtr OldData;
	AVoxelSculptHeight* SculptActor = FVoxelSculptDataSwap::Swap<AVoxelSculptHeight>(*this, NewData, OldData);
	// Without an actor from the swap there is no dependency or component to refresh.
	if (!SculptActor)
	{
		return;
	}

	if (SculptActor->Dependency)
	{
		// The old and new roots are compared so that only the boxes that differ are invalidated,
		// which keeps a small edit from refreshing the whole sculpt.
		if (const TSharedPtr<const FVoxelAABBTree2D> Changed = FVoxelSculptDataSwap::GetChangedBounds(OldData, NewData, &FVoxelSculptHeightDiffUtilities::ComputeChangedBounds))
		{
			SculptActor->Dependency->InvalidateBoxes2D(Changed.ToSharedRef());
		}
		else
		{
			// Without two sculpt roots the change cannot be bounded.
			SculptActor->Dependency->Invalidate();
		}
	}

	if (SculptActor->Component && SculptActor->Component->PrivateStamp.IsValid())
	{
		// A valid stamp may have no runtime, and then there is nothing to update.
		if (const TSharedPtr<const FVoxelStampRuntime> StampRuntime = FVoxelStampRef::GetRuntime(SculptActor->Component->PrivateStamp))
		{
			(void)StampRuntime->RequestUpdate();
		}
	}
}

FVoxelSculptHeightLocalRuntime::FVoxelSculptHeightLocalRuntime(const AVoxelSculptHeight& InActor)
	: FVoxelSculptHeightRuntime(InActor)
	, Loader(MakeShared<FVoxelEmptyBulkLoader>())
{
}

TSharedRef<FVoxelBulkLoader> FVoxelSculptHeightLocalRuntime::GetBulkLoader() const
{
	return Loader;
}

void FVoxelSculptHeightLocalRuntime::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
	FVoxelSculptEditQueue::SetSculptData(*this, NewData, NewLoader);
}

FVoxelFuture FVoxelSculptHeightLocalRuntime::ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	return FVoxelSculptEditQueue::Add(Queue, *Modifier, [this]
	{
		// Step returns true as long as it got something done, so the loop ends when nothing waits
		// or the next edit cannot start yet.
		while (Step())
		{
		}
	});
}

TSharedPtr<FVoxelSculptHeightLocalRuntime> FVoxelSculptHeightLocalRuntime::GetLocal()
{
	// AsShared gives the parent type, so it is cast down to this class.
	return StaticCastSharedRef<FVoxelSculptHeightLocalRuntime>(AsShared());
}

void FVoxelSculptHeightLocalRuntime::BindAsset(UVoxelSculptHeightAsset* NewAsset)
{
	// The shared binding is told two things about this sculpt type: a root without far chunks
	// counts as empty, and which event the asset raises on a change. It gets this runtime as a
	// weak pointer, which does not keep it alive.
	FVoxelSculptAssetBinding::Bind(*this, NewAsset, AsWeak(),
		[](const FVoxelBulkData& Root)
		{
			return static_cast<const FVoxelSculptHeightData&>(Root).FarChunks.Num() == 0;
		},
		[](UVoxelSculptHeightAsset& BoundAsset) -> FOnVoxelSculptHeightAssetChanged&
		{
			return BoundAsset.OnChanged;
		});
}

// Does one unit of work and returns whether it made progress. Callers loop on it, so a true result
// must mean that the state has changed.
bool FVoxelSculptHeightLocalRuntime::Step()
{
	// A set result settles this step, whether it is true or false, and no new edit is started.
	// Only an unset one lets the queue go on.
	if (const TOptional<bool> bAdopted = FVoxelSculptEditQueue::AdoptFinished(*this))
	{
		return *bAdopted;
	}
	if (Queue.Num() == 0)
	{
		return false;
	}

	AVoxelSculptHeight* SculptActor = Cast<AVoxelSculptHeight>(Actor.Resolve());
	// An actor that no longer resolves leaves a default context, which goes through the same
	// validity test.
	const FVoxelHeightSculptApplyContext Context = SculptActor ? MakeApplyContext(*SculptActor) : FVoxelHeightSculptApplyContext();
	if (!Context.bValid)
	{
		// Nothing completes a waiting edit but a later Step, and a synchronous caller waits on
		// the game thread: drop it, it cannot be applied where the sculpt stands now.
		const FQueued Entry = Queue[0];
		Queue.RemoveAt(0);
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("{0}: Cannot sculpt: the edit is dropped"), Actor.Resolve());
		// The entry is copied and removed before its promise is set, since completing it can run
		// code that queues another edit and changes the array.
		Entry.Promise.Set();
		return true;
	}

	const FQueued Entry = Queue[0];
	Queue.RemoveAt(0);
	const TVoxelFuture<FVoxelBulkData> Future = StartApply(Context, Entry.Runtime);
	// Stored before the continuation is attached, so that the Step it runs can find this edit.
	InFlight = FInFlight{Entry.Promise, Future};
	// The weak pointer lets the runtime be destroyed while the edit is computed; the result is
	// then ignored.
	Future.Then(EVoxelTaskThread::GameThread, [WeakThis = AsWeak()](const TSharedRef<FVoxelBulkData>&)
	{
		if (const TSharedPtr<FVoxelSculptHeightRuntime> This = WeakThis.Pin())
		{
			FVoxelSculptHeightLocalRuntime& Local = static_cast<FVoxelSculptHeightLocalRuntime&>(*This);
			while (Local.Step())
			{
			}
		}
	});
	return true;
}

FVoxelHeightSculptApplyContext FVoxelSculptHeightLocalRuntime::MakeApplyContext(AVoxelSculptHeight& SculptActor) const
{
	return FVoxelHeightSculptUtilities::MakeApplyContext(SculptActor);
}

TVoxelFuture<FVoxelBulkData> FVoxelSculptHeightLocalRuntime::StartApply(const FVoxelHeightSculptApplyContext& Context, const TSharedRef<FVoxelHeightModifierRuntime>& ModifierRuntime) const
{
	// The root's value must be loaded here, as ToSharedRef asserts on null.
	const TSharedRef<FVoxelBulkData> Root = Data.GetValue().ToSharedRef();
	return FVoxelHeightSculptUtilities::ApplyModifierToData(
		StaticCastSharedRef<const FVoxelSculptHeightData>(Root),
		Loader,
		Context,
		Data.GetHash(),
		ModifierRuntime);
}

void FVoxelSculptHeightLocalRuntime::Cancel()
{
	// Both the running and the waiting edits are passed on, so that callers holding their futures
	// are not left waiting.
	FVoxelSculptEditQueue::CompleteAll(InFlight, Queue);
}

void FVoxelSculptHeightLocalRuntime::WriteToAsset(const FVoxelBulkPtr& NewData) const
{
	FVoxelSculptAssetBinding::Store<AVoxelSculptHeight, UVoxelSculptHeightAsset>(*this, NewData);
}
