#include "Engine/GameInstance.h"
#include "Engine/UdpNetDriver.h"
#include "Engine/World.h"
#include "Misc/SecureHash.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Network/VoxelNetworkConnection.h"
#include "Network/VoxelNetworkManager.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "Network/VoxelNetworkPeer.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "UObject/UObjectGlobals.h"
#include "VoxelBenchmarkMain.h"
#include "VoxelNetworkBenchmarkTypes.h"

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

// Echo of one message at a time between a client and a server world over loopback UDP, against
// a plain UDP echo of the same bytes cut into the same 1000-byte datagrams, both on this thread.
// Reported: messages per second and the bytes both ends put on the wire per message (headers,
// acknowledgements and keep-alives included; the plain echo's are its payload both ways).
//
// Message bytes: SerializeMessage then DeserializeMessage of a message of N bytes, against what
// they must at least do: a SHA-1 of the bytes and a copy of them, each way.

namespace
{
	TArray<uint8> MakeBytes(int32 Num)
	{
		TArray<uint8> Bytes;
		Bytes.SetNumUninitialized(Num);
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Bytes[Index] = uint8(Index * 131 + 7);
		}
		return Bytes;
	}

	class FEchoServerPeer : public FVoxelNetworkPeer
	{
	public:
		void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override
		{
			FVoxelBenchmarkEchoReply Reply;
			Reply.Data = MoveTemp(Message->As<FVoxelBenchmarkEchoRequest>()->Data);
			SendMessage(Reply);
		}
	};

	class FEchoServer : public FVoxelNetworkServerHandler
	{
	public:
		TSharedRef<FVoxelNetworkPeer> MakePeer() override
		{
			return MakeShared<FEchoServerPeer>();
		}
	};

	// Sends the next request as soon as a reply is in, as the plain echo does.
	class FEchoClient : public FVoxelNetworkClientHandler
	{
	public:
		int64 NumReplies = 0;
		const FVoxelBenchmarkEchoRequest* NextRequest = nullptr;

		void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override
		{
			++NumReplies;
			if (NextRequest)
			{
				SendMessage(*NextRequest);
			}
		}
	};

	UWorld* MakeWorld()
	{
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		UGameInstance* GameInstance = NewObject<UGameInstance>();
		GameInstance->SetCurrentWorld(World);
		World->BeginPlay();
		return World;
	}

	void BM_VoxelChannelEcho(benchmark::State& State)
	{
		const int32 Size = int32(State.range(0));
		UWorld* ServerWorld = MakeWorld();
		UWorld* ClientWorld = MakeWorld();
		UUdpNetDriver* ServerDriver = NewObject<UUdpNetDriver>();
		UUdpNetDriver* ClientDriver = NewObject<UUdpNetDriver>();
		if (!ServerDriver->InitListen(ServerWorld) || !ClientDriver->InitConnect(ClientWorld, ServerDriver->GetLocalPort()))
		{
			State.SkipWithError("cannot open loopback UDP sockets");
			return;
		}
		const TSharedRef<FEchoServer> Server = MakeShared<FEchoServer>();
		const TSharedRef<FEchoClient> Client = MakeShared<FEchoClient>();
		FVoxelNetworkManager::RegisterServerHandler(Server, ServerWorld, 1);
		FVoxelNetworkManager::RegisterClientHandler(Client, ClientWorld, 1);
		// A frame: the server's world answers what arrived, the client's reads the answer and
		// sends the next request.
		auto Frame = [&]
		{
			ServerWorld->Tick(LEVELTICK_All, 0.0f);
			ClientWorld->Tick(LEVELTICK_All, 0.0f);
		};
		auto Echo = [&]
		{
			const int64 Before = Client->NumReplies;
			while (Client->NumReplies == Before)
			{
				Frame();
			}
		};
		// Connected and bound, then the first request on its way.
		for (int32 Index = 0; Index < 100000 && !Client->SendFunction; ++Index)
		{
			Frame();
		}
		FVoxelBenchmarkEchoRequest Request;
		Request.Data = MakeBytes(Size);
		Client->NextRequest = &Request;
		Client->SendMessage(Request);
		for (int32 Index = 0; Index < 10; ++Index)
		{
			Echo();
		}

		auto WireBytes = [&]
		{
			const UNetConnection* A = ClientDriver->ServerConnection;
			const UNetConnection* B = ServerDriver->ClientConnections[0];
			return A->NumBytesSent + B->NumBytesSent + 28 * (A->NumPacketsSent + B->NumPacketsSent);
		};
		auto Resends = [&]
		{
			int64 Total = 0;
			for (UWorld* World : {ServerWorld, ClientWorld})
			{
				for (const TSharedPtr<FVoxelNetworkConnection>& Connection : FVoxelNetworkManager::Get(World)->GetConnections())
				{
					Total += Connection->GetTransportPeer()->Timeouts;
				}
			}
			return Total;
		};
		const int64 ResendsBefore = Resends();
		const int64 WireBefore = WireBytes();
		const int64 RepliesBefore = Client->NumReplies;
		for (auto _ : State)
		{
			Echo();
		}
		const int64 Messages = Client->NumReplies - RepliesBefore;
		Client->NextRequest = nullptr;
		State.SetItemsProcessed(Messages);
		State.counters["WireBytesPerMessage"] = double(WireBytes() - WireBefore) / double(FMath::Max<int64>(Messages, 1));
		State.counters["ResendsPerMessage"] = double(Resends() - ResendsBefore) / double(FMath::Max<int64>(Messages, 1));

		ClientWorld->DestroyWorld(false);
		ServerWorld->DestroyWorld(false);
		CollectGarbage();
		FVoxelTickerManagerLifetime::TickAll();
	}

	// Two loopback sockets: one sends the message cut into datagrams of at most 1000 bytes, the
	// other sends each straight back, and the first reads until every byte returned.
	void BM_PlainUdpEcho(benchmark::State& State)
	{
		const int32 Size = int32(State.range(0));
		auto Open = []
		{
			const int Socket = socket(AF_INET, SOCK_DGRAM, 0);
			const int BufferSize = 4 << 20;
			setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &BufferSize, sizeof(BufferSize));
			setsockopt(Socket, SOL_SOCKET, SO_SNDBUF, &BufferSize, sizeof(BufferSize));
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
			bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address));
			socklen_t Length = sizeof(Address);
			getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
			return std::make_pair(Socket, Address);
		};
		const auto [ClientSocket, ClientAddress] = Open();
		const auto [ServerSocket, ServerAddress] = Open();
		const TArray<uint8> Message = MakeBytes(Size);
		uint8 Buffer[1500];
		int64 Messages = 0;
		for (auto _ : State)
		{
			for (int32 Offset = 0; Offset < Size; Offset += 1000)
			{
				sendto(ClientSocket, Message.GetData() + Offset, size_t(FMath::Min(1000, Size - Offset)), 0, reinterpret_cast<const sockaddr*>(&ServerAddress), sizeof(ServerAddress));
				sockaddr_in From{};
				socklen_t FromLength = sizeof(From);
				const ssize_t Received = recvfrom(ServerSocket, Buffer, sizeof(Buffer), 0, reinterpret_cast<sockaddr*>(&From), &FromLength);
				sendto(ServerSocket, Buffer, size_t(Received), 0, reinterpret_cast<const sockaddr*>(&From), FromLength);
			}
			int32 Returned = 0;
			while (Returned < Size)
			{
				Returned += int32(recv(ClientSocket, Buffer, sizeof(Buffer), 0));
			}
			benchmark::DoNotOptimize(Buffer);
			++Messages;
		}
		State.SetItemsProcessed(Messages);
		State.counters["WireBytesPerMessage"] = 2.0 * (Size + 28.0 * ((Size + 999) / 1000));
		close(ClientSocket);
		close(ServerSocket);
	}

	void BM_VoxelMessageBytes(benchmark::State& State)
	{
		const int32 Size = int32(State.range(0));
		FVoxelBenchmarkEchoReply Message;
		Message.Data = MakeBytes(Size);
		FVoxelNetworkPeer Sender;
		TMap<int32, UScriptStruct*> Structs;
		// Names sent: the steady state is the header without one.
		const TArray<uint8> First = Sender.SerializeMessage(Message);
		FVoxelNetworkPeer::DeserializeMessage(First.GetData(), First.Num(), Structs, FVoxelNetworkServerToClientMessage::StaticStruct());
		for (auto _ : State)
		{
			const TArray<uint8> Bytes = Sender.SerializeMessage(Message);
			const TSharedPtr<FVoxelNetworkMessage> Received = FVoxelNetworkPeer::DeserializeMessage(Bytes.GetData(), Bytes.Num(), Structs, FVoxelNetworkServerToClientMessage::StaticStruct());
			benchmark::DoNotOptimize(Received.Get());
		}
		State.SetBytesProcessed(State.iterations() * int64(Size));
	}

	void BM_Sha1AndCopy(benchmark::State& State)
	{
		const int32 Size = int32(State.range(0));
		const TArray<uint8> Bytes = MakeBytes(Size);
		TArray<uint8> Sent;
		TArray<uint8> Received;
		for (auto _ : State)
		{
			// Each way: the digest of the payload and the payload copied once.
			FSHAHash Digest = FSHA1::HashBuffer(Bytes.GetData(), Bytes.Num());
			Sent = Bytes;
			benchmark::DoNotOptimize(Digest);
			Digest = FSHA1::HashBuffer(Sent.GetData(), Sent.Num());
			Received = Sent;
			benchmark::DoNotOptimize(Digest);
			benchmark::DoNotOptimize(Received.GetData());
		}
		State.SetBytesProcessed(State.iterations() * int64(Size));
	}
}

BENCHMARK(BM_VoxelChannelEcho)->Arg(100)->Arg(978)->Arg(64 << 10)->UseRealTime();
BENCHMARK(BM_PlainUdpEcho)->Arg(100)->Arg(978)->Arg(64 << 10)->UseRealTime();
BENCHMARK(BM_VoxelMessageBytes)->Arg(1 << 10)->Arg(1 << 20);
BENCHMARK(BM_Sha1AndCopy)->Arg(1 << 10)->Arg(1 << 20);

int main(int Argc, char** Argv)
{
	FModuleManager::Get().LoadModule(FName(TEXT("Dized")));
	return RunVoxelBenchmarks(Argc, Argv);
}
