/*
 * Runs a small sculpt server and two clients over pipe and UDP drivers, each with and without
 * packet loss, and checks that everyone ends on the server's state. The server owns that state. An
 * edit, whether its own or one sent by a client, goes through Apply, which replaces Data and tells
 * all clients the hashes before and after. Clients predict their own edits and reconcile them with
 * what comes back. The worlds advance only when the test runs frames, so every wait is a loop over
 * frames with a condition.
 */
#include "Engine/GameInstance.h"
#include "Engine/NetDriver.h"
#include "Engine/PipeNetDriver.h"
#include "Engine/UdpNetDriver.h"
#include "Engine/World.h"
#include "Network/VoxelNetworkManager.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "Network/VoxelNetworkTransport.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Tasks/VoxelTicker.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"
#include "SculptNetworkTestWorlds.h"
#include "VoxelSculptHeightTestClient.h"

#include <gtest/gtest.h>

#include <chrono>

using SculptNetworkTest::EDriver;
using SculptNetworkTest::FSculptWorlds;

namespace
{
	class FTestSculptServer;

	// What the server side sends and answers, with edits applied by ApplyTestEdit.
	class FTestSculptServerPeer : public FVoxelNetworkPeer
	{
	public:
		// Weak, so that a peer does not keep its server alive.
		TWeakPtr<FTestSculptServer> Server;

		virtual void OnRegistered() override;
		virtual void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override;
	};

	class FTestSculptServer : public FVoxelNetworkServerHandler
	{
	public:
		FVoxelBulkPtr Data = FVoxelBulkPtr::Create(MakeShared<FVoxelSculptHeightData>());
		// Each state Apply has produced, by hash, from which bulk requests are answered. The
		// initial Data is not entered.
		TMap<FVoxelBulkHash, FVoxelBulkPtr> States;

		virtual TSharedRef<FVoxelNetworkPeer> MakePeer() override
		{
			const TSharedRef<FTestSculptServerPeer> Peer = MakeShared<FTestSculptServerPeer>();
			// AsShared needs the server to be owned by a shared reference already, as it is when
			// made with MakeShared.
			Peer->Server = StaticCastSharedRef<FTestSculptServer>(AsShared());
			return Peer;
		}

		// Shared by server and client edits. A client's edit keeps the guid it was sent with,
		// which ties the broadcast to that client's own prediction. Before is held because the
		// message needs the hashes of both states.
		void Apply(const FGuid& Guid, int32 Id)
		{
			const FVoxelBulkPtr Before = Data;
			Data = ApplyTestEdit(Before, Id);
			States.Add(Data.GetHash(), Data);
			FVoxelSculptHeightServerToClientMessage_ApplyModifier Message;
			Message.Guid = Guid;
			Message.ModifierBytes = TestModifierBytes(Id);
			Message.PreviousHash = Before.GetHash();
			Message.NewHash = Data.GetHash();
			SendMessageToAllClients(Message);
		}
	};

	// A new client gets the current state as a whole, so it needs none of the edits made before it
	// joined.
	void FTestSculptServerPeer::OnRegistered()
	{
		FVoxelSculptHeightServerToClientMessage_InitialLoad Message;
		Message.Data = Server.Pin()->Data;
		SendMessage(Message);
	}

	void FTestSculptServerPeer::OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message)
	{
		const TSharedPtr<FTestSculptServer> Pinned = Server.Pin();
		if (const auto* Edit = Message->As<FVoxelSculptHeightClientToServerMessage_ApplyModifier>())
		{
			const TSharedPtr<FVoxelHeightModifier> Modifier = FVoxelHeightSerializedModifier::FromBytes(Edit->ModifierBytes);
			// A failed assertion returns from the function, so the line below never sees a missing
			// modifier or one of another type.
			ASSERT_TRUE(Modifier && Modifier->As<FVoxelSculptHeightTestModifier>());
			Pinned->Apply(Edit->Guid, Modifier->As<FVoxelSculptHeightTestModifier>()->Id);
		}
		else if (const auto* Request = Message->As<FVoxelSculptHeightClientToServerMessage_RequestBulkData>())
		{
			FVoxelSculptHeightServerToClientMessage_SendBulkData Answer;
			Answer.Hash = Request->Hash;
			// For an unknown hash the bytes stay empty, but the answer is still sent so that the
			// client's load can complete.
			if (const FVoxelBulkPtr* State = Pinned->States.Find(Request->Hash))
			{
				Answer.Bytes = FVoxelBulkPtr::SerializeToBytes(*State);
			}
			SendMessage(Answer);
		}
	}

	struct FReplicationCase
	{
		EDriver Kind;
		float LossRate;
	};

	class FVoxelSculptHeightReplicationTest : public testing::TestWithParam<FReplicationCase>
	{
	};

	// Equal hashes are not enough: an edit may still be pending, queued, received but not applied,
	// or in the middle of being applied.
	bool IsSettled(const FVoxelSculptHeightTestClient& Client, const FTestSculptServer& Server)
	{
		return Client.GetServerData() && Client.GetServerData().GetHash() == Server.Data.GetHash() && Client.PendingEdits.IsEmpty() &&
			Client.QueuedEdits.IsEmpty() && Client.ReceivedModifiers.IsEmpty() && !Client.ServerApply && !Client.LocalApply;
	}
}

