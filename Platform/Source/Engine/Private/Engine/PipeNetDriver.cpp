/*
 * Joins a client and a server driver in the same process through a shared in-memory pipe that can
 * delay, lose, duplicate and reorder packets. InitConnect creates both connection ends on one
 * pipe; LowLevelSend queues into the direction facing the other end, and ReceivePackets hands over
 * what is due by the driver's clock.
 */
#include "Engine/PipeNetDriver.h"

#include "UObject/UObjectGlobals.h"

void FNetPipe::Send(bool bToServer, const TArray<uint8>& Bytes, double Now)
{
	if (bCut)
	{
		return;
	}
	// The observer sees each packet before loss or duplication is decided, so it also sees those
	// that never arrive.
	if (OnPacket)
	{
		OnPacket(bToServer, Bytes);
	}
	const FNetPipeDirection& Direction = bToServer ? ToServer : ToClient;
	TArray<FPacket>& Queue = bToServer ? QueueToServer : QueueToClient;
	if (Random.FRand() < Direction.LossRate)
	{
		return;
	}
	const int32 Copies = Random.FRand() < Direction.DuplicateRate ? 2 : 1;
	for (int32 Copy = 0; Copy < Copies; ++Copy)
	{
		FPacket Packet{Bytes, Now + Direction.DelaySeconds};
		// With packets due at 1.0 and 1.2, a new one due at 1.3 goes in between them and is due at
		// 1.2. The second copy of a duplicate may overtake the first in the same way.
		if (Queue.Num() > 0 && Random.FRand() < Direction.ReorderRate)
		{
			// Overtakes the last packet queued, and leaves when that one would have.
			Packet.DeliverTime = FMath::Min(Packet.DeliverTime, Queue.Last().DeliverTime);
			Queue.Insert(MoveTemp(Packet), Queue.Num() - 1);
		}
		else
		{
			Queue.Add(MoveTemp(Packet));
		}
	}
}

void FNetPipe::Receive(bool bAtServer, double Now, TArray<TArray<uint8>>& OutPackets)
{
	TArray<FPacket>& Queue = bAtServer ? QueueToServer : QueueToClient;
	int32 NumDue = 0;
	// Delivery stops at the first packet not yet due, even if one behind it is.
	while (NumDue < Queue.Num() && Queue[NumDue].DeliverTime <= Now)
	{
		OutPackets.Add(MoveTemp(Queue[NumDue].Bytes));
		++NumDue;
	}
	Queue.RemoveAt(0, NumDue);
}

void UPipeNetConnection::LowLevelSend(const TArray<uint8>& Packet)
{
	if (Pipe && Driver)
	{
		Pipe->Send(!bAtServer, Packet, Driver->GetElapsedTime());
	}
}

void UPipeNetDriver::InitListen(UWorld* World, ENetMode NetMode)
{
	// A listening driver must act as a server, so client and standalone modes become listen
	// server.
	InitBase(World, NetMode == NM_Client || NetMode == NM_Standalone ? NM_ListenServer : NetMode);
}

TSharedRef<FNetPipe> UPipeNetDriver::InitConnect(UWorld* World, UPipeNetDriver* Server, int32 Seed)
{
	InitBase(World, NM_Client);
	TSharedRef<FNetPipe> Pipe = MakeShared<FNetPipe>(Seed);
	const int32 ClientNumber = Server->ClientConnections.Num();

	UPipeNetConnection* AtServer = NewObject<UPipeNetConnection>(Server);
	AtServer->Pipe = Pipe;
	AtServer->bAtServer = true;
	Server->AddClientConnection(AtServer, FString::Printf(TEXT("pipe to client %d"), ClientNumber));

	UPipeNetConnection* AtClient = NewObject<UPipeNetConnection>(this);
	AtClient->Pipe = Pipe;
	AtClient->bHeardFromRemote = true;
	SetServerConnection(AtClient, TEXT("pipe to server"));
	return Pipe;
}

void UPipeNetDriver::ReceivePackets()
{
	const double Now = GetElapsedTime();
	TArray<TArray<uint8>> Packets;
	auto ReceiveFor = [&](UNetConnection* Connection)
	{
		UPipeNetConnection* Pipe = Cast<UPipeNetConnection>(Connection);
		if (!Pipe || !Pipe->Pipe)
		{
			return;
		}
		// The buffer is shared by all connections, so it is emptied before each one.
		Packets.Reset();
		Pipe->Pipe->Receive(Pipe->bAtServer, Now, Packets);
		for (const TArray<uint8>& Packet : Packets)
		{
			Pipe->ReceivedRawPacket(Packet.GetData(), Packet.Num());
		}
	};
	ReceiveFor(ServerConnection);
	// By index: delivering may close connections, which stay in the list until the tick ends.
	for (int32 Index = 0; Index < ClientConnections.Num(); ++Index)
	{
		ReceiveFor(ClientConnections[Index]);
	}
}
