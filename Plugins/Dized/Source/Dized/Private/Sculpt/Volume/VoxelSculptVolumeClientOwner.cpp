/*
 * Lets a client show its own sculpt edits at once while the server stays the authority.
 * ApplyModifier sends an edit to the server and queues it locally; its local result becomes a
 * predicted state stacked on ConfirmedData. Server edits change ConfirmedData in the order they
 * arrive, after which the remaining predictions are replayed on top. ProcessNextModifier advances
 * this one step at a time, with at most one apply in flight, and the newest prediction, or else
 * the confirmed data, is displayed.
 */
#include "Sculpt/Volume/VoxelSculptVolumeClientOwner.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeSculptDelta.h"
#include "Messages/VoxelMessage.h"
#include "Serialization/VoxelBulkLoader.h"

FVoxelSculptVolumeClientOwner::FVoxelSculptVolumeClientOwner(const FVoxelObjectPtr& InActor)
	: FVoxelSculptVolumeDataOwner(InActor)
	, Loader(MakeClientLoader())
{
}

FVoxelSculptVolumeClientOwner::~FVoxelSculptVolumeClientOwner()
{
	// Completes the outstanding promises, so nobody is left waiting on a destroyed owner.
	Reset();
}

// Replacing the whole sculpt is refused here; new full data comes in through OnInitialLoad and
// OnServerSetSculptData.
void FVoxelSculptVolumeClientOwner::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot use SetSculptData on a client"));
}

FVoxelFuture FVoxelSculptVolumeClientOwner::ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Modifier->MakeRuntime();
	if (!Runtime)
	{
		return {};
	}
	// The Guid ties the local prediction to the same edit when the server sends it back.
	const FGuid Guid = FGuid::NewGuid();
	const FVoxelPromise Promise;
	SendApplyModifier(Guid, FVoxelSculptVolumeServerOwner::SerializeModifier(Modifier));

	const TSharedRef<FPendingModifier> Pending = MakeShared<FPendingModifier>();
	Pending->Guid = Guid;
	Pending->Promise = Promise;
	Pending->Runtime = Runtime;
	PendingModifiers.Add(Pending);

	ProcessAll();
	RefreshDisplayedData();
	return Promise.GetFuture();
}

// Returns true when a step was taken and another may follow, false when it has to wait or has
// nothing to do. Finished applies are collected before new ones start, and server edits start
// before local ones.
bool FVoxelSculptVolumeClientOwner::ProcessNextModifier()
{
	if (ServerApply)
	{
		if (!ServerApply->Result.IsComplete())
		{
			return false;
		}
		ConfirmedData = FVoxelBulkPtr::Create(ServerApply->Result.GetValueChecked());
		const FGuid Guid = ServerApply->Guid;
		if (ConfirmedData.GetHash() != ServerApply->NewHash)
		{
			// The server's chunks are what clients fetch by hash: a different result shows here
			// until the next full data from the server.
			FVoxelMessage::Report(EVoxelMessageSeverity::Error,
				TEXT("{0}: the sculpt diverged from the server: a server edit gave another result here"), Actor.Resolve());
		}

		// The confirmed data now contains this edit, so keeping its prediction would apply it
		// twice.
		if (PredictedStates.Num() > 0 && PredictedStates[0].Guid == Guid)
		{
			PredictedStates.RemoveAt(0);
		}
		TArray<FVoxelPromise> Completed;
		// The server's result may come before the edit was ever run locally. It is then removed
		// from the queue and its promise completed.
		PendingModifiers.RemoveAll([&](const TSharedRef<FPendingModifier>& Pending)
		{
			if (Pending->Guid != Guid)
			{
				return false;
			}
			Completed.Add(Pending->Promise);
			return true;
		});

		// Re-base the remaining predictions on the confirmed data; one whose delta no longer
		// fits is dropped, the server's own application of it comes later.
		const AVoxelSculptVolume* SculptActor = Cast<AVoxelSculptVolume>(Actor.Resolve());
		const FVoxelVolumeSculptStamp* Stamp = SculptActor ? SculptActor->GetStamp().GetSculptStamp() : nullptr;
		const float MaxErrorPercentage = Stamp ? Stamp->MaxErrorPercentage : 0.5f;
		FVoxelBulkPtr Base = ConfirmedData;
		// Index only advances when a state is kept, because removal shifts the next one into its
		// place. With predictions A and B, A is replayed on the confirmed data and B on the new A;
		// if A is dropped, B is replayed on the confirmed data directly.
		for (int32 Index = 0; Index < PredictedStates.Num();)
		{
			const FVoxelBulkPtr NewData = PredictedStates[Index].Delta
				? FVoxelVolumeSculptDelta::Apply(*PredictedStates[Index].Delta, Base, MaxErrorPercentage)
				: FVoxelBulkPtr();
			if (NewData.IsNull())
			{
				PredictedStates.RemoveAt(Index);
				continue;
			}
			PredictedStates[Index].Data = NewData;
			Base = NewData;
			Index++;
		}
		ServerApply.Reset();
		// Promises are set last, so code they trigger sees the lists and ConfirmedData already
		// updated.
		for (const FVoxelPromise& Promise : Completed)
		{
			Promise.Set();
		}
		return true;
	}

	if (LocalApply)
	{
		if (!LocalApply->Result.IsComplete())
		{
			return false;
		}
		const FVoxelBulkPtr NewData = FVoxelBulkPtr::Create(LocalApply->Result.GetValueChecked());
		FPredictedState State;
		State.Guid = LocalApply->Guid;
		// The delta against the base is kept so that the edit can be replayed on other data
		// without running the modifier again.
		State.Delta = FVoxelVolumeSculptDelta::Create(LocalApply->Base, NewData);
		State.Data = NewData;
		PredictedStates.Add(MoveTemp(State));
		const FVoxelPromise Promise = LocalApply->Promise;
		LocalApply.Reset();
		Promise.Set();
		return true;
	}

	if (PendingServerModifiers.Num() > 0)
	{
		// A server edit that cannot run now waits, at the head, for the next pump: dropping it
		// would leave this client behind the server's order for good.
		if (!ApplyServerModifier(*PendingServerModifiers[0]))
		{
			return false;
		}
		PendingServerModifiers.RemoveAt(0);
		return true;
	}

	if (PendingModifiers.Num() > 0 && !ConfirmedData.IsNull())
	{
		// Checked before the edit leaves the queue, so a missing context only delays it.
		const TOptional<FVoxelVolumeSculptContext> Context = MakeSculptContext();
		if (!Context)
		{
			return false;
		}
		const TSharedRef<FPendingModifier> Pending = PendingModifiers[0];
		PendingModifiers.RemoveAt(0);
		// Local edits build on one another: a second edit starts from the first one's prediction,
		// not from the confirmed data.
		const FVoxelBulkPtr Base = PredictedStates.Num() > 0 ? PredictedStates.Last().Data : ConfirmedData;
		const TVoxelFuture<FVoxelSculptVolumeData> Result = StartApply(Base, GetBulkLoader(), *Context, Pending->Runtime.ToSharedRef());
		LocalApply = FLocalApply{Pending->Guid, Base, Pending->Promise, Result};
		RepumpAfter(Result);
		return true;
	}
	return false;
}

