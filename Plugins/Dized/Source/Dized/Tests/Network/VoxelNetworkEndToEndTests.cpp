/*
 * Runs the voxel network manager between a server world and client worlds in one process, over a
 * pipe or a UDP net driver. The tests register handlers under the same identifier on both sides,
 * advance frames until a condition holds and compare what arrived with what was sent. Time is set
 * by hand and read by the drivers and the transport alike, so delays and resends depend on the
 * number of frames and not on the machine. The cases go from the channel's definition and the
 * reliability of its bunches to ordered delivery over links that lose data.
 */
#include "Engine/GameInstance.h"
#include "Engine/NetDriver.h"
#include "Engine/PipeNetDriver.h"
#include "Engine/UdpNetDriver.h"
#include "Engine/World.h"
#include "Network/VoxelChannel.h"
#include "Network/VoxelNetworkConnection.h"
#include "Network/VoxelNetworkManager.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"
#include "Tasks/VoxelTicker.h"
#include "VoxelNetworkTestBytes.h"
#include "VoxelNetworkTestDrivers.h"
#include "VoxelNetworkTestHandlers.h"

#include <gtest/gtest.h>

namespace
{
	enum class EDriver
	{
		Pipe,
		Udp,
	};

	// A server world and client worlds, each with its own game instance, on one clock that the
	// drivers and the transport share; a frame ticks the server's world, then each client's.
	struct FNetworkWorlds
	{
		EDriver Kind;
		// In seconds; a frame moves it forward.
		double Time = 1000.0;
		UWorld* ServerWorld = nullptr;
		UNetDriver* ServerDriver = nullptr;
		// Runs parallel to ClientDrivers: the index AddClient returns is valid for both.
		TArray<UWorld*> ClientWorlds;
		TArray<UNetDriver*> ClientDrivers;
		// Filled for the pipe driver only, one per client.
		TArray<TSharedPtr<FNetPipe>> Pipes;

