/*
 * Keeps one network manager per game instance and, on each tick, pairs the voxel channels of the
 * world's connections with FVoxelNetworkConnection objects that share one transport. Received
 * datagrams are moved out of the connections, tagged with their transport peer and handed to the
 * transport's tick. Handlers may be registered before or after a connection appears: registration
 * attaches them to the current connections, and Tick attaches the remembered ones to each new
 * connection. The connection list is rebuilt on every full tick, so a connection lasts only while
 * its channel is still found.
 */
#include "Network/VoxelNetworkManager.h"

#include "Engine/GameInstance.h"
#include "Engine/NetDriver.h"
#include "Engine/World.h"
#include "Network/VoxelChannel.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Network/VoxelNetworkConnection.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "Startup/DizedConsoleVariables.h"
#include "Templates/Casts.h"

namespace
{
	TMap<FObjectKey, TSharedPtr<FVoxelNetworkManager>>& GetManagers()
	{
		static TMap<FObjectKey, TSharedPtr<FVoxelNetworkManager>> Managers;
		return Managers;
	}

	// The index of each connection's voxel channel, found once per connection.
	UVoxelChannel* FindVoxelChannel(UNetConnection* Connection)
	{
		static TMap<FObjectKey, int32> ChannelIndices;
		const FObjectKey Key(Connection);
		if (const int32* Index = ChannelIndices.Find(Key))
		{
			return Cast<UVoxelChannel>(Connection->GetChannel(*Index));
		}
		// Reached only for a connection with no cached index, which is a cheap moment to drop the
		// entries of connections that have been destroyed.
		for (auto It = ChannelIndices.CreateIterator(); It; ++It)
		{
			if (!It.Key().ResolveObjectPtr())
			{
				It.RemoveCurrent();
			}
		}
		for (int32 Index = 0; Index < Connection->Channels.Num(); ++Index)
		{
			if (UVoxelChannel* Channel = Cast<UVoxelChannel>(Connection->Channels[Index]))
			{
				ChannelIndices.Add(Key, Index);
				return Channel;
			}
		}
		// A miss is not cached, so a connection whose voxel channel is not open yet is searched
		// again on the next call.
		return nullptr;
	}

	// Calls Function for each handler still alive, in order, and forgets the others.
	template <typename HandlerType, typename FunctionType>
	void ForEachLiveHandler(TArray<TWeakPtr<HandlerType>>& Handlers, FunctionType&& Function)
	{
		for (int32 Index = 0; Index < Handlers.Num();)
		{
			if (const TSharedPtr<HandlerType> Handler = Handlers[Index].Pin())
			{
				Function(Handler.ToSharedRef());
				++Index;
				continue;
			}
			// Index stays put: removal moves the next handler into this slot, and advancing would
			// skip it.
			Handlers.RemoveAt(Index);
		}
	}
}

TSharedPtr<FVoxelNetworkManager> FVoxelNetworkManager::Get(UWorld* World)
{
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	if (!GameInstance)
	{
		return nullptr;
	}
	// Worlds of the same game instance share this entry. The map holds the manager strongly until
	// Tick finds the instance gone.
	TSharedPtr<FVoxelNetworkManager>& Manager = GetManagers().FindOrAdd(FObjectKey(GameInstance));
	if (!Manager)
	{
		Manager = MakeShared<FVoxelNetworkManager>(GameInstance);
	}
	return Manager;
}

// The key is kept beside the instance pointer because Tick needs it to remove the map entry after
// the instance itself no longer resolves.
FVoxelNetworkManager::FVoxelNetworkManager(UGameInstance* InGameInstance)
	: GameInstance(InGameInstance)
	, GameInstanceKey(InGameInstance)
{
}

// Does nothing without a world that has a game instance: the id stays unset and OnRegistered is
// not called. The manager remembers the handler only weakly, so the caller must keep it alive.
void FVoxelNetworkManager::RegisterClientHandler(const TSharedRef<FVoxelNetworkClientHandler>& Handler, UWorld* World, uint64 HandlerId)
{
	const TSharedPtr<FVoxelNetworkManager> Manager = Get(World);
	if (!Manager)
	{
		return;
	}
	// Set before attaching, so that no connection sees the handler without its id.
	Handler->HandlerId = HandlerId;
	for (const TSharedPtr<FVoxelNetworkConnection>& Connection : Manager->Connections)
	{
		Connection->AttachClientHandler(Handler);
	}
	Manager->ClientHandlers.Add(Handler);
	// Called last, when the handler is attached to the existing connections and listed for later
	// ones.
	Handler->OnRegistered();
}

