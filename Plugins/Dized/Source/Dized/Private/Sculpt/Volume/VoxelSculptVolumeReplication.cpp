/*
 * Carries sculpt chunks and client edits between a server peer and a client's bulk loader. On
 * registration the peer sends the current root; the client then asks for chunks by hash, with an
 * optional hint giving the path from a root to the chunk. The peer answers from bytes it still
 * holds, then from a root the owner keeps, then from the owner's loader, and it sends empty bytes
 * when the chunk is not found. On the client, loads wait in Pending under a lock until an answer
 * with their hash arrives, while the requests are sent from the game thread.
 */
#include "Sculpt/Volume/VoxelSculptVolumeReplication.h"
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelVolumeSerializedModifier.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelTaskContext.h"

namespace
{
	template <typename T>
	const T* GetLoadedValue(const FVoxelBulkPtr* Ptr)
	{
		// Accepts a null pointer so that a failed map lookup can be passed straight in. The struct
		// comparison is what makes the static_cast below valid.
		if (!Ptr || Ptr->IsNull() || !Ptr->IsLoaded() || Ptr->GetStruct() != T::StaticStruct())
		{
			return nullptr;
		}
		const TSharedPtr<FVoxelBulkData> Value = Ptr->GetValue();
		return Value && !Value->HasLoadFailed() ? static_cast<const T*>(Value.Get()) : nullptr;
	}

	// Index of a child in its parent's 8 x 8 x 8 block. The mask also wraps negative keys into
	// 0..7: for key (9, 2, -1) the parts are 1, 2 and 7, giving 1 + 16 + 448 = 465.
	int32 GetChildIndex(const FIntVector& Key)
	{
		return (Key.X & 7) + 8 * (Key.Y & 7) + 64 * (Key.Z & 7);
	}
}

void FVoxelSculptVolumeServerPeer::OnRegistered()
{
	if (!Owner)
	{
		return;
	}
	// The client gets the root pointer first, since the hints it sends later name a root hash.
	FVoxelSculptVolumeServerToClientMessage_InitialLoad Message;
	Message.Data = Owner->Data;
	SendMessage(Message);
}

void FVoxelSculptVolumeServerPeer::OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message)
{
	if (!Owner)
	{
		return;
	}
	UScriptStruct* Struct = Message->GetStruct();
	if (Struct == FVoxelSculptVolumeClientToServerMessage_RequestBulkData::StaticStruct())
	{
		AnswerRequest(static_cast<const FVoxelSculptVolumeClientToServerMessage_RequestBulkData&>(*Message));
	}
	else if (Struct == FVoxelSculptVolumeClientToServerMessage_ApplyModifier::StaticStruct())
	{
		const auto& Edit = static_cast<const FVoxelSculptVolumeClientToServerMessage_ApplyModifier&>(*Message);
		// The size is tested before FromBytes, so an oversized array is refused without being
		// parsed.
		if (Edit.ModifierBytes.Num() > FVoxelSculptPeerEdits::MaxModifierBytes)
		{
			RefusalLog.Report(EVoxelSculptPeerEditRefusal::ModifierTooLarge, TEXT("volume"),
				FString::Printf(TEXT("its modifier has %d bytes, more than %d"), Edit.ModifierBytes.Num(), FVoxelSculptPeerEdits::MaxModifierBytes));
			return;
		}
		// A modifier that does not read back is dropped: the client learns the server's order
		// from the server's own messages, and its prediction goes with the next rebase.
		const TSharedPtr<FVoxelVolumeModifier> Modifier = FVoxelVolumeSerializedModifier::FromBytes(Edit.ModifierBytes);
		if (!Modifier)
		{
			UE_LOG(LogVoxel, Warning, TEXT("Dropped a volume sculpt modifier from a client: its bytes do not read back"));
			return;
		}
		(void)Owner->ApplyModifierFromPeer(*this, Edit.Guid, Modifier.ToSharedRef());
	}
}