		explicit FNetworkWorlds(EDriver InKind)
			: Kind(InKind)
		{
			// The transport wants milliseconds: at 1000.0 seconds this gives 1000000 + 100000000 =
			// 101000000. The function reads Time at each call through this object, so the object
			// must stay where it is and clear the clock before it goes.
			FVoxelNetworkTransport::SetClockForTesting([this] { return int32(FMath::RoundToInt64(Time * 1000.0)) + 100000000; });
			ServerWorld = MakeWorld();
			if (Kind == EDriver::Pipe)
			{
				UPipeNetDriver* Driver = NewObject<UPipeNetDriver>();
				// Set before listening, so that the driver starts on the shared clock.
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

		// The order matters: the worlds go first, then the collection frees their game instances,
		// then a last tick lets the managers leave.
		~FNetworkWorlds()
		{
			ServerWorld->DestroyWorld(false);
			for (UWorld* World : ClientWorlds)
			{
				World->DestroyWorld(false);
			}
			CollectGarbage();
			// The managers of the game instances just freed leave at their next tick.
			FVoxelTickerManagerLifetime::TickAll();
			// Comes after the last tick, which still runs on the shared clock. Left in place, the
			// function would read a destroyed object.
			FVoxelNetworkTransport::SetClockForTesting(nullptr);
		}

		// Each world gets a game instance of its own, which keeps the managers of the server and
		// the clients apart although they share a process. It is set before play begins.
		static UWorld* MakeWorld()
		{
			UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
			UGameInstance* GameInstance = NewObject<UGameInstance>();
			GameInstance->SetCurrentWorld(World);
			World->BeginPlay();
			return World;
		}

		// Connects a new world to the server, with the loss rate applied in both directions, and
		// returns its index.
		int32 AddClient(float LossRate = 0.0f)
		{
			UWorld* World = MakeWorld();
			UNetDriver* Driver = nullptr;
			if (Kind == EDriver::Pipe)
			{
				UPipeNetDriver* Pipe = NewObject<UPipeNetDriver>();
				Pipe->SetManualTime(Time);
				const TSharedRef<FNetPipe> Link = Pipe->InitConnect(World, Cast<UPipeNetDriver>(ServerDriver), 17 + ClientWorlds.Num());
				Link->ToServer.LossRate = LossRate;
				Link->ToClient.LossRate = LossRate;
				// 20 ms each way is two default frames, so an answer takes at least four.
				Link->ToServer.DelaySeconds = 0.02;
				Link->ToClient.DelaySeconds = 0.02;
				Pipes.Add(Link);
				Driver = Pipe;
			}
			else
			{
				UUdpNetDriver* Udp = NewObject<UUdpNetDriver>();
				Udp->SetManualTime(Time);
				// The port is asked from the server's driver, which has been listening since the
				// constructor.
				EXPECT_TRUE(Udp->InitConnect(World, Cast<UUdpNetDriver>(ServerDriver)->GetLocalPort()));
				Udp->SendLossRate = LossRate;
				// Client 0 gets seed 17 and client 1 seed 18: the draws repeat from run to run but
				// differ between clients.
				Udp->Random.Initialize(17 + ClientWorlds.Num());
				// The server's driver has a single rate for all its clients, so the client added
				// last decides it.
				Cast<UUdpNetDriver>(ServerDriver)->SendLossRate = LossRate;
				Driver = Udp;
			}
			ClientWorlds.Add(World);
			ClientDrivers.Add(Driver);
			return ClientWorlds.Num() - 1;
		}

		// The clocks of all drivers move before anything ticks, so both ends see the same time
		// within a frame.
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

		// Tests the condition before each frame, so one that already holds costs no frame. The
		// default limit of 3000 frames is 30 seconds of simulated time.
		template <typename T>
		bool FrameUntil(T&& Condition, int32 MaxFrames = 3000)
		{
			for (int32 Index = 0; Index < MaxFrames; ++Index)
			{
				if (Condition())
				{
					return true;
				}
				Frame();
			}
			// The last frame may have made it true.
			return Condition();
		}
	};


	UNetConnection* ClientConnectionOf(FNetworkWorlds& Worlds, int32 Client)
	{
		return Worlds.ClientDrivers[Client]->ServerConnection;
	}
}

TEST(VoxelNetworkChannelTest, EveryNetDriverClassDefinesTheVoxelChannel)
{
	// Reads the class default objects, from which new drivers get their definitions.
	for (UClass* Class : {UNetDriver::StaticClass(), UPipeNetDriver::StaticClass(), UUdpNetDriver::StaticClass()})
	{
		const TArray<FChannelDefinition>& Definitions = Class->GetDefaultObject<UNetDriver>()->ChannelDefinitions;
		const FChannelDefinition* Definition = Definitions.FindByPredicate([](const FChannelDefinition& Each) { return Each.ChannelName == FName(TEXT("Dized")); });
		ASSERT_NE(Definition, nullptr) << TCHAR_TO_UTF8(*Class->GetName());
		// Finding one is not enough: a second entry under the same name must not be there either.
		EXPECT_EQ(Definitions.FilterByPredicate([](const FChannelDefinition& Each) { return Each.ChannelName == FName(TEXT("Dized")); }).Num(), 1);
		EXPECT_EQ(Definition->ClassName, FName(TEXT("/Script/Dized.VoxelChannel")));
		EXPECT_EQ(Definition->ChannelClass, nullptr) << "found by the engine from its path";
		EXPECT_EQ(Definition->StaticChannelIndex, -1);
		EXPECT_TRUE(Definition->bTickOnCreate && Definition->bServerOpen && Definition->bClientOpen && Definition->bInitialServer && Definition->bInitialClient);
	}
	EXPECT_TRUE(UVoxelTestDeprecatedNetDriver::StaticClass()->GetDefaultObject<UNetDriver>()->ChannelDefinitions.IsEmpty());

	// Both ends open it under the same index.
	FNetworkWorlds Worlds(EDriver::Pipe);
	Worlds.AddClient();
	UNetConnection* AtServer = Worlds.ServerDriver->ClientConnections[0];
	UNetConnection* AtClient = ClientConnectionOf(Worlds, 0);
	int32 ServerIndex = AtServer->Channels.IndexOfByPredicate([](UChannel* Channel) { return Channel && Channel->IsA<UVoxelChannel>(); });
	int32 ClientIndex = AtClient->Channels.IndexOfByPredicate([](UChannel* Channel) { return Channel && Channel->IsA<UVoxelChannel>(); });
	// Checked first because two channels not found would compare equal as well.
	EXPECT_NE(ServerIndex, INDEX_NONE);
	EXPECT_EQ(ServerIndex, ClientIndex);
}

TEST(VoxelNetworkChannelTest, OnlyTheFirstBunchIsReliable)
{
	FNetworkWorlds Worlds(EDriver::Pipe);
	Worlds.AddClient();
	// Called for its effect: the managers have to exist for traffic to flow in both directions.
	FVoxelNetworkManager::Get(Worlds.ServerWorld);
	FVoxelNetworkManager::Get(Worlds.ClientWorlds[0]);
	for (int32 Frame = 0; Frame < 100; ++Frame)
	{
		Worlds.Frame();
	}
	for (UNetConnection* Connection : {Worlds.ServerDriver->ClientConnections[0].Get(), ClientConnectionOf(Worlds, 0)})
	{
		EXPECT_EQ(Connection->NumReliableBunchesQueued, 1);
		// More than one shows that traffic went on after the opening bunch, so the count of one
		// reliable bunch means something.
		EXPECT_GT(Connection->NumUnreliableBunchesQueued, 1);
	}
}

TEST(VoxelNetworkChannelTest, ABunchBeforeTheManagersFirstTickIsDelivered)
{
	FNetworkWorlds Worlds(EDriver::Pipe);
	Worlds.AddClient();
	// The server's manager exists and sends; the client world has not ticked at all.
	FVoxelNetworkManager::Get(Worlds.ServerWorld);
	// Time is moved by hand because Frame would tick the client's world too, and with it the
	// manager this test wants untouched.
	Worlds.Time += 0.05;
	Worlds.ServerDriver->SetManualTime(Worlds.Time);
	Worlds.ServerWorld->Tick(LEVELTICK_All, 0.05f);
	// Past the pipe's delay.
	Worlds.Time += 0.05;
	Worlds.ClientDrivers[0]->SetManualTime(Worlds.Time);
	// Only receives on the driver; the client's world still does not tick.
	Worlds.ClientDrivers[0]->TickDispatch(0.05f);

	// Asked for only now, so that the test itself does not bring the manager up before the bunch
	// arrives.
	const TSharedPtr<FVoxelNetworkManager> Manager = FVoxelNetworkManager::Get(Worlds.ClientWorlds[0]);
	ASSERT_EQ(Manager->GetConnections().Num(), 1) << "the channel ticked the manager, which attached it";
	EXPECT_EQ(Manager->GetConnections()[0]->ReceivedDatagrams.Num(), 1);
	EXPECT_EQ(Manager->GetConnections()[0]->Name, TEXT("pipe to server"));
}

TEST(VoxelNetworkChannelTest, SendMessageToAllClientsSkipsAClosedClient)
{
	FNetworkWorlds Worlds(EDriver::Pipe);
	Worlds.AddClient();
	Worlds.AddClient();
	const TSharedRef<FVoxelTestServerHandler> Server = MakeShared<FVoxelTestServerHandler>();
	FVoxelNetworkManager::RegisterServerHandler(Server, Worlds.ServerWorld, 42);
	TSharedRef<FVoxelTestClientHandler> Clients[2] = {MakeShared<FVoxelTestClientHandler>(), MakeShared<FVoxelTestClientHandler>()};
	for (int32 Index = 0; Index < 2; ++Index)
	{
		FVoxelNetworkManager::RegisterClientHandler(Clients[Index], Worlds.ClientWorlds[Index], 42);
	}
	// Waits for both ends: a server peer per client, and a send function at each client, which
	// shows that its slot is bound.
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Server->NumLivePeers() == 2 && Clients[0]->SendFunction && Clients[1]->SendFunction; }));

	// Closed at the client's end, so the server needs some frames to notice.
	ClientConnectionOf(Worlds, 0)->Close();
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Worlds.ServerDriver->ClientConnections.Num() == 1; }));
	// One more frame, so that the server's world ticks once with the connection already gone
	// before anything is sent.
	Worlds.Frame();
	Server->SendMessageToAllClients(MakeTestServerMessage({1, 2, 3}));
	EXPECT_EQ(Server->NumLivePeers(), 1) << "the closed client's peer went with its connection";
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Clients[1]->Received.Num() == 1; }));
	EXPECT_EQ(Clients[1]->ReceivedData()[0], TArray<uint8>({1, 2, 3}));
	EXPECT_EQ(Clients[0]->Received.Num(), 0);
}

