/*
 * Owns the authoritative root of a height sculpt and keeps its clients in step with it. Edits made
 * here and edits sent by clients share one queue, which Step works through one at a time. A
 * finished edit becomes the new root, and its modifier bytes go to all clients with the hashes
 * before and after. A new client is sent the root on registration, and requests for chunks by hash
 * are answered from earlier answers, the current or recently replaced roots, or the loader.
 * Replaced roots stay available until Tick finds them expired.
 */
#include "Sculpt/Height/VoxelSculptHeightServer.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelFuture.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Sculpt/Height/VoxelHeightSculptApplyContext.h"
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"

// Read when a root is replaced, so a change does not affect the expiry of roots already kept.
float GVoxelHeightSculptOldBulkDataDuration = 60.f;

namespace
{
	FAutoConsoleVariableRef CVarHeightSculptOldBulkDataDuration(
		TEXT("voxel.height.sculpt.OldBulkDataDuration"),
		GVoxelHeightSculptOldBulkDataDuration,
		TEXT("How long to keep old bulk datas around (in seconds)"));

	// Whether a client's edit fits the grid a client may make the server allocate; the reason
	// otherwise. Measured as the application measures its range, with the context it gets.
	bool FitsPeerBox(const FVoxelHeightSculptApplyContext& Context, const FVoxelHeightModifierRuntime& Runtime, FString& OutWhy)
	{
		FIntPoint MinNearKey;
		FIntPoint MaxNearKey;
		if (!FVoxelHeightSculptUtilities::GetEditNearKeys(Context, Runtime.GetBounds(), MinNearKey, MaxNearKey))
		{
			OutWhy = TEXT("its box is not finite or exceeds any grid");
			return false;
		}
		// A near chunk is 16 cells wide, so keys from (0, 0) to (4, 2) count as 64 x 32 = 2048
		// cells. The product is made in int64 because 65536 x 65536 cells would overflow an int32.
		const FIntPoint Size = (MaxNearKey - MinNearKey) * 16;
		const int64 NumCells = int64(Size.X) * int64(Size.Y);
		if (NumCells > FVoxelSculptPeerEdits::MaxHeightCells)
		{
			OutWhy = FString::Printf(TEXT("its grid of %d x %d cells exceeds %lld cells"),
				Size.X, Size.Y, static_cast<long long>(FVoxelSculptPeerEdits::MaxHeightCells));
			return false;
		}
		return true;
	}

	template <typename T>
	const T* GetLoadedValue(const FVoxelBulkPtr* Ptr)
	{
		// The struct must match exactly, since the static cast below does no check of its own.
		if (!Ptr || !Ptr->IsLoaded() || Ptr->GetStruct() != T::StaticStruct())
		{
			return nullptr;
		}
		const TSharedPtr<FVoxelBulkData> Value = Ptr->GetValue();
		// The result is a plain pointer that does not own the value. The caller must keep the bulk
		// pointer alive while using it.
		return Value ? static_cast<const T*>(Value.Get()) : nullptr;
	}
}

void FVoxelSculptHeightServerPeer::OnRegistered()
{
	// The server is held weakly, so a peer that outlives it does nothing.
	const TSharedPtr<FVoxelSculptHeightServer> Pinned = Server.Pin();
	if (!Pinned)
	{
		return;
	}
	FVoxelSculptHeightServerToClientMessage_InitialLoad Message;
	Message.Data = Pinned->Data;
	SendMessage(Message);
}