// Follows the same steps as RegisterClientHandler, with the same weak ownership, but the handler
// gets no OnRegistered call.
void FVoxelNetworkManager::RegisterServerHandler(const TSharedRef<FVoxelNetworkServerHandler>& Handler, UWorld* World, uint64 HandlerId)
{
	const TSharedPtr<FVoxelNetworkManager> Manager = Get(World);
	if (!Manager)
	{
		return;
	}
	Handler->HandlerId = HandlerId;
	for (const TSharedPtr<FVoxelNetworkConnection>& Connection : Manager->Connections)
	{
		Connection->AttachServerHandler(Handler);
	}
	Manager->ServerHandlers.Add(Handler);
}

void FVoxelNetworkManager::Tick()
{
	// A channel's first bunch may tick the manager while a world's driver runs inside this tick.
	if (bTicking)
	{
		return;
	}
	// Held first, released last: removing the manager from the map below must not free it
	// before the guard restores the flag.
	const TSharedRef<FVoxelNetworkManager> KeepAlive = AsShared();
	TGuardValue<bool> Guard(bTicking, true);

	UGameInstance* Instance = GameInstance.Get();
	if (!Instance)
	{
		GetManagers().Remove(GameInstanceKey);
		return;
	}
	UWorld* World = Instance->GetWorld();
	if (!World)
	{
		return;
	}

	TArray<UVoxelChannel*> Channels;
	UNetDriver* Driver = World->GetNetDriver();
	const ENetMode NetMode = World->GetNetMode();
	// A client has one connection to consider, the one to its server. A server takes every client
	// connection that is open, and other net modes leave the list empty.
	if (Driver && NetMode == NM_Client)
	{
		if (Driver->ServerConnection)
		{
			if (UVoxelChannel* Channel = FindVoxelChannel(Driver->ServerConnection))
			{
				Channels.Add(Channel);
			}
		}
	}
	else if (Driver && (NetMode == NM_ListenServer || NetMode == NM_DedicatedServer))
	{
		for (UNetConnection* Connection : Driver->ClientConnections)
		{
			if (Connection && Connection->GetConnectionState() == USOCK_Open)
			{
				if (UVoxelChannel* Channel = FindVoxelChannel(Connection))
				{
					Channels.Add(Channel);
				}
			}
		}
	}

	TArray<TSharedPtr<FVoxelNetworkConnection>> NewConnections;
	TArray<FVoxelNetworkTransport::FReceivedDatagram> Datagrams;
	if (Channels.Num() == 0)
	{
		// Without channels there is nothing to carry, so the transport is let go. The next channel
		// to appear gets a fresh one.
		Transport.Reset();
	}
	else
	{
		if (!Transport)
		{
			Transport = MakeShared<FVoxelNetworkTransport>(GetDebugStringForWorld(World), MakeShared<FVoxelNetworkTransportSettings>());
			// A datagram of 1000 bytes that holds one Data record has 978 left for the fragment,
			// after 2 bytes of timestamp and 20 of header.
			Transport->Settings->MaxDatagramSize = 1000;
		}
		for (UVoxelChannel* Channel : Channels)
		{
			// Succeeds for a channel seen last tick, because Connections still holds its
			// connection. The channel's own pointer is weak and keeps nothing alive.
			TSharedPtr<FVoxelNetworkConnection> Connection = Channel->VoxelConnection.Pin();
			if (!Connection)
			{
				const UNetConnection* EngineConnection = Channel->Connection;
				const FString Name = EngineConnection && EngineConnection->Driver ? EngineConnection->LowLevelDescribe() : FString(TEXT("ERROR"));
				Connection = MakeShared<FVoxelNetworkConnection>(Transport.ToSharedRef(), Channel, Name, NetMode != NM_Client);
				Connection->Initialize();
				Channel->VoxelConnection = Connection;
				// Catches up on the handlers registered before this connection existed, and drops
				// the expired ones from the lists on the way.
				ForEachLiveHandler(ClientHandlers, [&](const TSharedRef<FVoxelNetworkClientHandler>& Handler) { Connection->AttachClientHandler(Handler); });
				ForEachLiveHandler(ServerHandlers, [&](const TSharedRef<FVoxelNetworkServerHandler>& Handler) { Connection->AttachServerHandler(Handler); });
			}
			for (TArray<uint8>& Bytes : Connection->ReceivedDatagrams)
			{
				Datagrams.Add({Connection->GetTransportPeer(), MoveTemp(Bytes)});
			}
			// The arrays were moved from above, so the emptied entries must go or they would be
			// queued again next tick.
			Connection->ReceivedDatagrams.Reset();
			NewConnections.Add(Connection);
		}
	}
	if (Transport)
	{
		// Copied on every tick, so a changed console value applies from the next one. Relaxed
		// order is enough because no other data depends on this value.
		Transport->Settings->MaxTotalReassemblyBytes = GVoxelNetworkMaxTotalReassemblyBytes.load(std::memory_order_relaxed);
		// Runs before Connections is replaced, so a connection whose channel has just vanished
		// still exists during this transport tick.
		Transport->Tick(MoveTemp(Datagrams));
	}
	// Connections not seen this tick end here, which removes their transport peers.
	Connections = MoveTemp(NewConnections);
}
