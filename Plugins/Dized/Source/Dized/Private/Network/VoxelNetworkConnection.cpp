/*
 * Multiplexes messages of many handlers over one engine channel by giving each handler a numbered
 * slot. The server side picks the slot and announces it with an Open message; the client side
 * binds its handler of the same identifier to that slot, and Close ends the pairing. Outgoing
 * messages pass through the transport peer to SendDatagram, and incoming ones come back through
 * OnMessageReceived, which handles control messages, dispatches user messages or queues them until
 * a handler is bound. Slots and SlotOfHandler describe the same pairing and have to be updated
 * together. Initialize must run before handlers are attached.
 */
#include "Network/VoxelNetworkConnection.h"

#include "Engine/NetConnection.h"
#include "Net/DataBunch.h"
#include "Network/VoxelChannel.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Network/VoxelNetworkControlMessage.h"
#include "Network/VoxelNetworkMessage.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "Startup/DizedConsoleVariables.h"
#include "Startup/VoxelCoreGlobals.h"

FVoxelNetworkConnection::FVoxelNetworkConnection(const TSharedRef<FVoxelNetworkTransport>& InTransport, UVoxelChannel* InChannel, const FString& InName, bool bInServerSide)
	: Name(InName)
	, bServerSide(bInServerSide)
	, Channel(InChannel)
	, Transport(InTransport)
{
}

// The order matters. The peer is removed while bAlive still holds true, as the send callback would
// otherwise discard the final flush. The slots are emptied last, when TransportPeer is already
// null and SendOnSlot does nothing.
FVoxelNetworkConnection::~FVoxelNetworkConnection()
{
	// The last flush still goes out on the channel; nothing after it reaches this connection.
	if (TransportPeer && Transport)
	{
		Transport->RemovePeer(*TransportPeer);
	}
	*bAlive = false;
	TransportPeer.Reset();
	// The peers' release actions find this connection gone and send nothing.
	for (int32 Index = 0; Index < NumSlots; ++Index)
	{
		EmptySlot(uint8(Index));
	}
}

// Each callback captures its own copy of the bAlive pointer and tests it before using this, which
// may be gone by then. It has to run before AttachServerHandler, whose Open message would be
// dropped without a transport peer.
void FVoxelNetworkConnection::Initialize()
{
	// The transport calls back until the connection's destructor has removed its peer, which
	// a weak reference could not see.
	TransportPeer = Transport->CreatePeer(Name,
		[this, Alive = bAlive](TArray<uint8>&& Datagram)
		{
			if (*Alive)
			{
				SendDatagram(MoveTemp(Datagram));
			}
		},
		[this, Alive = bAlive](uint8 SubChannel, TArray<uint8>&& Message)
		{
			if (*Alive)
			{
				OnMessageReceived(SubChannel, MoveTemp(Message));
			}
		},
		[this, Alive = bAlive]
		{
			// Its stream cannot go on: the engine connection goes with it, and the manager then
			// forgets this connection.
			UVoxelChannel* VoxelChannel = *Alive ? Channel.Get() : nullptr;
			if (VoxelChannel && VoxelChannel->Connection)
			{
				UE_LOG(LogVoxel, Warning, TEXT("Voxel connection %s: its transport peer was dropped; closing the connection"), *Name);
				VoxelChannel->Connection->Close();
			}
		});
}

void FVoxelNetworkConnection::WarnOnce(const TCHAR* Reason, int32 SlotIndex)
{
	// Once per reason for the whole connection: the same reason on another slot is not logged
	// again.
	if (!ReportedReasons.Contains(Reason))
	{
		ReportedReasons.Add(Reason);
		UE_LOG(LogVoxel, Warning, TEXT("Voxel connection %s, slot %d: %s; dropped"), *Name, SlotIndex, Reason);
	}
}