void FVoxelSculptHeightServerPeer::OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message)
{
	const TSharedPtr<FVoxelSculptHeightServer> Pinned = Server.Pin();
	if (!Pinned)
	{
		return;
	}
	UScriptStruct* Struct = Message->GetStruct();
	// The struct is tested before each cast. A message of any other type is ignored.
	if (Struct->IsChildOf(FVoxelSculptHeightClientToServerMessage_RequestBulkData::StaticStruct()))
	{
		AnswerRequest(static_cast<const FVoxelSculptHeightClientToServerMessage_RequestBulkData&>(*Message));
	}
	else if (Struct->IsChildOf(FVoxelSculptHeightClientToServerMessage_ApplyModifier::StaticStruct()))
	{
		const auto& Edit = static_cast<const FVoxelSculptHeightClientToServerMessage_ApplyModifier&>(*Message);
		// The size is tested before decoding, so an oversized modifier costs no deserialization.
		if (Edit.ModifierBytes.Num() > FVoxelSculptPeerEdits::MaxModifierBytes)
		{
			RefusalLog.Report(EVoxelSculptPeerEditRefusal::ModifierTooLarge, TEXT("height"),
				FString::Printf(TEXT("its modifier has %d bytes, more than %d"), Edit.ModifierBytes.Num(), FVoxelSculptPeerEdits::MaxModifierBytes));
			return;
		}
		// A modifier that does not read back is dropped: the client's prediction is then undone
		// by the next rebase.
		const TSharedPtr<FVoxelHeightModifier> Modifier = FVoxelHeightSerializedModifier::FromBytes(Edit.ModifierBytes);
		if (Modifier)
		{
			(void)Pinned->ApplyModifierFromPeer(*this, Modifier.ToSharedRef(), Edit.Guid);
		}
	}
}

// Tries the cheapest source first: an answer already serialized, then the roots in memory, then
// the loader. OnMessage keeps the server pinned for the whole call, which the uses of Pinned below
// rely on.
void FVoxelSculptHeightServerPeer::AnswerRequest(const FVoxelSculptHeightClientToServerMessage_RequestBulkData& Request)
{
	const TSharedPtr<FVoxelSculptHeightServer> Pinned = Server.Pin();
	// A chunk is its hash's bytes: an answer still held for this client is sent again as is.
	if (const TSharedPtr<const TArray<uint8>> Sent = Answers.Find(Request.Hash))
	{
		SendSerialized(Sent.ToSharedRef());
		return;
	}
	// A request without a hint passes null, which asks for a root and not for a chunk inside one.
	TArray<uint8> Bytes = Pinned->FindChunkBytes(Request.Hash, Request.Hint.Get());
	if (Bytes.Num() > 0)
	{
		SendBytes(Request.Hash, MoveTemp(Bytes));
		return;
	}
	// Not in a root the server keeps: the loader may still have it. Whatever it gives, the
	// client gets an answer, empty when nothing was found.
	const FVoxelBulkHash Hash = Request.Hash;
	const TVoxelFuture<TArray<uint8>> Load = Pinned->GetBulkLoader()->LoadBytesAsync(Hash, Request.Hint);
	if (!Load.IsValid())
	{
		// An invalid future would never run a continuation, so the empty answer is sent at once.
		SendBytes(Hash, {});
		return;
	}
	// The hash is captured by value because the request may be gone when the load ends, and the
	// peer weakly because the client may have left.
	Load.Then(EVoxelTaskThread::GameThread, [WeakPeer = TWeakPtr<FVoxelNetworkPeer>(AsShared()), Hash](const TSharedRef<TArray<uint8>>& Loaded)
	{
		if (const TSharedPtr<FVoxelNetworkPeer> Peer = WeakPeer.Pin())
		{
			// The loaded array is shared and const, while SendBytes takes ownership of its bytes,
			// so it gets a copy.
			static_cast<FVoxelSculptHeightServerPeer&>(*Peer).SendBytes(Hash, TArray<uint8>(*Loaded));
		}
	});
}

void FVoxelSculptHeightServerPeer::SendBytes(const FVoxelBulkHash& Hash, TArray<uint8>&& Bytes)
{
	FVoxelSculptHeightServerToClientMessage_SendBulkData Answer;
	Answer.Hash = Hash;
	// Noted before the move, which leaves Bytes without its content.
	const bool bFound = Bytes.Num() > 0;
	Answer.Bytes = MoveTemp(Bytes);
	const TSharedPtr<const TArray<uint8>> Sent = SendMessageShared(Answer);
	// "Not found" may change once the server has the chunk: only found chunks are shared.
	if (bFound)
	{
		// What is kept is the serialized message and not the raw chunk, so a repeated request can
		// be sent without serializing again.
		Answers.Add(Hash, Sent);
	}
}

