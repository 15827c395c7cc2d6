#pragma once

// The server side of replicated height sculpting: it sends each client the current data, answers
// its chunk requests and queues its edits on the server.

#include "CoreMinimal.h"
#include "Network/VoxelNetworkPeer.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "Sculpt/VoxelSculptBulkAnswers.h"
#include "Tasks/VoxelTicker.h"
#include "Sculpt/VoxelSculptPeerEdits.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"

struct FVoxelBulkHintData;
struct FVoxelSculptHeightClientToServerMessage_RequestBulkData;

// How long a replaced root stays answerable to chunk requests, in seconds.
extern float GVoxelHeightSculptOldBulkDataDuration;

class FVoxelSculptHeightServer;

// The server's end of one client connection: it sends the client the current root on
// attachment, answers its chunk requests and queues its edits on the server.
class FVoxelSculptHeightServerPeer : public FVoxelNetworkPeer
{
public:
	TWeakPtr<FVoxelSculptHeightServer> Server;
	FVoxelSculptPeerEditLog RefusalLog;

	virtual void OnRegistered() override;
	virtual void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override;

private:
	void AnswerRequest(const FVoxelSculptHeightClientToServerMessage_RequestBulkData& Request);
	void SendBytes(const FVoxelBulkHash& Hash, TArray<uint8>&& Bytes);

	FVoxelSculptBulkAnswers Answers;
};

// The authority of a replicated height sculpt. Edits, its own and its clients', are applied one
// at a time in arrival order and each is sent to every client with the root hashes before and
// after it; replaced roots stay answerable for "voxel.height.sculpt.OldBulkDataDuration"
// seconds so that a client still showing one can pull its chunks:
//
//     const TSharedRef<FVoxelSculptHeightServer> Server = FVoxelSculptHeightServer::Create(SculptActor);
//     Server->SetSculptData(Local->Data, Local->GetBulkLoader());
//     FVoxelNetworkManager::RegisterServerHandler(Server, World, FVoxelSculptNetwork::GetHandlerId(SculptActor));
//     Server->ApplyModifier(Modifier); // completes once applied and sent
//
// An edit waits, queued, while the actor cannot build an apply context (it is retried every
// frame); SetSculptData completes the queued and running edits without applying them. A client's
// edit is held to the bounds of FVoxelSculptPeerEdits (its modifier's bytes and the queue when it
// arrives, its box when it is taken from the queue); a refused one is logged, completes
// unapplied and is sent to nobody. Game thread only.
class FVoxelSculptHeightServer : public FVoxelNetworkServerHandler, public FVoxelSculptHeightRuntime, public FVoxelTicker
{
public:
	struct FQueuedModifier
	{
		FVoxelPromise Promise;
		double Time = 0.;
		FGuid Guid;
		TArray<uint8> ModifierBytes;
		TSharedPtr<FVoxelHeightModifierRuntime> Runtime;
		// A client's edit, held to the clients' bounds; it keeps counting in all clients' share
		// once its connection is gone.
		bool bFromPeer = false;
		TWeakPtr<FVoxelSculptHeightServerPeer> Peer;
	};
	struct FCurrent
	{
		FQueuedModifier Modifier;
		FVoxelBulkPtr PreviousData;
		TVoxelFuture<FVoxelBulkData> Future;
	};
	struct FOldData
	{
		FVoxelBulkPtr Data;
		double ExpiryTime = 0.;
	};

	static TSharedRef<FVoxelSculptHeightServer> Create(const AVoxelSculptHeight& SculptActor);

	virtual TSharedRef<FVoxelNetworkPeer> MakePeer() override;

	virtual TSharedRef<FVoxelBulkLoader> GetBulkLoader() const override
	{
		return Loader;
	}
	virtual void SetSculptData(const FVoxelBulkPtr& NewData, const TSharedRef<FVoxelBulkLoader>& NewLoader) override;
	// Null when the modifier has no runtime.
	virtual FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier) override;
	virtual void SetData(const FVoxelBulkPtr& NewData) override;
	virtual void Tick() override;

	// Queues a modifier under Guid, not held to the bounds of a client's edits.
	FVoxelFuture ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier, const FGuid& Guid);
	// Queues a modifier a client sent under Guid, unless the client's or all clients' share of
	// the queue is full (then logged, and the future is empty).
	FVoxelFuture ApplyModifierFromPeer(FVoxelSculptHeightServerPeer& Peer, const TSharedRef<const FVoxelHeightModifier>& Modifier, const FGuid& Guid);
	// Whether it did something; callers repeat it.
	bool Step();

	// The current root or a replaced one still kept, by hash; null otherwise.
	FVoxelBulkPtr FindData(const FVoxelBulkHash& Hash) const;
	// Bytes of the chunk the hint names in a root the server knows; empty when it cannot tell.
	TArray<uint8> FindChunkBytes(const FVoxelBulkHash& Hash, const FVoxelBulkHintData* Hint) const;

	TArray<FQueuedModifier> Queue;
	TOptional<FCurrent> Current;
	TMap<FVoxelBulkHash, FOldData> OldData;

protected:
	explicit FVoxelSculptHeightServer(const AVoxelSculptHeight& SculptActor);

	virtual double GetTime() const;
	// False while the actor is gone or its context is not valid.
	virtual bool MakeApplyContext(FVoxelHeightSculptApplyContext& OutContext) const;
	virtual TVoxelFuture<FVoxelBulkData> StartApply(const FVoxelHeightSculptApplyContext& Context, const TSharedRef<FVoxelHeightModifierRuntime>& Runtime);

	TWeakPtr<FVoxelSculptHeightServer> WeakSelf;

private:
	TSharedRef<FVoxelBulkLoader> Loader;

	void StepAll();
	// Peer is null for the server's own edits and those queued by identifier.
	FVoxelFuture Enqueue(const TSharedRef<const FVoxelHeightModifier>& Modifier, const FGuid& Guid, FVoxelSculptHeightServerPeer* Peer);
};
