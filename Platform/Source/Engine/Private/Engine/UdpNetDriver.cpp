/*
 * Carries connections over one non-blocking UDP socket on the loopback address, telling peers
 * apart by port alone. A server shares the socket among all its clients: ReceivePackets reads
 * datagrams in batches, and ReceivePacket finds the connection for the sender's port or opens one
 * for a hello. A client accepts only packets from its server's port. The socket must open before
 * InitBase runs, and Shutdown closes it after the connections.
 */
#include "Engine/UdpNetDriver.h"

#include "UObject/UObjectGlobals.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

namespace
{
	sockaddr_in LoopbackAddress(uint16 Port)
	{
		sockaddr_in Address;
		std::memset(&Address, 0, sizeof(Address));
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		Address.sin_port = htons(Port);
		return Address;
	}

	FString DescribePort(uint16 Port)
	{
		return FString::Printf(TEXT("127.0.0.1:%d"), int32(Port));
	}
}

void UUdpNetConnection::LowLevelSend(const TArray<uint8>& Packet)
{
	if (UUdpNetDriver* Udp = Cast<UUdpNetDriver>(Driver))
	{
		Udp->SendTo(RemotePort, Packet);
	}
}

UUdpNetDriver::~UUdpNetDriver()
{
	CloseSocket();
}

bool UUdpNetDriver::OpenSocket(uint16 Port)
{
	CloseSocket();
	Socket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
	if (Socket < 0)
	{
		UE_LOG(LogNet, Warning, TEXT("UDP: cannot open a socket (errno %d)"), errno);
		return false;
	}
	// Room for bursts between two ticks.
	const int BufferSize = 4 << 20;
	setsockopt(Socket, SOL_SOCKET, SO_RCVBUF, &BufferSize, sizeof(BufferSize));
	setsockopt(Socket, SOL_SOCKET, SO_SNDBUF, &BufferSize, sizeof(BufferSize));
	sockaddr_in Address = LoopbackAddress(Port);
	if (bind(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) != 0)
	{
		UE_LOG(LogNet, Warning, TEXT("UDP: cannot bind %s (errno %d)"), *DescribePort(Port), errno);
		CloseSocket();
		return false;
	}
	// Port 0 lets the system choose a free port, so the real one is read back.
	socklen_t Length = sizeof(Address);
	getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Length);
	LocalPort = ntohs(Address.sin_port);
	return true;
}

void UUdpNetDriver::CloseSocket()
{
	if (Socket >= 0)
	{
		close(Socket);
	}
	// Resetting both fields makes repeated calls harmless, as when the destructor follows
	// Shutdown.
	Socket = -1;
	LocalPort = 0;
}

bool UUdpNetDriver::InitListen(UWorld* World, ENetMode NetMode, uint16 Port)
{
	// The socket comes first, so a failure leaves the world untouched.
	if (!OpenSocket(Port))
	{
		return false;
	}
	InitBase(World, NetMode == NM_Client || NetMode == NM_Standalone ? NM_ListenServer : NetMode);
	return true;
}

bool UUdpNetDriver::InitConnect(UWorld* World, uint16 ServerPort)
{
	if (ServerPort == 0 || !OpenSocket(0))
	{
		return false;
	}
	InitBase(World, NM_Client);
	UUdpNetConnection* Connection = NewObject<UUdpNetConnection>(this);
	Connection->RemotePort = ServerPort;
	SetServerConnection(Connection, DescribePort(ServerPort));
	return true;
}

void UUdpNetDriver::Shutdown()
{
	// Connections close while the socket is still open, so anything they send on closing can go
	// out.
	Super::Shutdown();
	CloseSocket();
}

void UUdpNetDriver::SendTo(uint16 Port, const TArray<uint8>& Packet)
{
	// At a loss rate of zero no random number is drawn.
	if (Socket < 0 || (SendLossRate > 0.0f && Random.FRand() < SendLossRate))
	{
		return;
	}
	const sockaddr_in Address = LoopbackAddress(Port);
	// A full send buffer loses the packet, as the network would.
	sendto(Socket, Packet.GetData(), size_t(Packet.Num()), 0, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address));
}

