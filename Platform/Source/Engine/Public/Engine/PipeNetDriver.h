#pragma once

#include "CoreMinimal.h"
#include "Engine/NetDriver.h"
#include "Math/RandomStream.h"
#include "Templates/Function.h"
#include "UObject/WeakObjectPtr.h"
#include "PipeNetDriver.generated.h"

class UPipeNetConnection;

// What one direction of a pipe does to the packets it carries. Rates are fractions (0 to 1).
struct FNetPipeDirection
{
	float LossRate = 0.0f;
	float DuplicateRate = 0.0f;
	// A reordered packet overtakes the packet sent before it, when that one is still on its way.
	float ReorderRate = 0.0f;
	double DelaySeconds = 0.0;
};

// The link between a client driver and its connection on a server driver, in one process:
//
//     UPipeNetDriver* Server = NewObject<UPipeNetDriver>();
//     Server->InitListen(ServerWorld);
//     UPipeNetDriver* Client = NewObject<UPipeNetDriver>();
//     TSharedRef<FNetPipe> Pipe = Client->InitConnect(ClientWorld, Server);
//     Pipe->ToServer.LossRate = 0.3f;
//
// Packets are copied into the pipe and out of it, so nothing is shared between the worlds. A
// packet leaves the pipe at the receiving driver's first TickDispatch at or after its send time
// (sender's clock) plus the delay; with set clocks (UNetDriver::SetManualTime) a run depends only
// on the seed. Game thread.
class FNetPipe
{
public:
	explicit FNetPipe(int32 Seed = 1)
		: Random(Seed)
	{
	}

	FNetPipeDirection ToServer;
	FNetPipeDirection ToClient;
	FRandomStream Random;
	// Sees every packet put into the pipe, before the pipe loses or delays it.
	TFunction<void(bool bToServer, const TArray<uint8>& Packet)> OnPacket;

	// Cuts the link without a word to either end: each connection then times out.
	void Cut()
	{
		bCut = true;
		QueueToServer.Empty();
		QueueToClient.Empty();
	}

private:
	friend class UPipeNetConnection;
	friend class UPipeNetDriver;

	struct FPacket
	{
		TArray<uint8> Bytes;
		double DeliverTime = 0.0;
	};

	void Send(bool bToServer, const TArray<uint8>& Bytes, double Now);
	void Receive(bool bAtServer, double Now, TArray<TArray<uint8>>& OutPackets);

	TArray<FPacket> QueueToServer;
	TArray<FPacket> QueueToClient;
	bool bCut = false;
};

UCLASS()
class UPipeNetConnection : public UNetConnection
{
	GENERATED_BODY()

public:
	TSharedPtr<FNetPipe> Pipe;
	// The connection a server driver holds for a client (else the client's server connection).
	bool bAtServer = false;

protected:
	void LowLevelSend(const TArray<uint8>& Packet) override;
};

// A net driver whose connections are pipes to drivers of other worlds in this process.
UCLASS()
class UPipeNetDriver : public UNetDriver
{
	GENERATED_BODY()

public:
	// Makes World a server (listen or dedicated) that clients connect to with InitConnect.
	void InitListen(UWorld* World, ENetMode NetMode = NM_ListenServer);
	// Makes World a client of Server: its server connection and the server's client connection
	// for it are open at once, with their initial channels.
	TSharedRef<FNetPipe> InitConnect(UWorld* World, UPipeNetDriver* Server, int32 Seed = 1);

protected:
	void ReceivePackets() override;
};
