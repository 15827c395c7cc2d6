#pragma once

#include "CoreMinimal.h"
#include "Engine/NetDriver.h"
#include "Math/RandomStream.h"
#include "UdpNetDriver.generated.h"

// A UDP connection to a driver on this machine.
UCLASS()
class UUdpNetConnection : public UNetConnection
{
	GENERATED_BODY()

public:
	// Port of the remote end on 127.0.0.1, in host order.
	uint16 RemotePort = 0;

protected:
	void LowLevelSend(const TArray<uint8>& Packet) override;
};

// A net driver over UDP on the loopback address 127.0.0.1, and nowhere else:
//
//     UUdpNetDriver* Server = NewObject<UUdpNetDriver>();
//     Server->InitListen(ServerWorld);               // an ephemeral port
//     UUdpNetDriver* Client = NewObject<UUdpNetDriver>();
//     Client->InitConnect(ClientWorld, Server->GetLocalPort());
//
// A server makes a connection for each new address whose first packet is a hello, up to
// MaxClients; a client says hello with every flush until the server answers. A connection takes
// one of the MaxClients slots once its client sent a data packet; until then (at most
// HandshakeTimeout seconds, and at most MaxClients such connections, the oldest giving way) it
// holds none, so bare hellos cannot lock clients out. The socket never
// blocks: TickDispatch reads what has arrived. Game thread.
UCLASS()
class UUdpNetDriver : public UNetDriver
{
	GENERATED_BODY()

public:
	static constexpr int32 MaxClients = 16;

	~UUdpNetDriver() override;

	// False, with a warning, when the socket cannot be opened or bound.
	bool InitListen(UWorld* World, ENetMode NetMode = NM_ListenServer, uint16 Port = 0);
	bool InitConnect(UWorld* World, uint16 ServerPort);
	void Shutdown() override;

	// The port the socket is bound to, in host order; 0 when none is.
	uint16 GetLocalPort() const
	{
		return LocalPort;
	}

	// Sends one packet to a port of 127.0.0.1.
	void SendTo(uint16 Port, const TArray<uint8>& Packet);

	// For tests: the fraction of packets this driver drops instead of sending, drawn from Random.
	float SendLossRate = 0.0f;
	FRandomStream Random{1};

protected:
	void ReceivePackets() override;

private:
	void ReceivePacket(uint16 FromPort, const uint8* Packet, int32 Num);
	bool OpenSocket(uint16 Port);
	void CloseSocket();

	int Socket = -1;
	uint16 LocalPort = 0;
	TArray<uint8> ReceiveBuffers;
};
