#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectKey.h"
#include "UObject/WeakObjectPtr.h"
#include "Tasks/VoxelTicker.h"

class FVoxelNetworkClientHandler;
class FVoxelNetworkConnection;
class FVoxelNetworkServerHandler;
class FVoxelNetworkTransport;
class UGameInstance;
class UWorld;

// Replication of voxel features over the "Dized" channel. A feature registers one handler per
// machine under an identifier both ends agree on:
//
//     // server (listen or dedicated)
//     FVoxelNetworkManager::RegisterServerHandler(ServerHandler, World, Id);
//     // client
//     FVoxelNetworkManager::RegisterClientHandler(ClientHandler, World, Id);
//
// The server handler then gets a peer on each client connection, and the client handler the
// messages its server peer sends, in order, whenever it registered. One manager per game
// instance, ticked every frame: it finds the world's voxel channels, gives each a connection,
// hands the connections the registered handlers, and runs the transport. A world without a
// game instance or voxel channels does nothing. Handlers are held weakly: destroying one stops
// its replication. Game thread only.
class FVoxelNetworkManager : public FVoxelTicker, public TSharedFromThis<FVoxelNetworkManager>
{
public:
	// The manager of the world's game instance, made on first use; null without one.
	static TSharedPtr<FVoxelNetworkManager> Get(UWorld* World);

	static void RegisterClientHandler(const TSharedRef<FVoxelNetworkClientHandler>& Handler, UWorld* World, uint64 HandlerId);
	static void RegisterServerHandler(const TSharedRef<FVoxelNetworkServerHandler>& Handler, UWorld* World, uint64 HandlerId);

	explicit FVoxelNetworkManager(UGameInstance* GameInstance);

	void Tick() override;

	const TSharedPtr<FVoxelNetworkTransport>& GetTransport() const
	{
		return Transport;
	}
	const TArray<TSharedPtr<FVoxelNetworkConnection>>& GetConnections() const
	{
		return Connections;
	}

private:
	TWeakObjectPtr<UGameInstance> GameInstance;
	FObjectKey GameInstanceKey;
	TArray<TWeakPtr<FVoxelNetworkClientHandler>> ClientHandlers;
	TArray<TWeakPtr<FVoxelNetworkServerHandler>> ServerHandlers;
	TSharedPtr<FVoxelNetworkTransport> Transport;
	TArray<TSharedPtr<FVoxelNetworkConnection>> Connections;
	bool bTicking = false;
};
