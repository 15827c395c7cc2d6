#pragma once

// One voxel network channel between a server and a client: FVoxelNetworkConnection binds handler
// identifiers to transport sub-channels and routes each message to its handler.

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"

class FVoxelNetworkClientHandler;
class FVoxelNetworkPeer;
class FVoxelNetworkServerHandler;
class FVoxelNetworkTransport;
class FVoxelNetworkTransportPeer;
class UVoxelChannel;

// One slot of a connection: a handler identifier bound to a transport sub-channel.
struct FVoxelNetworkSlot
{
	uint64 HandlerId = 0;
	FString ConnectionName;
	// On a server: the peer the server handler made for this connection.
	TSharedPtr<FVoxelNetworkPeer> ServerPeer;
	// On a client: the handler bound to the slot, once there is one.
	TSharedPtr<FVoxelNetworkClientHandler> ClientHandler;
	// Messages that arrived before a client handler was bound, in arrival order.
	TArray<TArray<uint8>> QueuedMessages;
	// Their bytes, counted against the connection's bound.
	int64 QueuedBytes = 0;
};

// What one voxel channel carries: a transport peer, and up to NumSlots slots that bind handler
// identifiers to its sub-channels. A server opens a slot for each server handler it attaches
// (an Open control message on that slot) and closes it when the handler's peer goes (Close); a
// client binds its handler of the same identifier when both the Open and the handler are there.
//
// A connection whose transport peer the transport drops (for passing a bound) closes its engine
// connection. Received message bytes are routed by OnMessageReceived. Bytes a peer should never send (a
// control message at a server, a malformed control message, message bytes that
// FVoxelNetworkPeer::DeserializeMessage refuses, a message on a slot a server never opened) are
// dropped with one warning per connection and reason; every other slot and handler stays as it
// was. A client keeps the messages of handlers not registered yet up to
// "voxel.network.MaxQueuedMessageBytes" in all, and drops (with one warning) what comes past it.
// Game thread only.
class FVoxelNetworkConnection : public TSharedFromThis<FVoxelNetworkConnection>
{
public:
	// Sub-channel 255 carries the transport's own records.
	static constexpr int32 NumSlots = 255;

	// Name is the engine connection's description ("ERROR" when there is none). Call
	// Initialize once the connection is owned by a shared pointer.
	FVoxelNetworkConnection(const TSharedRef<FVoxelNetworkTransport>& InTransport, UVoxelChannel* InChannel, const FString& InName, bool bInServerSide);
	// Flushes and removes the transport peer, then releases the slots.
	~FVoxelNetworkConnection();

	// Makes the transport peer, whose datagrams go out as bunches of the channel.
	void Initialize();

	void AttachClientHandler(const TSharedRef<FVoxelNetworkClientHandler>& Handler);
	// Takes the lowest free slot; a handler finding none is reported and not attached.
	void AttachServerHandler(const TSharedRef<FVoxelNetworkServerHandler>& Handler);

	// Every complete message the transport delivers on a sub-channel.
	void OnMessageReceived(uint8 SlotIndex, TArray<uint8>&& Bytes);

	const TSharedPtr<FVoxelNetworkTransportPeer>& GetTransportPeer() const
	{
		return TransportPeer;
	}
	const TSharedPtr<FVoxelNetworkSlot>& GetSlot(int32 Index) const
	{
		return Slots[Index];
	}
	int64 GetQueuedMessageBytes() const
	{
		return QueuedMessageBytes;
	}
	TOptional<uint8> FindSlotOfHandler(uint64 HandlerId) const
	{
		const uint8* Found = SlotOfHandler.Find(HandlerId);
		return Found ? TOptional<uint8>(*Found) : TOptional<uint8>();
	}

	const FString Name;
	const bool bServerSide;
	TWeakObjectPtr<UVoxelChannel> Channel;
	// One per received bunch, for the manager's next tick.
	TArray<TArray<uint8>> ReceivedDatagrams;
	bool bSentFirstBunch = false;

private:
	void SendDatagram(TArray<uint8>&& Datagram);
	void SendOnSlot(uint8 SlotIndex, TArray<uint8>&& Bytes);
	void SendSharedOnSlot(uint8 SlotIndex, const TSharedRef<const TArray<uint8>>& Bytes);
	void BindClientHandler(uint8 SlotIndex, const TSharedRef<FVoxelNetworkClientHandler>& Handler);
	void ReceiveControlMessage(uint8 SlotIndex, uint64 Kind, uint64 HandlerId);
	void DispatchUserMessage(uint8 SlotIndex, const TArray<uint8>& Bytes);
	// Empties the slot (moved out first: releasing it may run a peer's release action).
	void EmptySlot(uint8 SlotIndex);
	void OnServerPeerDestroyed(uint8 SlotIndex, uint64 HandlerId);
	void WarnOnce(const TCHAR* Reason, int32 SlotIndex);

	TSharedPtr<FVoxelNetworkTransport> Transport;
	TSharedPtr<FVoxelNetworkTransportPeer> TransportPeer;
	// Cleared once the destructor removed the transport peer.
	TSharedRef<bool> bAlive = MakeShared<bool>(true);
	TMap<uint64, TWeakPtr<FVoxelNetworkClientHandler>> PendingClientHandlers;
	TMap<uint64, uint8> SlotOfHandler;
	TSharedPtr<FVoxelNetworkSlot> Slots[NumSlots];
	// On a server: the slots it opened at least once, whose clients may still send on them.
	bool OpenedSlots[NumSlots] = {};
	// Bytes waiting in all slots' QueuedMessages.
	int64 QueuedMessageBytes = 0;
	TSet<FString> ReportedReasons;
};
