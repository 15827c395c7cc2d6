/*
 * Client side of a replicated height sculpt: shows local edits at once and corrects them when the
 * server's result arrives. Local edits wait in QueuedEdits, are applied on top of the shown state
 * and then become PendingEdits, each with a diff and a predicted root. Server modifiers are
 * applied to ServerData, after which the remaining predictions are laid over it again. Step moves
 * this machine by one transition and StepAll runs it until it has to wait. Missing chunks are
 * requested through the loader, which shares its queue and promises with other threads under a
 * lock.
 */
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Messages/VoxelMessage.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Tasks/VoxelTaskContext.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightDiff.h"

// Completes each promise still open with an empty array, so no load waits forever on a client that
// is gone. The promises are copied out first and set after the lock is released, because
// completing one can run other code.
FVoxelSculptHeightClientLoader::~FVoxelSculptHeightClientLoader()
{
	TArray<TVoxelPromise<TArray<uint8>>> Waiting;
	{
		FVoxelScopeLock ScopeLock(Lock);
		for (auto& It : Promises)
		{
			Waiting.Add(It.Value);
		}
		Promises.Empty();
	}
	for (const TVoxelPromise<TArray<uint8>>& Promise : Waiting)
	{
		Promise.Set(MakeShared<TArray<uint8>>());
	}
}

TVoxelFuture<TArray<uint8>> FVoxelSculptHeightClientLoader::RequestBytes(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
{
	TVoxelFuture<TArray<uint8>> Future;
	{
		FVoxelScopeLock ScopeLock(Lock);
		// The request and its promise are registered under one lock, so an answer cannot arrive
		// between the two.
		PendingRequests.Add({Hash, Hint});
		// A second request for a hash still awaited shares the first one's promise, and one answer
		// completes both.
		if (const TVoxelPromise<TArray<uint8>>* Existing = Promises.Find(Hash))
		{
			Future = Existing->GetFuture();
		}
		else
		{
			const TVoxelPromise<TArray<uint8>> Promise;
			Promises.Add(Hash, Promise);
			Future = Promise.GetFuture();
		}
	}
	const TSharedPtr<FVoxelSculptHeightClient> Client = Owner.Pin();
	// Owner is set on registration. Until then the request stays in PendingRequests and
	// OnRegistered sends it.
	if (!Client)
	{
		return Future;
	}
	// FlushRequests must run on the game thread; a load asked from a worker thread is sent from a
	// task there.
	if (IsInGameThread())
	{
		Client->FlushRequests();
	}
	else
	{
		Dized::AsyncTask(EVoxelTaskThread::GameThread, [WeakClient = Owner]
		{
			if (const TSharedPtr<FVoxelSculptHeightClient> PinnedClient = WeakClient.Pin())
			{
				PinnedClient->FlushRequests();
			}
		});
	}
	return Future;
}

int32 FVoxelSculptHeightClientLoader::NumAwaited() const
{
	FVoxelScopeLock ScopeLock(Lock);
	return Promises.Num();
}

FVoxelSculptHeightClient::FVoxelSculptHeightClient(const AVoxelSculptHeight& SculptActor)
	: FVoxelSculptHeightRuntime(SculptActor)
{
}

TSharedRef<FVoxelSculptHeightClient> FVoxelSculptHeightClient::Create(const AVoxelSculptHeight& SculptActor)
{
	// WeakSelf cannot be set in the constructor, as no shared reference exists yet. Loader
	// callbacks and apply continuations depend on it.
	const TSharedRef<FVoxelSculptHeightClient> Client = MakeShareable(new FVoxelSculptHeightClient(SculptActor));
	Client->WeakSelf = Client;
	return Client;
}

void FVoxelSculptHeightClient::OnRegistered()
{
	Loader->Owner = WeakSelf;
	// Loads asked before registration could not leave yet.
	FlushRequests();
}

void FVoxelSculptHeightClient::OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message)
{
	UScriptStruct* Struct = Message->GetStruct();
	if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_InitialLoad::StaticStruct()))
	{
		const auto& InitialLoad = static_cast<const FVoxelSculptHeightServerToClientMessage_InitialLoad&>(*Message);
		if (InitialLoad.Data.IsNull())
		{
			return;
		}
		// Setting ServerData is what lets Step take queued edits; before this they stay in the
		// queue.
		ServerData = InitialLoad.Data;
		// Edits made before the initial load run on it now.
		StepAll();
		ShowCurrentState();
	}
	else if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_SendBulkData::StaticStruct()))
	{
		auto& SendBulkData = static_cast<FVoxelSculptHeightServerToClientMessage_SendBulkData&>(*Message);
		TOptional<TVoxelPromise<TArray<uint8>>> Promise;
		{
			FVoxelScopeLock ScopeLock(Loader->Lock);
			TVoxelPromise<TArray<uint8>> Found;
			// Removing the promise while taking it means that a second answer for the same hash
			// finds nothing and is ignored. It is set after the lock is released, since the
			// waiting code may ask for more chunks and take the lock again.
			if (Loader->Promises.RemoveAndCopyValue(SendBulkData.Hash, Found))
			{
				Promise = MoveTemp(Found);
			}
		}
		if (Promise)
		{
			// The bulk loader reads an empty array as "unknown hash".
			Promise->Set(MakeShared<TArray<uint8>>(MoveTemp(SendBulkData.Bytes)));
		}
	}
	else if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_ApplyModifier::StaticStruct()))
	{
		// Queued rather than applied here: modifiers must run one after the other, in order of
		// arrival, and an earlier apply may still be running.
		ReceivedModifiers.Add(StaticCastSharedRef<FVoxelSculptHeightServerToClientMessage_ApplyModifier>(Message));
		StepAll();
		ShowCurrentState();
	}
	else if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_SetSculptData::StaticStruct()))
	{
		const auto& SetSculptData = static_cast<const FVoxelSculptHeightServerToClientMessage_SetSculptData&>(*Message);
		if (SetSculptData.Data.IsNull())
		{
			return;
		}
		// Results computed from the replaced state are forgotten. A task still running may finish
		// later, but its continuation just calls StepAll, which no longer knows that future.
		ServerApply.Reset();
		if (LocalApply)
		{
			// The promise is copied before the reset destroys its holder, and set afterwards, so
			// that code woken by it finds LocalApply already clear.
			const FVoxelPromise Promise = LocalApply->Promise;
			LocalApply.Reset();
			Promise.Set();
		}
		ReceivedModifiers.Empty();
		// The queue is emptied before any promise is set, so an edit added by woken code is not
		// dropped with the old ones.
		TArray<TSharedRef<FQueuedEdit>> Dropped = MoveTemp(QueuedEdits);
		QueuedEdits.Reset();
		for (const TSharedRef<FQueuedEdit>& Edit : Dropped)
		{
			Edit->Promise.Set();
		}
		// PendingEdits stay: an edit already on its way reaches the server after the replacement
		// and is applied on the new state. Until the next server modifier rebases them (or drops
		// them) the last prediction stays shown.
		ServerData = SetSculptData.Data;
		ShowCurrentState();
	}
}

