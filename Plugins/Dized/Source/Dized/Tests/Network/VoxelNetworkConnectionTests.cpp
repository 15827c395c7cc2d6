/*
 * Feeds message bytes straight into one connection and checks which slot and which handler they
 * end up at. On the client side an Open control message ties a slot to a handler identifier,
 * messages wait in the slot until that handler is attached, and a Close frees the slot. On the
 * server side attaching a handler picks the slot, and control messages from the client change
 * nothing. Separate peer objects play the far end; one must live as long as the stream it writes,
 * because it numbers the structures across messages. Refusals are checked through the warnings
 * they log.
 */
#include "Network/VoxelNetworkConnection.h"
#include "Network/VoxelNetworkControlMessage.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "Startup/DizedConsoleVariables.h"
#include "TestWarningLog.h"
#include "VoxelNetworkTestBytes.h"
#include "VoxelNetworkTestHandlers.h"

#include <gtest/gtest.h>

namespace
{
	using VoxelNetworkControlMessage::EKind;

	// A connection of a transport that nothing ticks: routing only.
	struct FConnectionFixture
	{
		// Declared before the connection because members are initialised in declaration order and
		// the connection's initializer already passes this one on.
		TSharedRef<FVoxelNetworkTransport> Transport = MakeShared<FVoxelNetworkTransport>(TEXT("Test"), MakeShared<FVoxelNetworkTransportSettings>());
		TSharedRef<FVoxelNetworkConnection> Connection;

		explicit FConnectionFixture(bool bServerSide)
			: Connection(MakeShared<FVoxelNetworkConnection>(Transport, nullptr, TEXT("test connection"), bServerSide))
		{
			Connection->Initialize();
		}

		// Stands for a whole message arriving on the slot, so no datagram is involved. The bytes
		// are taken by value and moved on, which leaves a caller's named array as it was.
		void Receive(uint8 Slot, TArray<uint8> Bytes)
		{
			Connection->OnMessageReceived(Slot, MoveTemp(Bytes));
		}
	};

	// Two bytes, the low one first: Data(5) is {5, 0}. Values up to 65535 stay distinct, so
	// comparing the bytes also checks the order of arrival.
	TArray<uint8> Data(int32 Value)
	{
		return {uint8(Value), uint8(Value >> 8)};
	}

	// The identifier is set by hand because these tests attach handlers to the connection
	// directly. It has to equal the one in the Open message for the two to be matched.
	TSharedRef<FVoxelTestClientHandler> MakeClientHandler(uint64 Id)
	{
		const TSharedRef<FVoxelTestClientHandler> Handler = MakeShared<FVoxelTestClientHandler>();
		Handler->HandlerId = Id;
		return Handler;
	}
}

TEST(VoxelNetworkConnectionTest, AClientHandlerGetsTheMessagesQueuedBeforeIt)
{
	FConnectionFixture Client(false);
	// The server's peer numbers the structures of what it sends.
	FVoxelNetworkPeer ServerPeer;
	// The Open comes first so that slot 3 exists and the messages after it have a queue to wait
	// in.
	Client.Receive(3, VoxelNetworkControlMessage::Make(EKind::Open, 42));
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Client.Receive(3, ServerPeer.SerializeMessage(MakeTestServerMessage(Data(Index))));
	}
	EXPECT_EQ(Client.Connection->GetSlot(3)->QueuedMessages.Num(), 3);

	const TSharedRef<FVoxelTestClientHandler> Handler = MakeClientHandler(42);
	// Attaching hands over the queue within the call: the order and the emptied queue are checked
	// right after it, with nothing ticked in between.
	Client.Connection->AttachClientHandler(Handler);
	EXPECT_EQ(Handler->ReceivedData(), TArray<TArray<uint8>>({Data(0), Data(1), Data(2)}));
	EXPECT_EQ(Client.Connection->GetSlot(3)->QueuedMessages.Num(), 0);
	EXPECT_TRUE(Handler->SendFunction) << "bound to the slot";

	// With the handler bound, a message reaches it directly. The same peer goes on writing, so its
	// numbering continues from the three queued messages.
	Client.Receive(3, ServerPeer.SerializeMessage(MakeTestServerMessage(Data(3))));
	EXPECT_EQ(Handler->Received.Num(), 4);
}