void FVoxelNetworkConnection::SendDatagram(TArray<uint8>&& Datagram)
{
	UVoxelChannel* VoxelChannel = Channel.Get();
	if (!VoxelChannel)
	{
		return;
	}
	FOutBunch Bunch(VoxelChannel, false);
	Bunch.Serialize(Datagram.GetData(), Datagram.Num());
	// The engine delivers the first bunch for sure; the transport makes the rest reliable.
	if (!bSentFirstBunch)
	{
		Bunch.bReliable = true;
		bSentFirstBunch = true;
	}
	VoxelChannel->SendBunch(&Bunch, false);
}

// Without a transport peer, before Initialize or during destruction, the message is dropped
// silently.
void FVoxelNetworkConnection::SendOnSlot(uint8 SlotIndex, TArray<uint8>&& Bytes)
{
	if (TransportPeer)
	{
		TransportPeer->SendMessage(SlotIndex, MoveTemp(Bytes));
	}
}

// Takes a shared read-only array, so a caller can hand one serialized message to several
// connections.
void FVoxelNetworkConnection::SendSharedOnSlot(uint8 SlotIndex, const TSharedRef<const TArray<uint8>>& Bytes)
{
	if (TransportPeer)
	{
		TransportPeer->SendMessage(SlotIndex, Bytes);
	}
}

// The slot leaves the array before it is released, so code called back during the release finds
// the entry already empty. SlotOfHandler is left alone; callers that end the pairing remove the
// mapping themselves.
void FVoxelNetworkConnection::EmptySlot(uint8 SlotIndex)
{
	TSharedPtr<FVoxelNetworkSlot> Slot = MoveTemp(Slots[SlotIndex]);
	Slots[SlotIndex].Reset();
	if (Slot)
	{
		QueuedMessageBytes -= Slot->QueuedBytes;
		Slot->QueuedBytes = 0;
	}
	if (Slot && Slot->ClientHandler)
	{
		// The handler can outlive the slot, and its old function would go on sending on an index
		// that may since belong to another handler.
		Slot->ClientHandler->SendFunction = nullptr;
	}
	Slot.Reset();
}

void FVoxelNetworkConnection::BindClientHandler(uint8 SlotIndex, const TSharedRef<FVoxelNetworkClientHandler>& Handler)
{
	FVoxelNetworkSlot& Slot = *Slots[SlotIndex];
	Slot.ClientHandler = Handler;
	const TWeakPtr<FVoxelNetworkConnection> WeakThis = AsShared();
	// The weak reference keeps the handler from holding the connection alive or calling into a
	// destroyed one.
	Handler->SendFunction = [WeakThis, SlotIndex](TArray<uint8>&& Bytes)
	{
		if (const TSharedPtr<FVoxelNetworkConnection> This = WeakThis.Pin())
		{
			This->SendOnSlot(SlotIndex, MoveTemp(Bytes));
		}
	};
	// A handler may unbind the slot while it is handed the queue; what is left then waits for
	// the next one.
	TArray<TArray<uint8>> Queued = MoveTemp(Slot.QueuedMessages);
	Slot.QueuedMessages.Reset();
	QueuedMessageBytes -= Slot.QueuedBytes;
	Slot.QueuedBytes = 0;
	for (int32 Index = 0; Index < Queued.Num(); ++Index)
	{
		// Looked up again for each message, because the previous dispatch may have emptied or
		// rebound the slot.
		const TSharedPtr<FVoxelNetworkSlot> Current = Slots[SlotIndex];
		if (!Current || Current->ClientHandler != Handler)
		{
			if (Current)
			{
				for (int32 Rest = Index; Rest < Queued.Num(); ++Rest)
				{
					Current->QueuedBytes += Queued[Rest].Num();
					QueuedMessageBytes += Queued[Rest].Num();
				}
				// The leftovers go to the front since they are older than anything queued
				// meanwhile. If handling message 1 of 0 to 4 unbinds the slot, messages 2 to 4 are
				// put back, and their bytes are counted again.
				Current->QueuedMessages.Insert(Queued.GetData() + Index, Queued.Num() - Index, 0);
			}
			return;
		}
		DispatchUserMessage(SlotIndex, Queued[Index]);
	}
}