TEST_P(FVoxelSculptHeightReplicationTest, ServerAndClientEditsLeaveEveryPeerOnTheServersState)
{
	const FReplicationCase Case = GetParam();
	FSculptWorlds Worlds(Case.Kind);
	const uint64 HandlerId = FVoxelSculptHeightNetwork::GetHandlerId(TEXT("/Game/Maps/Test.Test:PersistentLevel.VoxelSculptHeight_0"));

	const TSharedRef<FTestSculptServer> Server = MakeShared<FTestSculptServer>();
	FVoxelNetworkManager::RegisterServerHandler(Server, Worlds.ServerWorld, HandlerId);
	TArray<TSharedRef<FVoxelSculptHeightTestClient>> Clients;
	for (int32 Index = 0; Index < 2; ++Index)
	{
		UWorld* World = Worlds.AddClient(Case.LossRate);
		Clients.Add(FVoxelSculptHeightTestClient::Create());
		FVoxelNetworkManager::RegisterClientHandler(Clients.Last(), World, HandlerId);
	}
	// Both clients need a root before the edits begin.
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Clients[0]->GetServerData() && Clients[1]->GetServerData(); }));

	// 20 server edits and 5 client edits, interleaved; edits 3 and 4 of the clients hit the
	// server in the same frames as server edits, so their predictions are reordered.
	int32 ClientEdit = 0;
	for (int32 Index = 0; Index < 20; ++Index)
	{
		// Server edits use the ids 1 to 20 and client edits 100 to 104, so no two edits share an
		// id.
		Server->Apply(FGuid::NewGuid(), 1 + Index);
		// True for 1, 5, 9, 13 and 17. The clients take turns, so the first makes three edits and
		// the second two.
		if (Index % 4 == 1)
		{
			(void)Clients[ClientEdit % 2]->ApplyModifier(TestModifier(100 + ClientEdit));
			++ClientEdit;
		}
		// Nothing waits for the clients to settle between edits, so edits can overlap on the way.
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			Worlds.Frame();
		}
	}
	ASSERT_EQ(ClientEdit, 5);
	// A client whose prediction was dropped by a rebase looks settled while its edit is still on
	// the way: wait for the server to have all of them.
	const auto NumServerEdits = [&] { return static_cast<const FVoxelSculptHeightTestRoot&>(*Server->Data.GetValue()).Edits.Num(); };
	// 25 is the 20 server edits plus the 5 from clients. The cast in NumServerEdits relies on an
	// edit having been applied, because the server starts with a plain FVoxelSculptHeightData.
	ASSERT_TRUE(Worlds.FrameUntil([&] { return NumServerEdits() == 25 && IsSettled(*Clients[0], *Server) && IsSettled(*Clients[1], *Server); }))
		<< NumServerEdits();
	for (const TSharedRef<FVoxelSculptHeightTestClient>& Client : Clients)
	{
		// IsSettled compared the client's copy of the server data; this compares the client's own
		// Data.
		EXPECT_EQ(Client->Data.GetHash(), Server->Data.GetHash());
	}

	// A chunk request travels too: the server answers with the bytes of the hash.
	const TVoxelFuture<TArray<uint8>> Load = Clients[1]->GetClientLoader().LoadBytesAsync(Server->Data.GetHash());
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Load.IsComplete(); }));
	EXPECT_EQ(*Load.GetValueChecked(), FVoxelBulkPtr::SerializeToBytes(Server->Data));
}

INSTANTIATE_TEST_SUITE_P(Drivers, FVoxelSculptHeightReplicationTest,
	testing::Values(FReplicationCase{EDriver::Pipe, 0.f}, FReplicationCase{EDriver::Pipe, 0.2f}, FReplicationCase{EDriver::Udp, 0.f},
		FReplicationCase{EDriver::Udp, 0.2f}),
	[](const testing::TestParamInfo<FReplicationCase>& Info)
	{
		// Test names must be unique and without punctuation: Pipe, PipeLossy, Udp and UdpLossy.
		return std::string(Info.param.Kind == EDriver::Pipe ? "Pipe" : "Udp") + (Info.param.LossRate > 0.f ? "Lossy" : "");
	});