void FVoxelSculptHeightClient::SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader)
{
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot use SetSculptData on a client"));
}

// Sends the edit to the server, then predicts it locally under the same Guid, which is how the
// server's answer is matched later. The future completes when the prediction is made, when the
// server's result for this Guid is applied first, or when the server replaces the whole state.
FVoxelFuture FVoxelSculptHeightClient::ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = Modifier->MakeRuntime();
	if (!Runtime)
	{
		// A modifier without a runtime is neither sent nor queued.
		return {};
	}
	const TSharedRef<FQueuedEdit> Edit = MakeShared<FQueuedEdit>();
	Edit->Guid = FGuid::NewGuid();
	Edit->Runtime = Runtime;

	if (SendFunction)
	{
		FVoxelHeightSerializedModifier Serialized;
		Serialized.Modifier = ConstCastSharedRef<FVoxelHeightModifier>(Modifier);
		FVoxelSculptHeightClientToServerMessage_ApplyModifier Message;
		Message.Guid = Edit->Guid;
		Message.ModifierBytes = Serialized.ToBytes();
		SendMessage(Message);
	}
	QueuedEdits.Add(Edit);
	const FVoxelFuture Future = Edit->Promise.GetFuture();
	StepAll();
	ShowCurrentState();
	return Future;
}

void FVoxelSculptHeightClient::FlushRequests()
{
	check(IsInGameThread());
	TArray<TArray<uint8>> Messages;
	{
		// Messages are built under the lock and sent after it.
		FVoxelScopeLock ScopeLock(Loader->Lock);
		if (SendFunction)
		{
			for (const FVoxelSculptHeightClientLoader::FRequest& Request : Loader->PendingRequests)
			{
				FVoxelSculptHeightClientToServerMessage_RequestBulkData Message;
				Message.Hash = Request.Hash;
				Message.Hint = Request.Hint;
				Messages.Add(SerializeMessage(Message));
			}
		}
		Loader->PendingRequests.Empty();
	}
	// Sending may deliver an answer at once (in-process links), which takes the loader's lock.
	for (TArray<uint8>& Bytes : Messages)
	{
		if (Bytes.Num() > 0 && SendFunction)
		{
			SendFunction(MoveTemp(Bytes));
		}
	}
}