TEST(VoxelNetworkConnectionTest, APendingClientHandlerIsBoundByTheOpen)
{
	FConnectionFixture Client(false);
	const TSharedRef<FVoxelTestClientHandler> Handler = MakeClientHandler(7);
	// The reverse order: identifier 7 has no slot yet, so the handler waits without a send
	// function until an Open names it.
	Client.Connection->AttachClientHandler(Handler);
	EXPECT_FALSE(Handler->SendFunction);
	Client.Receive(0, VoxelNetworkControlMessage::Make(EKind::Open, 7));
	// Stops the test here if no slot was made, since the next line reads through the pointer.
	ASSERT_TRUE(Client.Connection->GetSlot(0));
	EXPECT_EQ(Client.Connection->GetSlot(0)->ClientHandler, Handler);
	EXPECT_EQ(Client.Connection->FindSlotOfHandler(7), TOptional<uint8>(0));
}

TEST(VoxelNetworkConnectionTest, ControlMessagesChangeOnlyTheSlotTheyConcern)
{
	FConnectionFixture Client(false);
	FTestWarningLog Log;
	// The server has a peer per slot, each numbering its own structures.
	FVoxelNetworkPeer ServerPeers[3];
	const TSharedRef<FVoxelTestClientHandler> Handler = MakeClientHandler(42);
	const TSharedRef<FVoxelTestClientHandler> Other = MakeClientHandler(43);
	Client.Connection->AttachClientHandler(Handler);
	Client.Connection->AttachClientHandler(Other);
	Client.Receive(1, VoxelNetworkControlMessage::Make(EKind::Open, 42));
	Client.Receive(2, VoxelNetworkControlMessage::Make(EKind::Open, 43));
	// Picks the peer by slot number, so it can be used for slots 0 to 2 only.
	auto Send = [&](uint8 Slot, int32 Value) { Client.Receive(Slot, ServerPeers[Slot].SerializeMessage(MakeTestServerMessage(Data(Value)))); };

	// Open again for the slot's own identifier: the handler stays bound.
	Client.Receive(1, VoxelNetworkControlMessage::Make(EKind::Open, 42));
	Send(1, 1);
	EXPECT_EQ(Handler->Received.Num(), 1);

	// Close for another identifier than the slot's: nothing changes.
	Client.Receive(1, VoxelNetworkControlMessage::Make(EKind::Close, 43));
	Send(1, 2);
	EXPECT_EQ(Handler->Received.Num(), 2);
	// Identifier 43 lives on slot 2, so a Close for it that arrives on slot 1 must not free slot 2
	// either.
	EXPECT_EQ(Client.Connection->FindSlotOfHandler(43), TOptional<uint8>(2));

	// Control messages of the wrong size are not control messages to act on.
	TArray<uint8> Long = VoxelNetworkControlMessage::Make(EKind::Close, 42);
	// One byte more than a real control message of the same kind. Slot 1 must survive it, although
	// the identifier inside is its own.
	Long.Add(0);
	Client.Receive(1, Long);
	Send(1, 3);
	EXPECT_EQ(Handler->Received.Num(), 3);
	EXPECT_EQ(Log.Count(TEXT("wrong size")), 1);

	// 40 bytes with the marker and another kind: a user message, refused by the framing.
	TArray<uint8> OtherKind = VoxelNetworkControlMessage::Make(EKind::Open, 42);
	// Flipping one bit changes the kind while the length and the marker stay as they were.
	OtherKind[24] ^= 1;
	Client.Receive(1, OtherKind);
	EXPECT_EQ(Handler->Received.Num(), 3);
	EXPECT_EQ(Client.Connection->GetSlot(1)->HandlerId, 42u);
	EXPECT_EQ(Log.Warnings.Num(), 2);

	// Close for the slot's identifier frees it, and only it.
	Client.Receive(1, VoxelNetworkControlMessage::Make(EKind::Close, 42));
	// Freeing the slot undoes the binding from both ends: the lookup by identifier finds nothing,
	// and the handler loses its send function, so it cannot send on a slot that is gone.
	EXPECT_FALSE(Client.Connection->GetSlot(1));
	EXPECT_FALSE(Client.Connection->FindSlotOfHandler(42).IsSet());
	EXPECT_FALSE(Handler->SendFunction);
	Send(2, 4);
	EXPECT_EQ(Other->Received.Num(), 1);
	// The handler is still registered: a new Open binds it again.
	Client.Receive(5, VoxelNetworkControlMessage::Make(EKind::Open, 42));
	EXPECT_EQ(Client.Connection->GetSlot(5)->ClientHandler, Handler);
}