FVoxelSculptHeightServer::FVoxelSculptHeightServer(const AVoxelSculptHeight& SculptActor)
	: FVoxelSculptHeightRuntime(SculptActor)
	, Loader(MakeShared<FVoxelEmptyBulkLoader>())
{
}

TSharedRef<FVoxelSculptHeightServer> FVoxelSculptHeightServer::Create(const AVoxelSculptHeight& SculptActor)
{
	const TSharedRef<FVoxelSculptHeightServer> Server = MakeShareable(new FVoxelSculptHeightServer(SculptActor));
	// WeakSelf is set only here, and both MakePeer and the continuation in Step depend on it, so a
	// server has to be made through Create.
	Server->WeakSelf = Server;
	return Server;
}

TSharedRef<FVoxelNetworkPeer> FVoxelSculptHeightServer::MakePeer()
{
	const TSharedRef<FVoxelSculptHeightServerPeer> Peer = MakeShared<FVoxelSculptHeightServerPeer>();
	Peer->Server = WeakSelf;
	return Peer;
}

// Replaces the root and drops all edits, running or waiting, since they were meant for the old
// one. Their futures still complete, though the edits never reach the new root.
void FVoxelSculptHeightServer::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
	// The loader is compared too. With the same root but a new loader the call goes on: SetData
	// returns early, yet the loader is replaced and clients are sent the message.
	if (NewData.GetHash() == Data.GetHash() && NewLoader == Loader)
	{
		return;
	}
	// Completing runs continuations that may queue new edits: take everything out first.
	TArray<FVoxelPromise> Promises;
	if (Current)
	{
		Promises.Add(Current->Modifier.Promise);
		// If the running task still finishes, its result is not adopted; its continuation only
		// steps the queue.
		Current.Reset();
	}
	for (const FQueuedModifier& Modifier : Queue)
	{
		Promises.Add(Modifier.Promise);
	}
	Queue.Empty();

	// Replaced before the root, so that anything SetData triggers already finds the loader that
	// goes with it.
	Loader = NewLoader;
	SetData(NewData);

	FVoxelSculptHeightServerToClientMessage_SetSculptData Message;
	Message.Data = NewData;
	SendMessageToAllClients(Message);

	// Promises are set last, so their continuations see the new root, and edits they queue are
	// sent to clients after the SetSculptData message.
	for (const FVoxelPromise& Promise : Promises)
	{
		Promise.Set();
	}
}

FVoxelFuture FVoxelSculptHeightServer::ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	// An edit made on the server has no identifier from a client, so it gets a new one.
	return ApplyModifier(Modifier, FGuid::NewGuid());
}

FVoxelFuture FVoxelSculptHeightServer::ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier, const FGuid& Guid)
{
	return Enqueue(Modifier, Guid, nullptr);
}

// Common entry for local and client edits; Peer is null for a local one. The edit may start before
// this returns, since the queue is stepped at once.
FVoxelFuture FVoxelSculptHeightServer::Enqueue(const TSharedRef<const FVoxelHeightModifier>& Modifier, const FGuid& Guid, FVoxelSculptHeightServerPeer* Peer)
{
	const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = Modifier->MakeRuntime();
	// A modifier without a runtime is not queued, and the caller gets an empty future.
	if (!Runtime)
	{
		return {};
	}
	FVoxelHeightSerializedModifier Serialized;
	Serialized.Modifier = ConstCastSharedRef<FVoxelHeightModifier>(Modifier);

	FQueuedModifier Queued;
	Queued.Time = GetTime();
	Queued.Guid = Guid;
	// Serialized now and not when the edit finishes, so clients receive the modifier as it was
	// when queued.
	Queued.ModifierBytes = Serialized.ToBytes();
	Queued.Runtime = Runtime;
	if (Peer)
	{
		// A flag apart from the weak pointer: once the client has left, the pointer is null, but
		// the edit still counts as a client's and stays under the client limits.
		Queued.bFromPeer = true;
		Queued.Peer = StaticCastSharedRef<FVoxelSculptHeightServerPeer>(Peer->AsShared());
	}
	// Taken before the entry is moved into the queue, as the promise moves with it.
	const FVoxelFuture Future = Queued.Promise.GetFuture();
	Queue.Add(MoveTemp(Queued));
	StepAll();
	return Future;
}

