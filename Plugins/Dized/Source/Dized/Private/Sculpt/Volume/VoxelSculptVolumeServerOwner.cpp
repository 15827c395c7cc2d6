/*
 * Holds the server's copy of a sculpt volume and applies edits to it one at a time. Edits from the
 * server and from clients enter one queue, and ProcessNextModifier starts the head of the queue
 * against the current root, then publishes the result and announces it with the old and new root
 * hashes. Client edits face extra limits, on queue length when they arrive and on grid size when
 * they are about to run. Replaced roots stay findable for a while, so that requests for their
 * chunks can still be answered.
 */
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/Volume/VoxelSculptVolumeReplication.h"
#include "Sculpt/VoxelSculptPeerEdits.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/VoxelSculptEditQueue.h"
#include "HAL/PlatformTime.h"
#include "Serialization/VoxelBulkLoader.h"

namespace
{
	// Whether a client's edit fits the grid a client may make the server allocate; the reason
	// otherwise. The grid is the one the application would build, so its box is measured the same
	// way, with the context the application gets.
	bool FitsPeerBox(const FVoxelVolumeSculptContext& Context, const FVoxelVolumeModifierRuntime& Runtime, FString& OutWhy)
	{
		FVoxelIntBox ChunkBox;
		// Fails on bounds that cannot be turned into a chunk box, so the size computed below comes
		// from a valid box.
		if (!FVoxelVolumeSculptUtilities::GetChunkBox(Context.VoxelToWorld, Runtime.GetBounds(), ChunkBox))
		{
			OutWhy = TEXT("its box is not finite or exceeds any grid");
			return false;
		}
		// A chunk is 8 voxels wide: a box of 4 x 4 x 2 chunks is 32 x 32 x 16 voxels, 16384 in
		// all.
		const FIntVector Size = ChunkBox.Size() * 8;
		// Each factor is widened first because the product can pass the int32 range: 2048 cubed is
		// already 8589934592.
		const int64 NumVoxels = int64(Size.X) * int64(Size.Y) * int64(Size.Z);
		if (NumVoxels > FVoxelSculptPeerEdits::MaxVolumeVoxels)
		{
			OutWhy = FString::Printf(TEXT("its grid of %d x %d x %d voxels exceeds %lld voxels"),
				Size.X, Size.Y, Size.Z, static_cast<long long>(FVoxelSculptPeerEdits::MaxVolumeVoxels));
			return false;
		}
		return true;
	}
}

FVoxelSculptVolumeServerOwner::FVoxelSculptVolumeServerOwner(const FVoxelObjectPtr& InActor)
	: FVoxelSculptVolumeDataOwner(InActor)
	, Loader(MakeShared<FVoxelEmptyBulkLoader>())
{
}

FVoxelSculptVolumeServerOwner::~FVoxelSculptVolumeServerOwner()
{
	Reset();
}

void FVoxelSculptVolumeServerOwner::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
	// Both must match to skip. With equal data but another loader, the loader is still replaced
	// and clients are still sent the root.
	if (NewData.GetHash() == Data.GetHash() && NewLoader == Loader)
	{
		return;
	}
	// Must come before the new root is set: an edit in flight was computed from the old root, and
	// its result would later overwrite NewData.
	Reset();
	Loader = NewLoader;
	SetData(NewData);
	SendSetSculptData(NewData);
}

FVoxelFuture FVoxelSculptVolumeServerOwner::ApplyModifier(const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	return ApplyModifierWithGuid(FGuid::NewGuid(), Modifier);
}

FVoxelFuture FVoxelSculptVolumeServerOwner::ApplyModifierWithGuid(const FGuid& Guid, const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Modifier->MakeRuntime();
	if (!Runtime)
	{
		return {};
	}
	const FVoxelPromise Promise;
	// The bytes are made now and kept with the entry, to be sent to clients once the edit is
	// applied. The false flag marks a server edit, which skips the box limit.
	Queue.Add(FQueued{Guid, SerializeModifier(Modifier), Promise, Runtime.ToSharedRef(), false, nullptr});
	ProcessAll();
	return Promise.GetFuture();
}

FVoxelFuture FVoxelSculptVolumeServerOwner::ApplyModifierFromPeer(FVoxelSculptVolumeServerPeer& Peer, const FGuid& Guid, const TSharedRef<const FVoxelVolumeModifier>& Modifier)
{
	// Counted before the runtime is made: making one may compile a graph.
	int32 NumFromPeer = 0;
	int32 NumFromPeers = 0;
	for (const FQueued& Entry : Queue)
	{
		NumFromPeers += Entry.bFromPeer ? 1 : 0;
		// An entry whose peer is gone pins to null, so it counts towards the total but not towards
		// this peer. The edit in flight has already left the queue and is not counted.
		NumFromPeer += Entry.bFromPeer && Entry.Peer.Pin().Get() == &Peer ? 1 : 0;
	}
	if (NumFromPeer >= FVoxelSculptPeerEdits::MaxQueuedPerPeer)
	{
		Peer.RefusalLog.Report(EVoxelSculptPeerEditRefusal::PeerQueueFull, TEXT("volume"),
			FString::Printf(TEXT("%d of its edits wait already"), NumFromPeer));
		return {};
	}
	if (NumFromPeers >= FVoxelSculptPeerEdits::MaxQueued)
	{
		Peer.RefusalLog.Report(EVoxelSculptPeerEditRefusal::QueueFull, TEXT("volume"),
			FString::Printf(TEXT("%d edits of clients wait already"), NumFromPeers));
		return {};
	}

	const TSharedPtr<FVoxelVolumeModifierRuntime> Runtime = Modifier->MakeRuntime();
	if (!Runtime)
	{
		return {};
	}
	const FVoxelPromise Promise;
	Queue.Add(FQueued{Guid, SerializeModifier(Modifier), Promise, Runtime.ToSharedRef(), true,
		StaticCastSharedRef<FVoxelSculptVolumeServerPeer>(Peer.AsShared())});
	ProcessAll();
	return Promise.GetFuture();
}