// Walks from the root down to the chunk the hint names and returns its bytes, or an empty array as
// soon as a step is missing or not loaded. It starts no load itself, so an empty result means that
// the caller has to look elsewhere.
TArray<uint8> FVoxelSculptVolumeServerPeer::FindChunkBytes(const FVoxelBulkPtr& Root, const FVoxelBulkHash& Hash, const FVoxelBulkHintData& Hint)
{
	// How many keys are set tells how deep to go: a far hint sets one, a mid hint two and a near
	// hint all three.
	const FIntVector* FarKey = nullptr;
	const FIntVector* MidKey = nullptr;
	const FIntVector* NearKey = nullptr;
	UScriptStruct* Struct = Hint.GetStruct();
	if (Struct == FVoxelVolumeFarChunkHint::StaticStruct())
	{
		FarKey = &static_cast<const FVoxelVolumeFarChunkHint&>(Hint).FarKey;
	}
	else if (Struct == FVoxelVolumeMidChunkHint::StaticStruct())
	{
		const auto& Mid = static_cast<const FVoxelVolumeMidChunkHint&>(Hint);
		FarKey = &Mid.FarKey;
		MidKey = &Mid.MidKey;
	}
	else if (Struct == FVoxelVolumeNearChunkHint::StaticStruct())
	{
		const auto& Near = static_cast<const FVoxelVolumeNearChunkHint&>(Hint);
		FarKey = &Near.FarKey;
		MidKey = &Near.MidKey;
		NearKey = &Near.NearKey;
	}
	else
	{
		return {};
	}

	const FVoxelSculptVolumeData* RootValue = GetLoadedValue<FVoxelSculptVolumeData>(&Root);
	if (!RootValue)
	{
		return {};
	}
	const FVoxelBulkPtr* Chunk = RootValue->Chunks.Find(*FarKey);
	// For a mid or near hint, Chunk is the far chunk at this point and becomes one of its
	// children. If the far chunk is not loaded, Chunk becomes null, and the next step and the
	// final test both accept that.
	if (MidKey)
	{
		const FVoxelVolumeFarChunk* Far = GetLoadedValue<FVoxelVolumeFarChunk>(Chunk);
		Chunk = Far ? Far->Children.Find(GetChildIndex(*MidKey)) : nullptr;
	}
	// Same step one level down: Chunk is now the mid chunk, whose children are the near chunks.
	if (NearKey)
	{
		const FVoxelVolumeMidChunk* Mid = GetLoadedValue<FVoxelVolumeMidChunk>(Chunk);
		Chunk = Mid ? Mid->Children.Find(GetChildIndex(*NearKey)) : nullptr;
	}
	// A hint naming another chunk than the hash is answered by hash alone.
	if (!Chunk || Chunk->IsNull() || !Chunk->IsLoaded() || Chunk->GetHash() != Hash)
	{
		return {};
	}
	return FVoxelBulkPtr::SerializeToBytes(*Chunk);
}

// Tries the cheapest source first: bytes already sent to this client, then the root named by the
// hint, then the loader.
void FVoxelSculptVolumeServerPeer::AnswerRequest(const FVoxelSculptVolumeClientToServerMessage_RequestBulkData& Request)
{
	// A chunk is its hash's bytes: an answer still held for this client is sent again as is.
	if (const TSharedPtr<const TArray<uint8>> Sent = Answers.Find(Request.Hash))
	{
		SendSerialized(Sent.ToSharedRef());
		return;
	}
	if (Request.Hint)
	{
		const FVoxelBulkHintData& Hint = *Request.Hint;
		// Stays null for a hint of another struct, in which case the request goes on to the
		// loader.
		const FVoxelBulkHash* RootHash = nullptr;
		UScriptStruct* Struct = Hint.GetStruct();
		if (Struct == FVoxelVolumeFarChunkHint::StaticStruct())
		{
			RootHash = &static_cast<const FVoxelVolumeFarChunkHint&>(Hint).RootHash;
		}
		else if (Struct == FVoxelVolumeMidChunkHint::StaticStruct())
		{
			RootHash = &static_cast<const FVoxelVolumeMidChunkHint&>(Hint).RootHash;
		}
		else if (Struct == FVoxelVolumeNearChunkHint::StaticStruct())
		{
			RootHash = &static_cast<const FVoxelVolumeNearChunkHint&>(Hint).RootHash;
		}
		if (RootHash)
		{
			// The hinted root may be an older one: FindData also covers roots replaced a short
			// while ago. If it has none for this hash, no bytes come back and the loader is tried.
			TArray<uint8> Bytes = FindChunkBytes(Owner->FindData(*RootHash), Request.Hash, Hint);
			if (Bytes.Num() > 0)
			{
				SendBytes(Request.Hash, MoveTemp(Bytes));
				return;
			}
		}
	}

	// Not in a root the server keeps: the loader may still have it. Whatever it gives, the client
	// gets an answer, empty when nothing was found.
	const FVoxelBulkHash Hash = Request.Hash;
	const TVoxelFuture<TArray<uint8>> Load = Owner->GetBulkLoader()->LoadAsync(Hash, Request.Hint);
	if (!Load.IsValid())
	{
		// An invalid future would not call back, so the empty answer is sent here; otherwise the
		// client's load would keep waiting.
		SendBytes(Hash, {});
		return;
	}
	// The load may outlast the connection, so the peer is held weakly and the result is dropped
	// once it is gone. The hash is captured by value because the request may not live that long.
	Load.Then(EVoxelTaskThread::GameThread, [WeakPeer = TWeakPtr<FVoxelNetworkPeer>(AsShared()), Hash](const TSharedRef<TArray<uint8>>& Loaded)
	{
		if (const TSharedPtr<FVoxelNetworkPeer> Peer = WeakPeer.Pin())
		{
			static_cast<FVoxelSculptVolumeServerPeer&>(*Peer).SendBytes(Hash, TArray<uint8>(*Loaded));
		}
	});
}