// The handler and the server's Open can come in either order. If the slot is already open, the
// handler is bound at once; otherwise it waits in PendingClientHandlers for ReceiveControlMessage
// to pick it up.
void FVoxelNetworkConnection::AttachClientHandler(const TSharedRef<FVoxelNetworkClientHandler>& Handler)
{
	if (const uint8* SlotIndex = SlotOfHandler.Find(Handler->HandlerId))
	{
		if (Slots[*SlotIndex] && Slots[*SlotIndex]->ClientHandler != Handler)
		{
			BindClientHandler(*SlotIndex, Handler);
		}
		return;
	}
	if (!PendingClientHandlers.Contains(Handler->HandlerId))
	{
		PendingClientHandlers.Add(Handler->HandlerId, Handler);
	}
}

void FVoxelNetworkConnection::AttachServerHandler(const TSharedRef<FVoxelNetworkServerHandler>& Handler)
{
	const uint64 HandlerId = Handler->HandlerId;
	if (SlotOfHandler.Contains(HandlerId))
	{
		return;
	}
	// Takes the lowest empty slot, so indices freed earlier are used again.
	int32 Free = 0;
	while (Free < NumSlots && Slots[Free])
	{
		++Free;
	}
	if (Free == NumSlots)
	{
		UE_LOG(LogVoxel, Warning, TEXT("Voxel connection %s: all %d slots are taken; handler %llu is not replicated to this connection"),
			*Name, NumSlots, (unsigned long long)HandlerId);
		return;
	}
	const uint8 SlotIndex = uint8(Free);
	const TSharedRef<FVoxelNetworkSlot> Slot = MakeShared<FVoxelNetworkSlot>();
	Slot->HandlerId = HandlerId;
	Slot->ConnectionName = Name;
	const TSharedRef<FVoxelNetworkPeer> Peer = Handler->MakePeer();
	Peer->HandlerId = HandlerId;
	Handler->Peers.Add(Peer);
	Slot->ServerPeer = Peer;
	Slots[SlotIndex] = Slot;
	// Stays set after the slot is emptied, which lets OnMessageReceived tell a late message from
	// one on a slot that was never opened.
	OpenedSlots[SlotIndex] = true;

	const TWeakPtr<FVoxelNetworkConnection> WeakThis = AsShared();
	Peer->SendFunction = [WeakThis, SlotIndex](TArray<uint8>&& Bytes)
	{
		if (const TSharedPtr<FVoxelNetworkConnection> This = WeakThis.Pin())
		{
			This->SendOnSlot(SlotIndex, MoveTemp(Bytes));
		}
	};
	Peer->SendSharedFunction = [WeakThis, SlotIndex](const TSharedRef<const TArray<uint8>>& Bytes)
	{
		if (const TSharedPtr<FVoxelNetworkConnection> This = WeakThis.Pin())
		{
			This->SendSharedOnSlot(SlotIndex, Bytes);
		}
	};
	SlotOfHandler.Add(HandlerId, SlotIndex);
	// Open has to precede any user message on the slot, as a client discards messages for a slot
	// it does not know. That is why OnRegistered, where the peer may start sending, is called
	// last.
	SendOnSlot(SlotIndex, VoxelNetworkControlMessage::Make(VoxelNetworkControlMessage::EKind::Open, HandlerId));

	const TWeakPtr<FVoxelNetworkSlot> WeakSlot = Slot;
	Peer->OnDetach = [WeakThis, WeakSlot, SlotIndex]
	{
		const TSharedPtr<FVoxelNetworkConnection> This = WeakThis.Pin();
		// Comparing the slot object and not just the index protects a later handler that has been
		// given the same index. Detaching empties the slot but sends no Close and keeps the
		// mapping.
		if (This && This->Slots[SlotIndex] == WeakSlot.Pin())
		{
			This->EmptySlot(SlotIndex);
		}
	};
	Peer->OnDestroyed = [WeakThis, SlotIndex, HandlerId]
	{
		if (const TSharedPtr<FVoxelNetworkConnection> This = WeakThis.Pin())
		{
			This->OnServerPeerDestroyed(SlotIndex, HandlerId);
		}
	};
	Peer->OnRegistered();
}