void FVoxelSculptVolumeServerOwner::SetData(const FVoxelBulkPtr& NewData)
{
	if (NewData.GetHash() == Data.GetHash())
	{
		return;
	}
	if (!OldDatas.Contains(Data.GetHash()))
	{
		// Keeps the replaced root under its hash so that FindData can serve clients whose hints
		// still name it.
		OldDatas.Add(Data.GetHash(), FOldData{Data, GetTime() + GVoxelVolumeSculptOldBulkDataDuration});
	}
	FVoxelSculptVolumeDataOwner::SetData(NewData);
}

// Makes one step: finish the edit in flight, refuse the head of the queue, or start it. Returns
// true when a step was made, and false when there is nothing to do or it has to wait.
bool FVoxelSculptVolumeServerOwner::ProcessNextModifier()
{
	if (InFlight)
	{
		if (!InFlight->Result.IsComplete())
		{
			return false;
		}
		// Copied before SetData replaces Data, because the message needs the hash of the root that
		// the edit started from.
		const FVoxelBulkPtr Old = Data;
		const FVoxelBulkPtr NewData = FVoxelBulkPtr::Create(InFlight->Result.GetValueChecked());
		FInFlight Done = MoveTemp(*InFlight);
		// InFlight is cleared before the data is set, the message sent and the promise completed,
		// so code run by those steps sees no edit in flight.
		InFlight.Reset();
		SetData(NewData);
		SendApplyModifier(Done.Guid, MoveTemp(Done.ModifierBytes), Old.GetHash(), NewData.GetHash());
		Done.Promise.Set();
		return true;
	}
	if (Queue.Num() == 0)
	{
		return false;
	}

	// Clients follow the server's order: an edit that cannot run now waits at the head of the
	// queue and is retried every frame rather than dropped.
	const TOptional<FVoxelVolumeSculptContext> Context = MakeSculptContext();
	if (!Context)
	{
		return false;
	}
	FQueued Entry = Queue[0];
	Queue.RemoveAt(0);
	FString Why;
	// Tested here rather than on arrival because the box depends on the context, which is known
	// just before the edit runs.
	if (Entry.bFromPeer && !FitsPeerBox(*Context, *Entry.Runtime, Why))
	{
		// Nothing was applied, so nothing is announced.
		const TSharedPtr<FVoxelSculptVolumeServerPeer> Peer = Entry.Peer.Pin();
		// Stands in as the target of the report when the peer has disconnected.
		FVoxelSculptPeerEditLog GoneLog;
		(Peer ? Peer->RefusalLog : GoneLog).Report(EVoxelSculptPeerEditRefusal::BoxTooLarge, TEXT("volume"), Why);
		// A refused edit also completes its promise, so completion alone does not prove that the
		// volume changed.
		Entry.Promise.Set();
		return true;
	}
	// With one edit in flight at a time, Data already includes the edits applied before this one.
	const TVoxelFuture<FVoxelSculptVolumeData> Result = StartApply(Data, Loader, *Context, Entry.Runtime);
	InFlight = FInFlight{Entry.Guid, MoveTemp(Entry.ModifierBytes), Entry.Promise, Result};
	RepumpAfter(Result);
	return true;
}

void FVoxelSculptVolumeServerOwner::Tick()
{
	const double Now = GetTime();
	for (auto It = OldDatas.CreateIterator(); It; ++It)
	{
		if (It.Value().ExpiryTime < Now)
		{
			It.RemoveCurrent();
		}
	}
	// Retries a queue that stopped for lack of a context. While an edit is in flight there is
	// nothing to start.
	if (!InFlight && Queue.Num() > 0)
	{
		ProcessAll();
	}
}

FVoxelBulkPtr FVoxelSculptVolumeServerOwner::FindData(const FVoxelBulkHash& Hash) const
{
	if (Data.GetHash() == Hash)
	{
		return Data;
	}
	if (const FOldData* Old = OldDatas.Find(Hash))
	{
		return Old->Data;
	}
	return {};
}

void FVoxelSculptVolumeServerOwner::Reset()
{
	FVoxelSculptEditQueue::CompleteAll(InFlight, Queue);
}

// The one clock behind expiry times: SetData adds the duration to it and Tick compares against it.
double FVoxelSculptVolumeServerOwner::GetTime() const
{
	return FPlatformTime::Seconds();
}