void FVoxelSculptVolumeServerPeer::SendBytes(const FVoxelBulkHash& Hash, TArray<uint8>&& Bytes)
{
	FVoxelSculptVolumeServerToClientMessage_SendBulkData Answer;
	Answer.Hash = Hash;
	// Read before the move on the next line, which takes the contents of Bytes.
	const bool bFound = Bytes.Num() > 0;
	Answer.Bytes = MoveTemp(Bytes);
	const TSharedPtr<const TArray<uint8>> Sent = SendMessageShared(Answer);
	// "Not found" may change once the server has the chunk: only found chunks are shared.
	if (bFound)
	{
		Answers.Add(Hash, Sent);
	}
}

FVoxelSculptVolumeClientLoader::~FVoxelSculptVolumeClientLoader()
{
	// The promises are gathered under the lock and set after it is released, so code that runs on
	// completion does not run with the lock held.
	TArray<TVoxelPromise<TArray<uint8>>> Waiting;
	{
		FVoxelScopeLock ScopeLock(Lock);
		for (auto& It : Pending)
		{
			Waiting.Add(It.Value);
		}
		Pending.Empty();
	}
	// Loads waiting on a gone client fail instead of hanging.
	for (const TVoxelPromise<TArray<uint8>>& Promise : Waiting)
	{
		Promise.Set(MakeShared<TArray<uint8>>());
	}
}

// May be called from any thread. Loads of the same hash share one promise, and the returned future
// completes when the first answer for that hash arrives.
TVoxelFuture<TArray<uint8>> FVoxelSculptVolumeClientLoader::LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
{
	TVoxelFuture<TArray<uint8>> Future;
	{
		FVoxelScopeLock ScopeLock(Lock);
		// A request is queued even if the hash is already awaited, possibly with a different hint.
		// Two loads of one hash thus send two requests; the first answer completes both, and the
		// second finds nothing in Pending and is ignored.
		Requests.Add({Hash, Hint});
		if (const TVoxelPromise<TArray<uint8>>* Existing = Pending.Find(Hash))
		{
			Future = Existing->GetFuture();
		}
		else
		{
			const TVoxelPromise<TArray<uint8>> Promise;
			Pending.Add(Hash, Promise);
			Future = Promise.GetFuture();
		}
	}
	// Sending belongs to the game thread, as FlushRequests checks. A worker therefore schedules a
	// task, which holds the loader weakly and does nothing if it is gone by then.
	if (IsInGameThread())
	{
		FlushRequests();
	}
	else
	{
		// Requests of one frame's workers leave together: the first task sends them all.
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakThis = TWeakPtr<FVoxelBulkLoader>(AsShared())]
		{
			if (const TSharedPtr<FVoxelBulkLoader> Pinned = WeakThis.Pin())
			{
				static_cast<FVoxelSculptVolumeClientLoader&>(*Pinned).FlushRequests();
			}
		});
	}
	return Future;
}

void FVoxelSculptVolumeClientLoader::FlushRequests()
{
	check(IsInGameThread());
	const TSharedPtr<FVoxelNetworkClientHandler> Client = Owner.Pin();
	if (!Client || !Client->SendFunction)
	{
		// Requests stay queued here, so a later flush, such as the one in the client owner's
		// OnRegistered, can still send them.
		return;
	}
	TArray<TArray<uint8>> Messages;
	{
		FVoxelScopeLock ScopeLock(Lock);
		for (const FRequest& Request : Requests)
		{
			FVoxelSculptVolumeClientToServerMessage_RequestBulkData Message;
			Message.Hash = Request.Hash;
			Message.Hint = Request.Hint;
			Messages.Add(Client->SerializeMessage(Message));
		}
		// Emptied under the same lock that covered the copy, so a request added meanwhile by a
		// worker is not lost, and a flush started during sending does not send these again.
		Requests.Empty();
	}
	// Sending may deliver an answer at once (in-process links), which takes the lock.
	for (TArray<uint8>& Bytes : Messages)
	{
		// A send can run other code at once, so SendFunction is tested again before each call.
		if (Bytes.Num() > 0 && Client->SendFunction)
		{
			Client->SendFunction(MoveTemp(Bytes));
		}
	}
}

// The promise is removed from Pending under the lock but set outside it, because its completion
// may lead to new loads, which take the same lock.
void FVoxelSculptVolumeClientLoader::OnSendBulkData(FVoxelSculptVolumeServerToClientMessage_SendBulkData& Message)
{
	TOptional<TVoxelPromise<TArray<uint8>>> Promise;
	{
		FVoxelScopeLock ScopeLock(Lock);
		TVoxelPromise<TArray<uint8>> Found;
		if (Pending.RemoveAndCopyValue(Message.Hash, Found))
		{
			Promise = MoveTemp(Found);
		}
	}
	if (Promise)
	{
		// The bulk loader reads an empty array as "unknown hash": the load fails.
		Promise->Set(MakeShared<TArray<uint8>>(MoveTemp(Message.Bytes)));
	}
}

// Counts distinct hashes, not loads: three loads of one hash count as one.
int32 FVoxelSculptVolumeClientLoader::NumAwaited() const
{
	FVoxelScopeLock ScopeLock(Lock);
	return Pending.Num();
}