void FVoxelNetworkConnection::OnServerPeerDestroyed(uint8 SlotIndex, uint64 HandlerId)
{
	const uint8* Mapped = SlotOfHandler.Find(HandlerId);
	// The mapping is removed below, so a second call for the same handler stops here and Close is
	// sent once. A detached peer still has its mapping, and its client is still told.
	if (!Mapped || *Mapped != SlotIndex)
	{
		return;
	}
	SendOnSlot(SlotIndex, VoxelNetworkControlMessage::Make(VoxelNetworkControlMessage::EKind::Close, HandlerId));
	SlotOfHandler.Remove(HandlerId);
	// The index may already hold another handler's slot, which must not be emptied.
	if (Slots[SlotIndex] && Slots[SlotIndex]->HandlerId == HandlerId)
	{
		EmptySlot(SlotIndex);
	}
}

// The order of the tests sets the routing: control messages first, then bound slots, then the
// queue. A marked message of any other kind falls through and is treated as a user message.
void FVoxelNetworkConnection::OnMessageReceived(uint8 SlotIndex, TArray<uint8>&& Bytes)
{
	if (SlotIndex >= NumSlots)
	{
		WarnOnce(TEXT("a message on the transport's own sub-channel"), SlotIndex);
		return;
	}
	if (VoxelNetworkControlMessage::HasMarker(Bytes))
	{
		const uint64 Kind = VoxelNetworkControlMessage::GetKind(Bytes);
		if (Kind == uint64(VoxelNetworkControlMessage::EKind::Open) || Kind == uint64(VoxelNetworkControlMessage::EKind::Close))
		{
			if (Bytes.Num() != VoxelNetworkControlMessage::NumBytes)
			{
				WarnOnce(TEXT("a control message of the wrong size"), SlotIndex);
				return;
			}
			if (bServerSide)
			{
				// Clients never send control messages: a client must not free or rebind a server's slots.
				WarnOnce(TEXT("a control message from a client"), SlotIndex);
				return;
			}
			uint64 HandlerId = 0;
			// The identifier is read at byte 32, after the size check above; the copy avoids an
			// unaligned read.
			FMemory::Memcpy(&HandlerId, Bytes.GetData() + 32, sizeof(HandlerId));
			ReceiveControlMessage(SlotIndex, Kind, HandlerId);
			return;
		}
	}

	const TSharedPtr<FVoxelNetworkSlot> Slot = Slots[SlotIndex];
	if (!Slot)
	{
		// A slot closed since may still get what its client sent before it knew; one never
		// opened gets nothing from an honest client.
		if (bServerSide && !OpenedSlots[SlotIndex])
		{
			WarnOnce(TEXT("a message on a slot the server never opened"), SlotIndex);
		}
		return;
	}
	if (Slot->ClientHandler || Slot->ServerPeer)
	{
		DispatchUserMessage(SlotIndex, Bytes);
		return;
	}
	// The limit covers the queues of all slots on this connection together. A message that lands
	// exactly on the limit is still kept.
	if (QueuedMessageBytes + Bytes.Num() > GVoxelNetworkMaxQueuedMessageBytes.load(std::memory_order_relaxed))
	{
		WarnOnce(TEXT("more messages for handlers not registered here than voxel.network.MaxQueuedMessageBytes allows"), SlotIndex);
		return;
	}
	// The size is counted before the move below, which leaves Bytes empty. EmptySlot and
	// BindClientHandler subtract the same amounts.
	Slot->QueuedBytes += Bytes.Num();
	QueuedMessageBytes += Bytes.Num();
	Slot->QueuedMessages.Add(MoveTemp(Bytes));
}