class VoxelNetworkEndToEndTest : public testing::TestWithParam<std::tuple<EDriver, float>>
{
};

TEST_P(VoxelNetworkEndToEndTest, MessagesSentBeforeTheClientRegistersArriveInOrder)
{
	const auto [Kind, LossRate] = GetParam();
	FNetworkWorlds Worlds(Kind);
	Worlds.AddClient(LossRate);
	const TArray<TArray<uint8>> Sent = {MakeTestBytes(10, 1), MakeTestBytes(5000, 2), MakeTestBytes(1 << 20, 3)};

	const TSharedRef<FVoxelTestServerHandler> Server = MakeShared<FVoxelTestServerHandler>();
	// Runs when the peer is registered, long before the client has a handler, so the messages have
	// to wait at the client.
	Server->OnPeerRegistered = [&](FVoxelTestServerPeer& Peer)
	{
		for (const TArray<uint8>& Bytes : Sent)
		{
			Peer.SendMessage(MakeTestServerMessage(Bytes));
		}
	};
	FVoxelNetworkManager::RegisterServerHandler(Server, Worlds.ServerWorld, 42);
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Server->NumLivePeers() == 1; }));
	// Half a second of simulated time for messages to reach a client that does not know their
	// identifier yet.
	for (int32 Frame = 0; Frame < 50; ++Frame)
	{
		Worlds.Frame();
	}

	const TSharedRef<FVoxelTestClientHandler> Client = MakeShared<FVoxelTestClientHandler>();
	FVoxelNetworkManager::RegisterClientHandler(Client, Worlds.ClientWorlds[0], 42);
	EXPECT_EQ(Client->NumRegistered, 1);
	// Waits for three or more, and the next line then demands exactly three, so a duplicate fails
	// the test instead of hanging it.
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Client->Received.Num() >= 3; }));
	EXPECT_EQ(Client->Received.Num(), 3);
	const TArray<TArray<uint8>> Got = Client->ReceivedData();
	ASSERT_EQ(Got.Num(), 3);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_TRUE(Got[Index] == Sent[Index]) << "message " << Index << " byte for byte";
	}

	// The way back: the client answers on the same slot once it is bound.
	FVoxelTestClientMessage Reply;
	Reply.Data = MakeTestBytes(3000, 4);
	Client->SendMessage(Reply);
	const TSharedPtr<FVoxelTestServerPeer> Peer = Server->MadePeers[0].Pin();
	ASSERT_TRUE(Peer);
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Peer->Received.Num() == 1; }));
	EXPECT_EQ(Peer->Received[0]->As<FVoxelTestClientMessage>()->Data, Reply.Data);
}

