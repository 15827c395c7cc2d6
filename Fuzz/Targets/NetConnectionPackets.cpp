// The packets a net connection receives from its remote end: acknowledgements and bunches,
// reliable ones held until they are next in order. The input arrives twice, as a duplicate would.

#include "KavriFuzz.h"

#include "Engine/PipeNetDriver.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	UPipeNetDriver* GServer = nullptr;
	UPipeNetDriver* GClient = nullptr;
	TArray<TArray<uint8>> GSent;

	// A server driver with one client, on a set clock, no world.
	void Connect()
	{
		GServer = NewObject<UPipeNetDriver>();
		GServer->AddToRoot();
		GServer->SetManualTime(1.0);
		GServer->InitListen(nullptr);
		GClient = NewObject<UPipeNetDriver>();
		GClient->AddToRoot();
		GClient->SetManualTime(1.0);
		const TSharedRef<FNetPipe> Pipe = GClient->InitConnect(nullptr, GServer);
		Pipe->OnPacket = [](bool bToServer, const TArray<uint8>& Packet)
		{
			GSent.Add(Packet);
		};
	}
}

KAVRI_FUZZ_INIT()
{
	ProcessNewlyLoadedUObjects();
	Connect();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	UNetConnection* Connection = GServer->ClientConnections.Num() > 0 ? GServer->ClientConnections[0].Get() : nullptr;
	if (!Connection)
	{
		// A close packet ended the last one. The old drivers are collected, or every close
		// would keep a pair of drivers with their connections alive for the rest of the run.
		for (UPipeNetDriver* Driver : {GClient, GServer})
		{
			Driver->Shutdown();
			Driver->RemoveFromRoot();
			Driver->MarkAsGarbage();
		}
		GServer = nullptr;
		GClient = nullptr;
		CollectGarbage();
		Connect();
		Connection = GServer->ClientConnections[0];
	}
	Connection->ReceivedRawPacket(Data, int32(FMath::Min<size_t>(Size, MAX_int32)));
	if (Connection->GetConnectionState() == USOCK_Open)
	{
		Connection->ReceivedRawPacket(Data, int32(FMath::Min<size_t>(Size, MAX_int32)));
	}
	Connection->FlushNet();
	GServer->TickDispatch(0.0f);
	GSent.Reset();
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What a client's connection sends: reliable and unreliable bunches with acknowledgements.
	UNetConnection* Client = GClient->ServerConnection;
	Client->QueueBunch(0, TArray<uint8>{1, 2, 3}, true, false);
	Client->QueueBunch(1, TArray<uint8>{4, 5}, false, false);
	Client->QueueBunch(0, TArray<uint8>{6}, true, true);
	Client->FlushNet();
	GServer->ClientConnections[0]->QueueBunch(2, TArray<uint8>{7, 8, 9}, true, false);
	GServer->ClientConnections[0]->FlushNet();
	GClient->TickDispatch(0.0f);
	Client->FlushNet();
	Seeds.Append(GSent);
	GSent.Reset();
	// A megabyte and more: what the client sends for a megabyte of bunches, back to back. No
	// packet is that long, so the connection must refuse it at once.
	for (int32 Index = 0; Index < 1100; Index++)
	{
		TArray<uint8> Payload;
		Payload.Init(uint8(Index), 1000);
		Client->QueueBunch(Index % 3, Payload, Index % 2 == 0, false);
		Client->FlushNet();
	}
	TArray<uint8> Large;
	for (const TArray<uint8>& Packet : GSent)
	{
		Large.Append(Packet);
	}
	Seeds.Add(MoveTemp(Large));
	Seeds.Add({uint8(UNetConnection::EPacketKind::Hello)});
	Seeds.Add({uint8(UNetConnection::EPacketKind::Close)});
	GSent.Reset();
}
