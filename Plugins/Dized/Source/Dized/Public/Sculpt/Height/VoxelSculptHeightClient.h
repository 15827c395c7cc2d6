#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelSpinLock.h"
#include "Sculpt/Height/VoxelHeightSculptApplyContext.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"

class FVoxelSculptHeightClient;
struct FVoxelSculptHeightDiff;
struct FVoxelSculptHeightServerToClientMessage_ApplyModifier;

// Fetches the chunks a client samples from its server, by hash. Loads may start on any thread;
// requests leave on the game thread, and two loads of one hash in flight share one answer:
//
//     Loader->LoadBytesAsync(Hash).Then(EVoxelTaskThread::Background, [](const TSharedRef<TArray<uint8>>& Bytes) {...});
//
// An unknown hash, a request made while the client is not bound to the server, or the loader's
// destruction completes the load with an empty array.
class FVoxelSculptHeightClientLoader : public FVoxelBulkLoader
{
public:
	struct FRequest
	{
		FVoxelBulkHash Hash;
		TSharedPtr<FVoxelBulkHintData> Hint;
	};

	virtual ~FVoxelSculptHeightClientLoader();

	// The hint names the chunk's place in the tree, so that the server finds it in a state it
	// has already replaced. Both forms are declared so that the loader fits a base class with or
	// without hints.
	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
	{
		return RequestBytes(Hash, Hint);
	}
	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash)
	{
		return RequestBytes(Hash, nullptr);
	}
	// A client cannot read chunks synchronously.
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
	{
		return nullptr;
	}
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash)
	{
		return nullptr;
	}

	TVoxelFuture<TArray<uint8>> RequestBytes(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint);

	int32 NumAwaited() const;

private:
	mutable FVoxelSpinLock Lock;
	TArray<FRequest> PendingRequests;
	TVoxelHashMap<FVoxelBulkHash, TVoxelPromise<TArray<uint8>>> Promises;
	TWeakPtr<FVoxelSculptHeightClient> Owner;

	friend class FVoxelSculptHeightClient;
};

// The client end of a replicated height sculpt. It starts with no server state, takes the shallow
// root of the initial load, and pulls the chunks it samples through its loader. Its own edits are
// sent to the server and predicted at once; the server's order then confirms a prediction by
// hash, or the edit is applied again on the server's state. Game thread only (the loader
// excepted).
//
//     const TSharedRef<FVoxelSculptHeightClient> Client = FVoxelSculptHeightClient::Create(SculptActor);
//     Client->HandlerId = FVoxelSculptNetwork::GetHandlerId(SculptActor);
//     Manager.RegisterClientHandler(Client);
//     Client->ApplyModifier(Modifier); // completes once predicted locally
//
// Server edits are applied in arrival order; one waits, queued, while the actor cannot build an
// apply context, and a result whose hash is not the server's is reported as a divergence. When
// the server replaces the whole state, edits still queued or applying complete unapplied, while
// predicted ones stay (the server may yet apply them) until the next server edit rebases them.
class FVoxelSculptHeightClient : public FVoxelNetworkClientHandler, public FVoxelSculptHeightRuntime
{
public:
	struct FPendingEdit
	{
		FGuid Guid;
		TSharedPtr<const FVoxelSculptHeightDiff> Diff;
		FVoxelBulkPtr PredictedData;
	};
	struct FServerApply
	{
		FGuid Guid;
		FVoxelBulkHash NewHash;
		TVoxelFuture<FVoxelBulkData> Future;
	};
	struct FLocalApply
	{
		FGuid Guid;
		FVoxelBulkPtr BaseData;
		FVoxelPromise Promise;
		TVoxelFuture<FVoxelBulkData> Future;
	};
	struct FQueuedEdit
	{
		FGuid Guid;
		FVoxelPromise Promise;
		TSharedPtr<FVoxelHeightModifierRuntime> Runtime;
	};

	static TSharedRef<FVoxelSculptHeightClient> Create(const AVoxelSculptHeight& SculptActor);

	virtual void OnRegistered() override;
	virtual void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override;

	virtual TSharedRef<FVoxelBulkLoader> GetBulkLoader() const override
	{
		return Loader;
	}
	FVoxelSculptHeightClientLoader& GetClientLoader() const
	{
		return *Loader;
	}
	// Only the server replaces the whole state: refused with an error, nothing changes.
	virtual void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader) override;
	// Null when the modifier has no runtime.
	virtual FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier) override;

	// Sends the requests the loader gathered; those made while unbound are dropped (their loads
	// complete empty).
	void FlushRequests();
	// One step of the edit queues; false when nothing could be done. Callers repeat it.
	bool Step();
	void StepAll();

	const FVoxelBulkPtr& GetServerData() const
	{
		return ServerData;
	}
	// The last prediction, else the server's state.
	FVoxelBulkPtr GetShownData() const;

	TArray<FPendingEdit> PendingEdits;
	TOptional<FServerApply> ServerApply;
	TOptional<FLocalApply> LocalApply;
	// Server modifiers in arrival order, not yet applied.
	TArray<TSharedRef<FVoxelSculptHeightServerToClientMessage_ApplyModifier>> ReceivedModifiers;
	TArray<TSharedRef<FQueuedEdit>> QueuedEdits;

protected:
	explicit FVoxelSculptHeightClient(const AVoxelSculptHeight& SculptActor);

	// The actor's apply context; false while the actor is gone or the context is not valid.
	virtual bool MakeApplyContext(FVoxelHeightSculptApplyContext& OutContext) const;
	virtual TVoxelFuture<FVoxelBulkData> StartApply(const FVoxelBulkPtr& Base, const FVoxelHeightSculptApplyContext& Context,
		const TSharedRef<FVoxelHeightModifierRuntime>& Runtime);

	// Set by whoever makes the client: the network layer and the runtime each know it by another base.
	TWeakPtr<FVoxelSculptHeightClient> WeakSelf;

private:
	TSharedRef<FVoxelSculptHeightClientLoader> Loader = MakeShared<FVoxelSculptHeightClientLoader>();
	FVoxelBulkPtr ServerData;

	// What to do with the first received modifier; false leaves it queued.
	bool HandleServerModifier(const FVoxelSculptHeightServerToClientMessage_ApplyModifier& Message);
	void StepWhenDone(const FVoxelFuture& Future);
	void ShowCurrentState();
};