FVoxelFuture FVoxelSculptHeightServer::ApplyModifierFromPeer(FVoxelSculptHeightServerPeer& Peer, const TSharedRef<const FVoxelHeightModifier>& Modifier, const FGuid& Guid)
{
	// Counted before the runtime is made: making one may compile a graph.
	int32 NumFromPeer = 0;
	int32 NumFromPeers = 0;
	// Only waiting edits are counted; the one being applied has left the queue. An edit whose
	// client is gone adds to the total but not to this peer's count.
	for (const FQueuedModifier& Entry : Queue)
	{
		NumFromPeers += Entry.bFromPeer ? 1 : 0;
		NumFromPeer += Entry.bFromPeer && Entry.Peer.Pin().Get() == &Peer ? 1 : 0;
	}
	if (NumFromPeer >= FVoxelSculptPeerEdits::MaxQueuedPerPeer)
	{
		Peer.RefusalLog.Report(EVoxelSculptPeerEditRefusal::PeerQueueFull, TEXT("height"),
			FString::Printf(TEXT("%d of its edits wait already"), NumFromPeer));
		return {};
	}
	if (NumFromPeers >= FVoxelSculptPeerEdits::MaxQueued)
	{
		Peer.RefusalLog.Report(EVoxelSculptPeerEditRefusal::QueueFull, TEXT("height"),
			FString::Printf(TEXT("%d edits of clients wait already"), NumFromPeers));
		return {};
	}
	return Enqueue(Modifier, Guid, &Peer);
}

void FVoxelSculptHeightServer::SetData(const FVoxelBulkPtr& NewData)
{
	// Without this test, a result equal to the current root would be filed as a replaced one.
	if (NewData.GetHash() == Data.GetHash())
	{
		return;
	}
	// Clients may still show the replaced root and pull its chunks.
	OldData.Add(Data.GetHash(), FOldData{Data, GetTime() + GVoxelHeightSculptOldBulkDataDuration});
	// The parent call overwrites Data, so the old root had to be stored before it.
	FVoxelSculptHeightRuntime::SetData(NewData);
}

void FVoxelSculptHeightServer::Tick()
{
	const double Now = GetTime();
	for (auto It = OldData.CreateIterator(); It; ++It)
	{
		// With a duration of 60, a root replaced at second 100 expires at 160 and is removed by
		// the first Tick from then on.
		if (It->Value.ExpiryTime <= Now)
		{
			It.RemoveCurrent();
		}
	}
	// An edit that waited for a valid apply context is retried every frame.
	StepAll();
}