// Takes one transition and returns true if anything moved, false if it must wait or has nothing to
// do. The order of the branches matters: a running apply blocks all that follows, so one apply is
// tracked at a time, and server modifiers go before new local edits.
bool FVoxelSculptHeightClient::Step()
{
	if (ServerApply)
	{
		// No retry is needed here: StepWhenDone calls StepAll again when this future completes.
		if (!ServerApply->Future.IsComplete())
		{
			return false;
		}
		FVoxelHeightSculptApplyContext Context;
		// Without a context the finished result is kept in ServerApply and taken up by a later
		// step.
		if (!MakeApplyContext(Context))
		{
			return false;
		}
		const FVoxelBulkPtr NewData = FVoxelBulkPtr::Create(ServerApply->Future.GetValueChecked());
		if (NewData.GetHash() != ServerApply->NewHash)
		{
			// Nothing in the protocol asks the server for its state again: the difference stays
			// until the server replaces the whole state.
			FVoxelMessage::Report(EVoxelMessageSeverity::Error,
				TEXT("Height sculpt {0} diverged from its server: an edit gave {1} instead of {2}"),
				Actor.Resolve(), NewData.GetHash().ToString(), ServerApply->NewHash.ToString());
		}
		ServerData = NewData;
		const FGuid Guid = ServerApply->Guid;
		// The server has confirmed the oldest prediction, so its effect is now part of ServerData
		// and must not be laid on top a second time.
		if (PendingEdits.Num() > 0 && PendingEdits[0].Guid == Guid)
		{
			PendingEdits.RemoveAt(0);
		}
		// An edit confirmed before it was predicted needs no local apply any more: ServerData
		// already holds it, so its caller is released here.
		for (int32 Index = 0; Index < QueuedEdits.Num();)
		{
			if (QueuedEdits[Index]->Guid == Guid)
			{
				const FVoxelPromise Promise = QueuedEdits[Index]->Promise;
				QueuedEdits.RemoveAt(Index);
				Promise.Set();
			}
			else
			{
				++Index;
			}
		}
		// Rebuilds the predictions on the new server state, oldest first, each on the result of
		// the one before. With A and B pending and a foreign edit X applied, A's diff goes over X,
		// then B's diff over that result.
		FVoxelBulkPtr Base = ServerData;
		for (int32 Index = 0; Index < PendingEdits.Num();)
		{
			FPendingEdit& Edit = PendingEdits[Index];
			const FVoxelBulkPtr Result = Edit.Diff ? FVoxelSculptHeightDiffUtilities::ApplyDiff(*Edit.Diff, Base, Context.Precision) : FVoxelBulkPtr();
			// Null means the diff does not fit the new base. That prediction is dropped, and the
			// next one builds on the last base that worked.
			if (Result.IsNull())
			{
				PendingEdits.RemoveAt(Index);
				continue;
			}
			Edit.PredictedData = Result;
			Base = Result;
			++Index;
		}
		ServerApply.Reset();
		return true;
	}
	if (LocalApply)
	{
		if (!LocalApply->Future.IsComplete())
		{
			return false;
		}
		const FVoxelBulkPtr NewData = FVoxelBulkPtr::Create(LocalApply->Future.GetValueChecked());
		// The diff is taken against the exact base the edit ran on, so it holds this edit alone
		// and can be moved to another base later.
		PendingEdits.Add({LocalApply->Guid, FVoxelSculptHeightDiffUtilities::ComputeDiff(LocalApply->BaseData, NewData), NewData});
		const FVoxelPromise Promise = LocalApply->Promise;
		LocalApply.Reset();
		Promise.Set();
		return true;
	}
	if (ReceivedModifiers.Num() > 0)
	{
		// False leaves the message at the front of the queue, so later modifiers cannot overtake
		// it.
		if (!HandleServerModifier(*ReceivedModifiers[0]))
		{
			return false;
		}
		ReceivedModifiers.RemoveAt(0);
		return true;
	}
	if (QueuedEdits.Num() > 0 && ServerData)
	{
		FVoxelHeightSculptApplyContext Context;
		if (!MakeApplyContext(Context))
		{
			return false;
		}
		const TSharedRef<FQueuedEdit> Edit = QueuedEdits[0];
		QueuedEdits.RemoveAt(0);
		// The base is the newest prediction, not ServerData, so quick successive edits build on
		// each other.
		const FVoxelBulkPtr Base = GetShownData();
		const TVoxelFuture<FVoxelBulkData> Future = StartApply(Base, Context, Edit->Runtime.ToSharedRef());
		LocalApply = FLocalApply{Edit->Guid, Base, Edit->Promise, Future};
		StepWhenDone(Future);
		return true;
	}
	return false;
}