TEST(VoxelNetworkConnectionTest, AServerTakesNoControlMessagesFromItsClient)
{
	FConnectionFixture Server(true);
	FTestWarningLog Log;
	const TSharedRef<FVoxelTestServerHandler> Handler = MakeShared<FVoxelTestServerHandler>();
	Handler->HandlerId = 42;
	// On the server attaching is enough to open a slot; the first handler gets slot 0, without an
	// Open coming in.
	Server.Connection->AttachServerHandler(Handler);
	ASSERT_TRUE(Server.Connection->GetSlot(0));

	// Three attempts from the client: to free the server's slot, to give it another identifier and
	// to open a new one.
	Server.Receive(0, VoxelNetworkControlMessage::Make(EKind::Close, 42));
	Server.Receive(0, VoxelNetworkControlMessage::Make(EKind::Open, 99));
	Server.Receive(1, VoxelNetworkControlMessage::Make(EKind::Open, 99));
	EXPECT_TRUE(Server.Connection->GetSlot(0)) << "a client cannot free the server's slot";
	EXPECT_EQ(Server.Connection->GetSlot(0)->HandlerId, 42u);
	EXPECT_FALSE(Server.Connection->GetSlot(1));
	EXPECT_EQ(Handler->NumLivePeers(), 1);
	EXPECT_EQ(Log.Count(TEXT("control message from a client")), 1) << "one warning per connection and reason";
	EXPECT_TRUE(Log.Warnings[0].Contains(TEXT("test connection")));

	// What the client sends on the slot reaches the peer, server-to-client structures do not.
	FVoxelNetworkPeer ClientSide;
	FVoxelTestClientMessage Message;
	Message.Data = Data(5);
	Server.Receive(0, ClientSide.SerializeMessage(Message));
	Server.Receive(0, ClientSide.SerializeMessage(MakeTestServerMessage(Data(6))));
	// The handler's list holds weak pointers, so the peer is pinned for as long as its messages
	// are read.
	const TSharedPtr<FVoxelTestServerPeer> Peer = Handler->MadePeers[0].Pin();
	ASSERT_EQ(Peer->Received.Num(), 1);
	EXPECT_EQ(Peer->Received[0]->As<FVoxelTestClientMessage>()->Data, Data(5));
}

TEST(VoxelNetworkConnectionTest, ServerHandlersTakeTheLowestFreeSlot)
{
	FConnectionFixture Server(true);
	// Nullable pointers, because one handler is released in the middle of the test.
	TSharedPtr<FVoxelTestServerHandler> Handlers[3];
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Handlers[Index] = MakeShared<FVoxelTestServerHandler>();
		Handlers[Index]->HandlerId = 100 + Index;
	}
	Server.Connection->AttachServerHandler(Handlers[0].ToSharedRef());
	Server.Connection->AttachServerHandler(Handlers[1].ToSharedRef());
	// Attaching the same handler again must give it neither a second slot nor a second peer.
	Server.Connection->AttachServerHandler(Handlers[1].ToSharedRef());
	EXPECT_EQ(Server.Connection->FindSlotOfHandler(100), TOptional<uint8>(0));
	EXPECT_EQ(Server.Connection->FindSlotOfHandler(101), TOptional<uint8>(1));
	EXPECT_EQ(Handlers[1]->NumLivePeers(), 1) << "attached once";
	EXPECT_EQ(Handlers[0]->MadePeers[0].Pin()->NumRegistered, 1);

	// The first handler goes, and its peer with it.
	const TWeakPtr<FVoxelTestServerPeer> FirstPeer = Handlers[0]->MadePeers[0];
	// This drops the last strong reference, so the connection itself must hold handlers weakly. If
	// it kept one alive, the peer would stay valid and slot 0 would stay taken.
	Handlers[0].Reset();
	EXPECT_FALSE(FirstPeer.IsValid());
	EXPECT_FALSE(Server.Connection->GetSlot(0));
	// The freed slot 0 is taken again, not slot 2, although slot 1 is still in use.
	Server.Connection->AttachServerHandler(Handlers[2].ToSharedRef());
	EXPECT_EQ(Server.Connection->FindSlotOfHandler(102), TOptional<uint8>(0));
}

TEST(VoxelNetworkConnectionTest, AHandlerBeyondTheLastSlotIsReported)
{
	FConnectionFixture Server(true);
	FTestWarningLog Log;
	TArray<TSharedRef<FVoxelTestServerHandler>> Handlers;
	// One handler more than there are slots: with 255 slots the identifiers run from 1000 to 1255,
	// and the last one finds no room.
	for (int32 Index = 0; Index < FVoxelNetworkConnection::NumSlots + 1; ++Index)
	{
		const TSharedRef<FVoxelTestServerHandler> Handler = MakeShared<FVoxelTestServerHandler>();
		Handler->HandlerId = 1000 + Index;
		Server.Connection->AttachServerHandler(Handler);
		// Keeps each handler alive; a released one would free its slot for the next, and the slots
		// would never run out.
		Handlers.Add(Handler);
	}
	EXPECT_EQ(Server.Connection->FindSlotOfHandler(1000 + 254), TOptional<uint8>(254));
	EXPECT_FALSE(Server.Connection->FindSlotOfHandler(1000 + 255).IsSet()) << "slot 255 is the transport's own";
	EXPECT_EQ(Handlers.Last()->NumLivePeers(), 0);
	EXPECT_EQ(Log.Count(TEXT("all 255 slots are taken")), 1);
}