// Does one unit of work: adopts the finished edit, or refuses or starts the next one. Returns
// false when the queue is empty, an edit is still running or the sculpt cannot be edited now,
// which ends the loop in StepAll.
bool FVoxelSculptHeightServer::Step()
{
	if (Current)
	{
		if (!Current->Future.IsComplete())
		{
			// The running edit's continuation calls StepAll, so nothing needs to poll for it.
			return false;
		}
		// Moved out and cleared first, because setting the promise below can queue an edit and
		// enter Step again, which may fill Current with the next edit.
		const FCurrent Done = MoveTemp(*Current);
		Current.Reset();
		const FVoxelBulkPtr NewData = FVoxelBulkPtr::Create(Done.Future.GetValueChecked());
		// The root is replaced before clients hear of it, so a request for a chunk of the new root
		// can be answered. If the edit changed nothing, SetData returns early, but the message is
		// still sent, with equal hashes.
		SetData(NewData);

		FVoxelSculptHeightServerToClientMessage_ApplyModifier Message;
		Message.Guid = Done.Modifier.Guid;
		Message.ModifierBytes = Done.Modifier.ModifierBytes;
		// The hash of the root the edit was applied to, as stored when it started.
		Message.PreviousHash = Done.PreviousData.GetHash();
		Message.NewHash = NewData.GetHash();
		SendMessageToAllClients(Message);

		Done.Modifier.Promise.Set();
		return true;
	}
	if (Queue.Num() == 0)
	{
		return false;
	}
	FVoxelHeightSculptApplyContext Context;
	if (!MakeApplyContext(Context))
	{
		// The server is the authority: an edit it dropped would be lost for every client too.
		// It stays queued until the sculpt can be edited again.
		return false;
	}
	FQueuedModifier Modifier = MoveTemp(Queue[0]);
	// Removed only once a valid context exists, so an edit that has to wait keeps its place at the
	// front.
	Queue.RemoveAt(0);
	FString Why;
	// Tested here and not on arrival because the size depends on the context the edit will be
	// applied with. The server's own edits are not limited.
	if (Modifier.bFromPeer && !FitsPeerBox(Context, *Modifier.Runtime, Why))
	{
		// Nothing was applied, so nothing is sent.
		const TSharedPtr<FVoxelSculptHeightServerPeer> Peer = Modifier.Peer.Pin();
		// Takes the report when the client has already left and its own log with it.
		FVoxelSculptPeerEditLog GoneLog;
		(Peer ? Peer->RefusalLog : GoneLog).Report(EVoxelSculptPeerEditRefusal::BoxTooLarge, TEXT("height"), Why);
		// A refused edit completes as well, so its future does not stay pending, and returning
		// true lets the next edit have its turn.
		Modifier.Promise.Set();
		return true;
	}
	// Taken before Modifier is moved into Current on the way to the running state.
	const TSharedRef<FVoxelHeightModifierRuntime> Runtime = Modifier.Runtime.ToSharedRef();
	const TVoxelFuture<FVoxelBulkData> Future = StartApply(Context, Runtime);
	// Current also keeps the root the edit starts from, for the previous hash in the message. It
	// is set before the continuation is attached, so the Step that follows finds it.
	Current = FCurrent{MoveTemp(Modifier), Data, Future};
	Future.Then(EVoxelTaskThread::GameThread, [WeakThis = WeakSelf](const TSharedRef<FVoxelBulkData>&)
	{
		if (const TSharedPtr<FVoxelSculptHeightServer> This = WeakThis.Pin())
		{
			This->StepAll();
		}
	});
	return true;
}

void FVoxelSculptHeightServer::StepAll()
{
	while (Step())
	{
	}
}

// Finds a root by hash among the current one and those not yet expired; an unknown hash gives an
// empty pointer.
FVoxelBulkPtr FVoxelSculptHeightServer::FindData(const FVoxelBulkHash& Hash) const
{
	if (Data.GetHash() == Hash)
	{
		return Data;
	}
	if (const FOldData* Old = OldData.Find(Hash))
	{
		return Old->Data;
	}
	return {};
}

