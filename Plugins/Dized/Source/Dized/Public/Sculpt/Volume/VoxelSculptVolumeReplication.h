#pragma once

// The two ends of volume sculpt replication that are not owners: the server's handler of one
// client connection, and the client's loader that fetches chunks from the server by hash.
//
//     // Server owner, for each client connection:
//     const TSharedRef<FVoxelSculptVolumeServerPeer> Peer = MakeShared<FVoxelSculptVolumeServerPeer>();
//     Peer->Owner = SharedThis(this);
//     return Peer;
//
//     // Client owner: the loader sends through the owner, and the owner hands it the answers.
//     Loader->Owner = SharedThis(this);                     // OnRegistered
//     Loader->OnSendBulkData(Message);                      // OnMessage with SendBulkData
//
// The peer lives on the game thread. The loader is called from any thread; its requests leave on
// the game thread, gathered, and two loads of one hash in flight share one answer. An unknown
// hash, or the loader's destruction, completes a load with an empty array, which fails it.

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Network/VoxelNetworkPeer.h"
#include "Sculpt/VoxelSculptBulkAnswers.h"
#include "Sculpt/VoxelSculptPeerEdits.h"
#include "Serialization/VoxelBulkLoader.h"
#include "Tasks/VoxelSpinLock.h"

class FVoxelSculptVolumeServerOwner;
struct FVoxelSculptVolumeClientToServerMessage_RequestBulkData;
struct FVoxelSculptVolumeServerToClientMessage_SendBulkData;

class FVoxelSculptVolumeServerPeer : public FVoxelNetworkPeer
{
public:
	// Kept alive while the connection lasts.
	TSharedPtr<FVoxelSculptVolumeServerOwner> Owner;
	FVoxelSculptPeerEditLog RefusalLog;

	// Sends the owner's current root (InitialLoad) once the peer is attached.
	virtual void OnRegistered() override;
	// Answers RequestBulkData, queues a client's ApplyModifier of at most
	// FVoxelSculptPeerEdits::MaxModifierBytes; ignores everything else.
	virtual void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override;

	// The bytes of the chunk the hint names in Root, when it is in memory there and its hash is Hash;
	// empty otherwise.
	static TArray<uint8> FindChunkBytes(const FVoxelBulkPtr& Root, const FVoxelBulkHash& Hash, const FVoxelBulkHintData& Hint);

private:
	void AnswerRequest(const FVoxelSculptVolumeClientToServerMessage_RequestBulkData& Request);
	void SendBytes(const FVoxelBulkHash& Hash, TArray<uint8>&& Bytes);

	FVoxelSculptBulkAnswers Answers;
};

class FVoxelSculptVolumeClientLoader : public FVoxelBulkLoader
{
public:
	struct FRequest
	{
		FVoxelBulkHash Hash;
		TSharedPtr<FVoxelBulkHintData> Hint;
	};

	// The client owner, through which requests leave.
	TWeakPtr<FVoxelNetworkClientHandler> Owner;

	virtual ~FVoxelSculptVolumeClientLoader() override;

	virtual TVoxelFuture<TArray<uint8>> LoadBytesAsync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override;
	// A client cannot read chunks synchronously.
	virtual TSharedPtr<TArray<uint8>> LoadBytesSync(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint) override
	{
		return nullptr;
	}

	// Game thread: sends one RequestBulkData per gathered request, oldest first (the owner's
	// FlushBulkRequests). Requests gathered while no owner is alive wait for the next flush.
	void FlushRequests();
	// Game thread: completes the load waiting for the answer's hash; an answer nobody waits for is
	// ignored.
	void OnSendBulkData(FVoxelSculptVolumeServerToClientMessage_SendBulkData& Message);

	int32 NumAwaited() const;

private:
	mutable FVoxelSpinLock Lock;
	TArray<FRequest> Requests;
	TVoxelHashMap<FVoxelBulkHash, TVoxelPromise<TArray<uint8>>> Pending;
};
