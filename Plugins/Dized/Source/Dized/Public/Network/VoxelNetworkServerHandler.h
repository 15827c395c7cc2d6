#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

class FVoxelNetworkPeer;
struct FVoxelNetworkMessage;

// The server side of a replicated feature. Registered with
// FVoxelNetworkManager::RegisterServerHandler, it gets one peer (made by MakePeer) on every
// client connection, each bound to a slot that the connection opens for the identifier:
//
//     class FMyServer : public FVoxelNetworkServerHandler
//     {
//         TSharedRef<FVoxelNetworkPeer> MakePeer() override { return MakeShared<FMyServerPeer>(); }
//     };
//     Handler->SendMessageToAllClients(FMyEditMessage{...});
//
// The connections own the peers; destroying the handler releases its peers, which closes their
// slots. Game thread only.
class FVoxelNetworkServerHandler : public TSharedFromThis<FVoxelNetworkServerHandler>
{
public:
	FVoxelNetworkServerHandler() = default;
	virtual ~FVoxelNetworkServerHandler();
	FVoxelNetworkServerHandler(const FVoxelNetworkServerHandler&) = delete;
	FVoxelNetworkServerHandler& operator=(const FVoxelNetworkServerHandler&) = delete;

	virtual TSharedRef<FVoxelNetworkPeer> MakePeer() = 0;

	// Calls Function for each live peer in order, forgetting the dead ones.
	void ForEachPeer(TFunctionRef<void(FVoxelNetworkPeer&)> Function);
	// Each peer serializes the message with its own structure numbering and sends it.
	void SendMessageToAllClients(const FVoxelNetworkMessage& Message);

	uint64 HandlerId = 0;
	TArray<TWeakPtr<FVoxelNetworkPeer>> Peers;
};
