#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelSpinLock.h"

class FVoxelSculptHeightClient;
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

	virtual ~FVoxelSculptHeightClientLoader() override;

	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash) override;
	// A client cannot read chunks synchronously.
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash) override
	{
		return nullptr;
	}

	// The hint names the chunk's place in the tree, so that the server finds it in a state it
	// has already replaced.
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
// root of the initial load, and pulls the chunks it samples through its loader. Game thread only
// (the loader excepted).
//
//     const TSharedRef<FVoxelSculptHeightClient> Client = FVoxelSculptHeightClient::Create();
//     Client->HandlerId = FVoxelSculptHeightNetwork::GetHandlerId(*SculptActor);
//     Manager.RegisterClientHandler(Client);
class FVoxelSculptHeightClient : public FVoxelNetworkClientHandler
{
public:
	static TSharedRef<FVoxelSculptHeightClient> Create();

	virtual void OnRegistered() override;
	virtual void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override;

	TSharedRef<FVoxelBulkLoader> GetBulkLoader() const
	{
		return Loader;
	}
	// Only the server replaces the whole state: refused with an error, nothing changes.
	void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader);

	// Sends the requests the loader gathered; those made while unbound are dropped (their loads
	// complete empty).
	void FlushRequests();

	const FVoxelBulkPtr& GetServerData() const
	{
		return ServerData;
	}
	// Called with the state to show whenever it changes.
	TFunction<void(const FVoxelBulkPtr&)> OnShowData;

	// The client's own edits applied locally and not yet confirmed, oldest first.
	struct FPendingEdit
	{
		FGuid Guid;
		FVoxelBulkPtr PredictedData;
	};
	TArray<FPendingEdit> PendingEdits;
	// Server modifiers in arrival order, not yet applied.
	TArray<TSharedRef<FVoxelSculptHeightServerToClientMessage_ApplyModifier>> ReceivedModifiers;

	FVoxelBulkPtr GetShownData() const;

private:
	TSharedRef<FVoxelSculptHeightClientLoader> Loader = MakeShared<FVoxelSculptHeightClientLoader>();
	FVoxelBulkPtr ServerData;

	FVoxelSculptHeightClient() = default;

	void ShowCurrentState();
};