// Serializes the root or chunk with this hash, or returns no bytes if it is not in memory. A chunk
// is not searched for: the hint gives the root's hash and the keys leading down to it.
TArray<uint8> FVoxelSculptHeightServer::FindChunkBytes(const FVoxelBulkHash& Hash, const FVoxelBulkHintData* Hint) const
{
	if (Hash.IsNull())
	{
		return {};
	}
	if (!Hint)
	{
		// A root asked for by its hash.
		const FVoxelBulkPtr Root = FindData(Hash);
		return !Root.IsNull() && Root.IsLoaded() ? FVoxelBulkPtr::SerializeToBytes(Root) : TArray<uint8>();
	}
	// These point into the hint, and a null key means that level was not asked for. A mid hint
	// sets FarKey and MidKey, so the walk stops at the mid chunk.
	const FVoxelBulkHash* RootHash = nullptr;
	const FIntPoint* FarKey = nullptr;
	const FIntPoint* MidKey = nullptr;
	const FIntPoint* NearKey = nullptr;
	UScriptStruct* Struct = Hint->GetStruct();
	if (Struct == FVoxelHeightFarChunkHint::StaticStruct())
	{
		const auto& Far = static_cast<const FVoxelHeightFarChunkHint&>(*Hint);
		RootHash = &Far.RootHash;
		FarKey = &Far.FarKey;
	}
	else if (Struct == FVoxelHeightMidChunkHint::StaticStruct())
	{
		const auto& Mid = static_cast<const FVoxelHeightMidChunkHint&>(*Hint);
		RootHash = &Mid.RootHash;
		FarKey = &Mid.FarKey;
		MidKey = &Mid.MidKey;
	}
	else if (Struct == FVoxelHeightNearChunkHint::StaticStruct())
	{
		const auto& Near = static_cast<const FVoxelHeightNearChunkHint&>(*Hint);
		RootHash = &Near.RootHash;
		FarKey = &Near.FarKey;
		MidKey = &Near.MidKey;
		NearKey = &Near.NearKey;
	}
	else
	{
		return {};
	}

	const FVoxelBulkPtr Root = FindData(*RootHash);
	// RootValue points into Root, so Root must stay in scope until the chunk has been serialized.
	const FVoxelSculptHeightData* RootValue = GetLoadedValue<FVoxelSculptHeightData>(Root.IsNull() ? nullptr : &Root);
	if (!RootValue)
	{
		return {};
	}
	// For a near hint the walk takes the far chunk by its key, then the mid chunk by its child
	// index in the far one, then the near chunk by its child index in the mid one. A level that is
	// absent or not loaded makes Chunk null, and the steps below pass that on.
	const FVoxelBulkPtr* Chunk = RootValue->FarChunks.Find(*FarKey);
	if (MidKey)
	{
		const FVoxelHeightFarChunk* Far = GetLoadedValue<FVoxelHeightFarChunk>(Chunk);
		Chunk = Far ? Far->Children.Find(FVoxelSculptHeightUtilities::GetChildIndex(*MidKey)) : nullptr;
	}
	if (NearKey)
	{
		const FVoxelHeightMidChunk* Mid = GetLoadedValue<FVoxelHeightMidChunk>(Chunk);
		Chunk = Mid ? Mid->Children.Find(FVoxelSculptHeightUtilities::GetChildIndex(*NearKey)) : nullptr;
	}
	// A hint naming another chunk than the hash is answered by hash alone.
	if (!Chunk || !Chunk->IsLoaded() || Chunk->GetHash() != Hash)
	{
		// No bytes here makes AnswerRequest turn to the loader with the same hash.
		return {};
	}
	return FVoxelBulkPtr::SerializeToBytes(*Chunk);
}

double FVoxelSculptHeightServer::GetTime() const
{
	// Seconds from an arbitrary start, so only differences between two readings mean anything.
	return FPlatformTime::Seconds();
}

// Fails when the actor no longer resolves or the sculpt cannot be edited now. Step then leaves the
// edit queued, and Tick tries it again.
bool FVoxelSculptHeightServer::MakeApplyContext(FVoxelHeightSculptApplyContext& OutContext) const
{
	AVoxelSculptHeight* SculptActor = Cast<AVoxelSculptHeight>(Actor.Resolve());
	if (!SculptActor)
	{
		return false;
	}
	OutContext = FVoxelHeightSculptUtilities::MakeApplyContext(*SculptActor);
	return OutContext.bValid;
}

TVoxelFuture<FVoxelBulkData> FVoxelSculptHeightServer::StartApply(const FVoxelHeightSculptApplyContext& Context, const TSharedRef<FVoxelHeightModifierRuntime>& Runtime)
{
	// The current root must be loaded, as ToSharedRef asserts on null. The edit reads it as const
	// and yields a separate root, so Data can still be served to clients while the task runs.
	const TSharedRef<FVoxelBulkData> Root = Data.GetValue().ToSharedRef();
	return FVoxelHeightSculptUtilities::ApplyModifierToData(StaticCastSharedRef<const FVoxelSculptHeightData>(Root), Loader, Context, Data.GetHash(), Runtime);
}