bool FVoxelSculptHeightClient::HandleServerModifier(const FVoxelSculptHeightServerToClientMessage_ApplyModifier& Message)
{
	if (!ServerData)
	{
		// Before the initial load there is nothing to apply it to; the initial load already holds it.
		return true;
	}
	const TSharedPtr<FVoxelHeightModifier> Modifier = FVoxelHeightSerializedModifier::FromBytes(Message.ModifierBytes);
	const TSharedPtr<FVoxelHeightModifierRuntime> Runtime = Modifier ? Modifier->MakeRuntime() : nullptr;
	if (!Runtime)
	{
		UE_LOG(LogVoxel, Warning, TEXT("Dropped a height sculpt edit whose modifier cannot be read"));
		return true;
	}
	// Only the oldest prediction can be matched this way. When both Guid and hash agree, its root
	// is taken as the server state without applying the modifier again, and later predictions stay
	// valid because they were built on it.
	if (PendingEdits.Num() > 0 && PendingEdits[0].Guid == Message.Guid && PendingEdits[0].PredictedData.GetHash() == Message.NewHash)
	{
		// The prediction made the server's bytes.
		ServerData = PendingEdits[0].PredictedData;
		PendingEdits.RemoveAt(0);
		return true;
	}
	FVoxelHeightSculptApplyContext Context;
	if (!MakeApplyContext(Context))
	{
		// Kept, in order, until the actor can apply it: dropping it would leave this client
		// showing terrain the server does not have.
		return false;
	}
	// The result is not taken here; Step picks it up from ServerApply once the future is complete,
	// and checks it against NewHash.
	const TVoxelFuture<FVoxelBulkData> Future = StartApply(ServerData, Context, Runtime.ToSharedRef());
	ServerApply = FServerApply{Message.Guid, Message.NewHash, Future};
	StepWhenDone(Future);
	return true;
}

void FVoxelSculptHeightClient::StepAll()
{
	while (Step())
	{
	}
}

void FVoxelSculptHeightClient::StepWhenDone(const FVoxelFuture& Future)
{
	if (Future.IsComplete())
	{
		// The caller's loop takes the next step.
		return;
	}
	// The weak pointer keeps a running apply from holding the client alive. The state is shown
	// again here because no caller is left on the stack to do it.
	Future.Then(EVoxelTaskThread::GameThread, [WeakClient = WeakSelf]
	{
		if (const TSharedPtr<FVoxelSculptHeightClient> Client = WeakClient.Pin())
		{
			Client->StepAll();
			Client->ShowCurrentState();
		}
	});
}

// Fails when the actor is gone or its context is not valid. Callers then leave their queues as
// they are, so the work can be tried again at the next StepAll.
bool FVoxelSculptHeightClient::MakeApplyContext(FVoxelHeightSculptApplyContext& OutContext) const
{
	AVoxelSculptHeight* SculptActor = Cast<AVoxelSculptHeight>(Actor.Resolve());
	if (!SculptActor)
	{
		return false;
	}
	OutContext = FVoxelHeightSculptUtilities::MakeApplyContext(*SculptActor);
	return OutContext.bValid;
}

TVoxelFuture<FVoxelBulkData> FVoxelSculptHeightClient::StartApply(const FVoxelBulkPtr& Base, const FVoxelHeightSculptApplyContext& Context,
	const TSharedRef<FVoxelHeightModifierRuntime>& Runtime)
{
	// Base must hold a loaded height root: ToSharedRef asserts on null and the cast is not
	// checked. Chunks below the root may be missing, which is why the loader is passed on.
	const TSharedRef<const FVoxelSculptHeightData> Root = StaticCastSharedRef<const FVoxelSculptHeightData>(Base.GetValue().ToSharedRef());
	return FVoxelHeightSculptUtilities::ApplyModifierToData(Root, Loader, Context, Base.GetHash(), Runtime);
}

FVoxelBulkPtr FVoxelSculptHeightClient::GetShownData() const
{
	// Each prediction contains the ones before it, so the last one is the full picture.
	return PendingEdits.Num() > 0 ? PendingEdits.Last().PredictedData : ServerData;
}

void FVoxelSculptHeightClient::ShowCurrentState()
{
	const FVoxelBulkPtr Shown = GetShownData();
	// Nothing is shown before the initial load, when there is neither server data nor a
	// prediction.
	if (Shown)
	{
		SetData(Shown);
	}
}
