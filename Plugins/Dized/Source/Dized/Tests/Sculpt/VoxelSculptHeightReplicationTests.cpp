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
#include "VoxelSculptHeightTestClient.h"

#include <gtest/gtest.h>

#include <chrono>

namespace
{
	class FTestSculptServer;

	// What the server side sends and answers, with edits applied by ApplyTestEdit.
	class FTestSculptServerPeer : public FVoxelNetworkPeer
	{
	public:
		TWeakPtr<FTestSculptServer> Server;

		virtual void OnRegistered() override;
		virtual void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override;
	};

	class FTestSculptServer : public FVoxelNetworkServerHandler
	{
	public:
		FVoxelBulkPtr Data = FVoxelBulkPtr::Create(MakeShared<FVoxelSculptHeightData>());
		TMap<FVoxelBulkHash, FVoxelBulkPtr> States;

		virtual TSharedRef<FVoxelNetworkPeer> MakePeer() override
		{
			const TSharedRef<FTestSculptServerPeer> Peer = MakeShared<FTestSculptServerPeer>();
			Peer->Server = StaticCastSharedRef<FTestSculptServer>(AsShared());
			return Peer;
		}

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
			ASSERT_TRUE(Modifier && Modifier->As<FVoxelSculptHeightTestModifier>());
			Pinned->Apply(Edit->Guid, Modifier->As<FVoxelSculptHeightTestModifier>()->Id);
		}
		else if (const auto* Request = Message->As<FVoxelSculptHeightClientToServerMessage_RequestBulkData>())
		{
			FVoxelSculptHeightServerToClientMessage_SendBulkData Answer;
			Answer.Hash = Request->Hash;
			if (const FVoxelBulkPtr* State = Pinned->States.Find(Request->Hash))
			{
				Answer.Bytes = FVoxelBulkPtr::SerializeToBytes(*State);
			}
			SendMessage(Answer);
		}
	}

	enum class EDriver
	{
		Pipe,
		Udp,
	};

	// A server world and client worlds with their own game instances, on one manual clock.
	struct FSculptWorlds
	{
		EDriver Kind;
		double Time = 1000.0;
		UWorld* ServerWorld = nullptr;
		UNetDriver* ServerDriver = nullptr;
		TArray<UWorld*> ClientWorlds;
		TArray<UNetDriver*> ClientDrivers;

		explicit FSculptWorlds(EDriver InKind)
			: Kind(InKind)
		{
			FVoxelNetworkTransport::SetClockForTesting([this] { return int32(FMath::RoundToInt64(Time * 1000.0)) + 100000000; });
			ServerWorld = MakeWorld();
			if (Kind == EDriver::Pipe)
			{
				UPipeNetDriver* Driver = NewObject<UPipeNetDriver>();
				Driver->SetManualTime(Time);
				Driver->InitListen(ServerWorld, NM_ListenServer);
				ServerDriver = Driver;
			}
			else
			{
				UUdpNetDriver* Driver = NewObject<UUdpNetDriver>();
				Driver->SetManualTime(Time);
				EXPECT_TRUE(Driver->InitListen(ServerWorld, NM_ListenServer));
				ServerDriver = Driver;
			}
		}

		~FSculptWorlds()
		{
			ServerWorld->DestroyWorld(false);
			for (UWorld* World : ClientWorlds)
			{
				World->DestroyWorld(false);
			}
			CollectGarbage();
			FVoxelTickerManagerLifetime::TickAll();
			FVoxelNetworkTransport::SetClockForTesting(nullptr);
		}

		static UWorld* MakeWorld()
		{
			UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
			UGameInstance* GameInstance = NewObject<UGameInstance>();
			GameInstance->SetCurrentWorld(World);
			World->BeginPlay();
			return World;
		}

		UWorld* AddClient(float LossRate)
		{
			UWorld* World = MakeWorld();
			if (Kind == EDriver::Pipe)
			{
				UPipeNetDriver* Pipe = NewObject<UPipeNetDriver>();
				Pipe->SetManualTime(Time);
				const TSharedRef<FNetPipe> Link = Pipe->InitConnect(World, Cast<UPipeNetDriver>(ServerDriver), 31 + ClientWorlds.Num());
				Link->ToServer.LossRate = LossRate;
				Link->ToClient.LossRate = LossRate;
				Link->ToServer.DelaySeconds = 0.02;
				Link->ToClient.DelaySeconds = 0.02;
				ClientDrivers.Add(Pipe);
			}
			else
			{
				UUdpNetDriver* Udp = NewObject<UUdpNetDriver>();
				Udp->SetManualTime(Time);
				EXPECT_TRUE(Udp->InitConnect(World, Cast<UUdpNetDriver>(ServerDriver)->GetLocalPort()));
				Udp->SendLossRate = LossRate;
				Udp->Random.Initialize(31 + ClientWorlds.Num());
				Cast<UUdpNetDriver>(ServerDriver)->SendLossRate = LossRate;
				ClientDrivers.Add(Udp);
			}
			ClientWorlds.Add(World);
			return World;
		}

		void Frame(double Seconds = 0.01)
		{
			Time += Seconds;
			ServerDriver->SetManualTime(Time);
			for (UNetDriver* Driver : ClientDrivers)
			{
				Driver->SetManualTime(Time);
			}
			ServerWorld->Tick(LEVELTICK_All, float(Seconds));
			for (UWorld* World : ClientWorlds)
			{
				World->Tick(LEVELTICK_All, float(Seconds));
			}
		}

		template <typename T>
		// Frames run on a manual clock, but edits run on worker tasks: on a loaded machine (or
		// under a sanitizer) MaxFrames can pass before a task is scheduled, so the wait also
		// lasts at least MinSeconds of wall time.
		bool FrameUntil(T&& Condition, int32 MaxFrames = 6000, double MinSeconds = 60.)
		{
			const std::chrono::steady_clock::time_point Start = std::chrono::steady_clock::now();
			for (int32 Index = 0; !Condition(); ++Index)
			{
				if (Index >= MaxFrames && std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count() >= MinSeconds)
				{
					return Condition();
				}
				Frame();
			}
			return true;
		}
	};

	struct FReplicationCase
	{
		EDriver Kind;
		float LossRate;
	};

	class FVoxelSculptHeightReplicationTest : public testing::TestWithParam<FReplicationCase>
	{
	};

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
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Clients[0]->GetServerData() && Clients[1]->GetServerData(); }));

	// 20 server edits and 5 client edits, interleaved; edits 3 and 4 of the clients hit the
	// server in the same frames as server edits, so their predictions are reordered.
	int32 ClientEdit = 0;
	for (int32 Index = 0; Index < 20; ++Index)
	{
		Server->Apply(FGuid::NewGuid(), 1 + Index);
		if (Index % 4 == 1)
		{
			(void)Clients[ClientEdit % 2]->ApplyModifier(TestModifier(100 + ClientEdit));
			++ClientEdit;
		}
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			Worlds.Frame();
		}
	}
	ASSERT_EQ(ClientEdit, 5);
	// A client whose prediction was dropped by a rebase looks settled while its edit is still on
	// the way: wait for the server to have all of them.
	const auto NumServerEdits = [&] { return static_cast<const FVoxelSculptHeightTestRoot&>(*Server->Data.GetValue()).Edits.Num(); };
	ASSERT_TRUE(Worlds.FrameUntil([&] { return NumServerEdits() == 25 && IsSettled(*Clients[0], *Server) && IsSettled(*Clients[1], *Server); }))
		<< NumServerEdits();
	for (const TSharedRef<FVoxelSculptHeightTestClient>& Client : Clients)
	{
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
		return std::string(Info.param.Kind == EDriver::Pipe ? "Pipe" : "Udp") + (Info.param.LossRate > 0.f ? "Lossy" : "");
	});
