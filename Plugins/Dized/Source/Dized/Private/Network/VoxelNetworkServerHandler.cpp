/*
 * Reaches peers through weak pointers, so it does not keep them alive: broadcasts use one pass
 * that also prunes expired entries, and destruction calls the detach hooks of peers still alive.
 */
#include "Network/VoxelNetworkServerHandler.h"

#include "Network/VoxelNetworkPeer.h"

FVoxelNetworkServerHandler::~FVoxelNetworkServerHandler()
{
	for (const TWeakPtr<FVoxelNetworkPeer>& Weak : Peers)
	{
		if (const TSharedPtr<FVoxelNetworkPeer> Peer = Weak.Pin())
		{
			if (Peer->OnDetach)
			{
				Peer->OnDetach();
			}
		}
	}
}

void FVoxelNetworkServerHandler::ForEachPeer(TFunctionRef<void(FVoxelNetworkPeer&)> Function)
{
	for (int32 Index = 0; Index < Peers.Num();)
	{
		const TSharedPtr<FVoxelNetworkPeer> Peer = Peers[Index].Pin();
		if (!Peer)
		{
			// The last entry is swapped into this place, so Index stays to visit it.
			Peers.RemoveAtSwap(Index);
			continue;
		}
		Function(*Peer);
		++Index;
	}
}

void FVoxelNetworkServerHandler::SendMessageToAllClients(const FVoxelNetworkMessage& Message)
{
	ForEachPeer([&](FVoxelNetworkPeer& Peer)
	{
		Peer.SendMessage(Message);
	});
}