TEST(VoxelNetworkConnectionTest, AServerWarnsOnceOfMessagesOnSlotsItNeverOpened)
{
	FConnectionFixture Server(true);
	FTestWarningLog Log;
	TSharedPtr<FVoxelTestServerHandler> Handler = MakeShared<FVoxelTestServerHandler>();
	Handler->HandlerId = 42;
	Server.Connection->AttachServerHandler(Handler.ToSharedRef());
	FVoxelNetworkPeer ClientSide;
	FVoxelTestClientMessage Message;
	Message.Data = Data(1);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Server.Receive(7, ClientSide.SerializeMessage(Message));
		Server.Receive(200, ClientSide.SerializeMessage(Message));
	}
	EXPECT_EQ(Log.Count(TEXT("a message on a slot the server never opened")), 1) << "one warning per connection and reason";
	EXPECT_TRUE(Log.Warnings.Num() > 0 && Log.Warnings[0].Contains(TEXT("test connection")));
	EXPECT_FALSE(Server.Connection->GetSlot(7));

	// A slot opened and closed again may still get what the client sent before it heard: quietly.
	Handler.Reset();
	// The handler had no other owner, so resetting it closed slot 0.
	ASSERT_FALSE(Server.Connection->GetSlot(0));
	Server.Receive(0, ClientSide.SerializeMessage(Message));
	EXPECT_EQ(Log.Warnings.Num(), 1);
}

TEST(VoxelNetworkConnectionTest, AClientKeepsABoundedAmountForHandlersItNeverRegistered)
{
	// The limit is shared by the whole process, so the old value is put back at the end for the
	// tests that follow.
	const int32 Saved = GVoxelNetworkMaxQueuedMessageBytes.load();
	GVoxelNetworkMaxQueuedMessageBytes = 1 << 20;
	{
		FConnectionFixture Client(false);
		FTestWarningLog Log;
		FVoxelNetworkPeer ServerPeer;
		const TArray<uint8> Big = MakeTestBytes(100 * 1024, 3);
		// Two slots of handlers this client never registers, 200 messages of 100 KB.
		Client.Receive(3, VoxelNetworkControlMessage::Make(EKind::Open, 42));
		Client.Receive(4, VoxelNetworkControlMessage::Make(EKind::Open, 43));
		for (int32 Index = 0; Index < 200; ++Index)
		{
			// Even indices go to slot 3 and odd ones to slot 4, about 20 MB in all against a limit
			// of 1 MB.
			Client.Receive(3 + Index % 2, ServerPeer.SerializeMessage(MakeTestServerMessage(Big)));
		}
		EXPECT_LE(Client.Connection->GetQueuedMessageBytes(), 1 << 20);
		// The lower bound is 1048576 - 225280 = 823296 bytes: the queues must have filled up
		// nearly to the limit, not just stayed under it.
		EXPECT_GT(Client.Connection->GetQueuedMessageBytes(), (1 << 20) - 2 * 110 * 1024);
		const int32 Kept = Client.Connection->GetSlot(3)->QueuedMessages.Num() + Client.Connection->GetSlot(4)->QueuedMessages.Num();
		// Ten messages hold 1024000 bytes of data and fit; eleven would hold 1126400, which is
		// over 1048576. The slots are added up because they share one limit.
		EXPECT_LT(Kept, 11);
		EXPECT_EQ(Log.Count(TEXT("voxel.network.MaxQueuedMessageBytes")), 1) << "one warning per connection and reason";

		// What a registering handler takes, and what a closed slot held, no longer counts.
		const TSharedRef<FVoxelTestClientHandler> Handler = MakeClientHandler(42);
		// Takes over what slot 3 held. The Close below then drops what slot 4 held, and the count
		// has to come back to exactly zero.
		Client.Connection->AttachClientHandler(Handler);
		EXPECT_GT(Handler->ReceivedData().Num(), 0);
		Client.Receive(4, VoxelNetworkControlMessage::Make(EKind::Close, 43));
		EXPECT_EQ(Client.Connection->GetQueuedMessageBytes(), 0);
		Client.Receive(5, VoxelNetworkControlMessage::Make(EKind::Open, 44));
		// A message of the size refused before is queued again, now that the room has been given
		// back.
		Client.Receive(5, ServerPeer.SerializeMessage(MakeTestServerMessage(Big)));
		EXPECT_EQ(Client.Connection->GetSlot(5)->QueuedMessages.Num(), 1);
	}
	GVoxelNetworkMaxQueuedMessageBytes = Saved;
}