// Returns true when the edit is used up, whether adopted, started or dropped, and false when it
// must stay at the head of the queue.
bool FVoxelSculptVolumeClientOwner::ApplyServerModifier(const FPendingServerModifier& Modifier)
{
	if (ConfirmedData.IsNull())
	{
		return true;
	}
	// The Guid alone is not enough: the same edit predicted on another base can give another
	// result, which the hash reveals. On a match the later predictions stay valid, as they were
	// built on this very state.
	if (PredictedStates.Num() > 0 &&
		PredictedStates[0].Guid == Modifier.Guid &&
		PredictedStates[0].Data.GetHash() == Modifier.NewHash)
	{
		// The prediction was exact: adopted without recomputing anything.
		ConfirmedData = PredictedStates[0].Data;
		PredictedStates.RemoveAt(0);
		return true;
	}

	const TSharedPtr<const FVoxelVolumeModifier> Read = ReadModifier(Modifier.ModifierBytes);
	const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Read ? Read->MakeRuntime() : nullptr;
	if (!Runtime)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Warning, TEXT("{0}: a sculpt edit from the server could not be read and is dropped"), Actor.Resolve());
		return true;
	}
	const TOptional<FVoxelVolumeSculptContext> Context = MakeSculptContext();
	if (!Context)
	{
		return false;
	}
	// Runs on the confirmed data, never on a prediction, to repeat what the server computed.
	const TVoxelFuture<FVoxelSculptVolumeData> Result = StartApply(ConfirmedData, GetBulkLoader(), *Context, Runtime.ToSharedRef());
	ServerApply = FServerApply{Modifier.Guid, Modifier.NewHash, Result};
	RepumpAfter(Result);
	return true;
}

void FVoxelSculptVolumeClientOwner::OnInitialLoad(const FVoxelBulkPtr& NewData)
{
	if (NewData.IsNull())
	{
		return;
	}
	ConfirmedData = NewData;
	// Local edits queued while there was no confirmed data can start now.
	ProcessAll();
	RefreshDisplayedData();
}

void FVoxelSculptVolumeClientOwner::OnServerApplyModifier(const TSharedRef<FPendingServerModifier>& Modifier)
{
	PendingServerModifiers.Add(Modifier);
	ProcessAll();
	RefreshDisplayedData();
}

void FVoxelSculptVolumeClientOwner::OnServerSetSculptData(const FVoxelBulkPtr& NewData)
{
	if (NewData.IsNull())
	{
		return;
	}
	// Discards applies in flight on the old data, so their results cannot replace the new data.
	Reset();
	// PredictedStates stay: an edit already on its way reaches the server after the replacement
	// and is applied on the new data. Until the next server edit re-bases them (or drops them) the
	// newest prediction stays shown.
	ConfirmedData = NewData;
	RefreshDisplayedData();
}

FVoxelBulkPtr FVoxelSculptVolumeClientOwner::GetDisplayedData() const
{
	return PredictedStates.Num() > 0 ? PredictedStates.Last().Data : ConfirmedData;
}

void FVoxelSculptVolumeClientOwner::RefreshDisplayedData()
{
	const FVoxelBulkPtr Displayed = GetDisplayedData();
	if (!Displayed.IsNull())
	{
		SetData(Displayed);
	}
}

// Drops running and queued work but leaves ConfirmedData and PredictedStates alone. The promises
// are gathered first and set once the queues are empty; a completed promise therefore does not
// prove that the edit was applied.
void FVoxelSculptVolumeClientOwner::Reset()
{
	ServerApply.Reset();
	TArray<FVoxelPromise> Promises;
	if (LocalApply)
	{
		Promises.Add(LocalApply->Promise);
		LocalApply.Reset();
	}
	for (const TSharedRef<FPendingModifier>& Pending : PendingModifiers)
	{
		Promises.Add(Pending->Promise);
	}
	PendingModifiers.Empty();
	PendingServerModifiers.Empty();
	for (const FVoxelPromise& Promise : Promises)
	{
		Promise.Set();
	}
}