void UUdpNetDriver::ReceivePackets()
{
	if (Socket < 0)
	{
		return;
	}
	// Packets are read in batches, one call each: a tick that finds nothing costs one call.
	constexpr int32 BatchSize = 64;
	// One byte more than a packet may have, to see oversized ones.
	constexpr int32 BufferBytes = UNetConnection::MaxPacketBytes + 1;
	TArray<uint8>& Buffers = ReceiveBuffers;
	Buffers.SetNumUninitialized(BatchSize * BufferBytes);
	mmsghdr Messages[BatchSize];
	iovec Vectors[BatchSize];
	sockaddr_in Addresses[BatchSize];
	// Bounded, so a flood cannot hold the game thread.
	for (int32 Batch = 0; Batch < 1000; ++Batch)
	{
		// Each call writes lengths, flags and address sizes into these headers, so every round
		// starts from fresh ones.
		std::memset(Messages, 0, sizeof(Messages));
		for (int32 Index = 0; Index < BatchSize; ++Index)
		{
			Vectors[Index].iov_base = Buffers.GetData() + Index * BufferBytes;
			Vectors[Index].iov_len = BufferBytes;
			Messages[Index].msg_hdr.msg_iov = &Vectors[Index];
			Messages[Index].msg_hdr.msg_iovlen = 1;
			Messages[Index].msg_hdr.msg_name = &Addresses[Index];
			Messages[Index].msg_hdr.msg_namelen = sizeof(sockaddr_in);
		}
		const int NumReceived = recvmmsg(Socket, Messages, BatchSize, MSG_DONTWAIT, nullptr);
		if (NumReceived <= 0)
		{
			break;
		}
		for (int32 Index = 0; Index < NumReceived; ++Index)
		{
			const sockaddr_in& From = Addresses[Index];
			// Only IPv4 loopback senders pass, since the port alone identifies the peer from here
			// on.
			if (Messages[Index].msg_hdr.msg_namelen != sizeof(From) || From.sin_family != AF_INET || From.sin_addr.s_addr != htonl(INADDR_LOOPBACK))
			{
				continue;
			}
			const uint8* Packet = Buffers.GetData() + Index * BufferBytes;
			const bool bTruncated = (Messages[Index].msg_hdr.msg_flags & MSG_TRUNC) != 0;
			// A truncated datagram is reported as MaxPacketBytes + 1, so the connection can tell
			// that it is over the limit.
			const int32 Num = bTruncated ? BufferBytes : int32(Messages[Index].msg_len);
			ReceivePacket(ntohs(From.sin_port), Packet, Num);
		}
		// A batch that is not full means the queue was empty, which saves another call. With full
		// batches the loop ends after 1000 of 64, or 64,000 packets.
		if (NumReceived < BatchSize)
		{
			break;
		}
	}
}

// Packets from a port with no connection are dropped, unless a server can accept them as a hello.
// Closed connections still in the list are passed over, so a peer on the same port can start
// afresh.
void UUdpNetDriver::ReceivePacket(uint16 FromPort, const uint8* Packet, int32 Num)
{
	UNetConnection* Target = nullptr;
	if (!IsServer())
	{
		UUdpNetConnection* Server = Cast<UUdpNetConnection>(ServerConnection);
		Target = Server && Server->RemotePort == FromPort ? Server : nullptr;
	}
	else
	{
		// Connections still waiting for their handshake hold no client slot: bare hellos from
		// many ports cannot lock real clients out. They are as many as the slots at most, the
		// oldest giving way to a new hello, and time out after HandshakeTimeout.
		int32 NumClients = 0;
		int32 NumAwaiting = 0;
		UNetConnection* OldestAwaiting = nullptr;
		for (UNetConnection* Connection : ClientConnections)
		{
			UUdpNetConnection* Client = Cast<UUdpNetConnection>(Connection);
			if (!Client || Client->GetConnectionState() != USOCK_Open)
			{
				continue;
			}
			if (Client->RemotePort == FromPort)
			{
				Target = Client;
			}
			if (!Client->bAwaitingHandshake)
			{
				++NumClients;
			}
			else
			{
				++NumAwaiting;
				if (!OldestAwaiting || Client->OpenTime < OldestAwaiting->OpenTime)
				{
					OldestAwaiting = Client;
				}
			}
		}
		// A hello is exactly one byte; anything longer counts as data, even if it starts with the
		// same value.
		const bool bHello = Num == 1 && Packet[0] == uint8(UNetConnection::EPacketKind::Hello);
		// With MaxClients at 4, three established clients and four waiting, a new hello closes the
		// oldest waiting connection and takes its place. With four established, a hello from a new
		// port is ignored.
		if (!Target && bHello && NumClients < MaxClients)
		{
			if (NumAwaiting >= MaxClients && OldestAwaiting)
			{
				OldestAwaiting->Close();
			}
			UUdpNetConnection* Client = NewObject<UUdpNetConnection>(this);
			Client->RemotePort = FromPort;
			AddClientConnection(Client, DescribePort(FromPort));
			// From now on TickDispatch holds the connection to HandshakeTimeout for as long as
			// this flag is set.
			Client->bAwaitingHandshake = true;
			Target = Client;
		}
		else if (Target && Target->bAwaitingHandshake && !bHello && NumClients >= MaxClients)
		{
			// Its handshake would complete with every slot taken.
			Target->Close();
			Target = nullptr;
		}
	}
	// The packet that opened a connection is delivered to it too, so the new connection sees the
	// hello itself.
	if (Target)
	{
		Target->ReceivedRawPacket(Packet, Num);
	}
}