// Two drivers times two loss rates make four runs, named Pipe, PipeLossy, Udp and UdpLossy; test
// names have to be unique within the suite.
INSTANTIATE_TEST_SUITE_P(Drivers, VoxelNetworkEndToEndTest,
	testing::Combine(testing::Values(EDriver::Pipe, EDriver::Udp), testing::Values(0.0f, 0.2f)),
	[](const testing::TestParamInfo<std::tuple<EDriver, float>>& Info)
	{
		return std::string(std::get<0>(Info.param) == EDriver::Pipe ? "Pipe" : "Udp") + (std::get<1>(Info.param) > 0.0f ? "Lossy" : "");
	});

TEST(VoxelNetworkChannelTest, EveryMessageArrivesOnceInOrderPerSlotOverALossyPipe)
{
	FNetworkWorlds Worlds(EDriver::Pipe);
	Worlds.AddClient();
	// Both directions get the same disturbances, so what comes back suffers as much as what goes
	// out.
	for (FNetPipeDirection* Direction : {&Worlds.Pipes[0]->ToServer, &Worlds.Pipes[0]->ToClient})
	{
		*Direction = {0.3f, 0.3f, 0.3f, 0.02};
	}
	// Two features, so two slots: each an ordered stream of its own.
	TArray<TArray<uint8>> Sent[2];
	TSharedRef<FVoxelTestServerHandler> Servers[2] = {MakeShared<FVoxelTestServerHandler>(), MakeShared<FVoxelTestServerHandler>()};
	TSharedRef<FVoxelTestClientHandler> Clients[2] = {MakeShared<FVoxelTestClientHandler>(), MakeShared<FVoxelTestClientHandler>()};
	for (int32 Feature = 0; Feature < 2; ++Feature)
	{
		for (int32 Index = 0; Index < 40; ++Index)
		{
			// Sizes run from 1 to 6000 bytes without a regular step: index 7 of feature 0 gives 1
			// + 6839 % 6000 = 840. The seeds are 0 to 39 and 100 to 139, so the two features share
			// none.
			Sent[Feature].Add(MakeTestBytes(1 + (Index * 977 + Feature * 3001) % 6000, Feature * 100 + Index));
		}
		// The feature number is captured by value, because the function runs during later frames,
		// when the loop variable is gone.
		Servers[Feature]->OnPeerRegistered = [&Sent, Feature](FVoxelTestServerPeer& Peer)
		{
			for (const TArray<uint8>& Bytes : Sent[Feature])
			{
				Peer.SendMessage(MakeTestServerMessage(Bytes));
			}
		};
		FVoxelNetworkManager::RegisterServerHandler(Servers[Feature], Worlds.ServerWorld, 10 + Feature);
		FVoxelNetworkManager::RegisterClientHandler(Clients[Feature], Worlds.ClientWorlds[0], 10 + Feature);
	}
	// Heavy loss needs many resends, so the limit is raised to 20000 frames, 200 seconds of
	// simulated time.
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Clients[0]->Received.Num() >= 40 && Clients[1]->Received.Num() >= 40; }, 20000));
	// Two more seconds, in which a late duplicate would still arrive and push the count past 40.
	for (int32 Frame = 0; Frame < 200; ++Frame)
	{
		Worlds.Frame();
	}
	for (int32 Feature = 0; Feature < 2; ++Feature)
	{
		const TArray<TArray<uint8>> Got = Clients[Feature]->ReceivedData();
		ASSERT_EQ(Got.Num(), 40) << "feature " << Feature << ": each message once";
		for (int32 Index = 0; Index < 40; ++Index)
		{
			EXPECT_TRUE(Got[Index] == Sent[Feature][Index]) << "feature " << Feature << ", message " << Index;
		}
	}
	const TSharedPtr<FVoxelNetworkManager> Manager = FVoxelNetworkManager::Get(Worlds.ServerWorld);
	// Without a timeout the run would have proved nothing about resending.
	EXPECT_GT(Manager->GetConnections()[0]->GetTransportPeer()->Timeouts, 0) << "the pipe did lose datagrams";
}