void FVoxelNetworkConnection::ReceiveControlMessage(uint8 SlotIndex, uint64 Kind, uint64 HandlerId)
{
	const TSharedPtr<FVoxelNetworkSlot> Existing = Slots[SlotIndex];
	if (Kind == uint64(VoxelNetworkControlMessage::EKind::Close))
	{
		// A Close naming another identifier is out of date for this slot and is ignored.
		if (!Existing || Existing->HandlerId != HandlerId)
		{
			return;
		}
		SlotOfHandler.Remove(HandlerId);
		// A handler still registered waits for the slot to open again.
		if (Existing->ClientHandler && !PendingClientHandlers.Contains(HandlerId))
		{
			PendingClientHandlers.Add(HandlerId, Existing->ClientHandler);
		}
		EmptySlot(SlotIndex);
		return;
	}

	// Open again for the identifier the slot holds: its handler stays bound.
	if (Existing && Existing->HandlerId == HandlerId)
	{
		return;
	}
	// An Open for a different identifier replaces the slot's occupant. Its handler goes back to
	// the pending list, so a later Open can bind it again.
	if (Existing)
	{
		// The old identifier may by now map to another slot; that mapping has to survive.
		if (const uint8* Mapped = SlotOfHandler.Find(Existing->HandlerId); Mapped && *Mapped == SlotIndex)
		{
			SlotOfHandler.Remove(Existing->HandlerId);
		}
		if (Existing->ClientHandler && !PendingClientHandlers.Contains(Existing->HandlerId))
		{
			PendingClientHandlers.Add(Existing->HandlerId, Existing->ClientHandler);
		}
		EmptySlot(SlotIndex);
	}
	const TSharedRef<FVoxelNetworkSlot> Slot = MakeShared<FVoxelNetworkSlot>();
	Slot->HandlerId = HandlerId;
	Slot->ConnectionName = Name;
	Slots[SlotIndex] = Slot;
	if (!SlotOfHandler.Contains(HandlerId))
	{
		SlotOfHandler.Add(HandlerId, SlotIndex);
	}
	TWeakPtr<FVoxelNetworkClientHandler> Pending;
	// The pending entry is used up either way. If its handler no longer exists, the slot stays
	// unbound and queues messages until AttachClientHandler supplies one.
	if (PendingClientHandlers.RemoveAndCopyValue(HandlerId, Pending))
	{
		if (const TSharedPtr<FVoxelNetworkClientHandler> Handler = Pending.Pin())
		{
			BindClientHandler(SlotIndex, Handler.ToSharedRef());
		}
	}
}

void FVoxelNetworkConnection::DispatchUserMessage(uint8 SlotIndex, const TArray<uint8>& Bytes)
{
	// The local shared pointers to the slot and the peer keep both alive through OnMessage, which
	// may lead to the slot being emptied.
	const TSharedPtr<FVoxelNetworkSlot> Slot = Slots[SlotIndex];
	if (!Slot)
	{
		return;
	}
	const TSharedPtr<FVoxelNetworkPeer> Peer = Slot->ClientHandler ? StaticCastSharedPtr<FVoxelNetworkPeer>(Slot->ClientHandler) : Slot->ServerPeer;
	if (!Peer)
	{
		return;
	}
	// The accepted base type depends on the receiving end: a client handler expects
	// server-to-client messages, a server peer the reverse.
	const UScriptStruct* Direction = Slot->ClientHandler ? FVoxelNetworkServerToClientMessage::StaticStruct() : FVoxelNetworkClientToServerMessage::StaticStruct();
	EVoxelNetworkRefusal Refusal = EVoxelNetworkRefusal::None;
	const TSharedPtr<FVoxelNetworkMessage> Message = FVoxelNetworkPeer::DeserializeMessage(Bytes.GetData(), Bytes.Num(), Peer->ReceivedStructs, Direction, &Refusal);
	if (!Message)
	{
		WarnOnce(LexToString(Refusal), SlotIndex);
		return;
	}
	Peer->OnMessage(Message.ToSharedRef());
}
