/*
 * Runs client and server net drivers against each other in one process to check delivery, the
 * rejection of broken packets, closing and time-outs. The pipe tests advance a set clock frame by
 * frame, so their time-outs need no waiting; the UDP tests use real loopback sockets and poll with
 * short sleeps until something arrives. Test channels are defined on the driver classes' default
 * objects, before the drivers are created. That state is shared by the whole process: the pipe
 * definition is added once and stays, while each UDP test takes its own away at the end.
 */
#include "Engine/NetConnection.h"
#include "Engine/NetDriver.h"
#include "Engine/PipeNetDriver.h"
#include "Engine/UdpNetDriver.h"
#include "HAL/PlatformProcess.h"
#include "Net/DataBunch.h"
#include "NetTestTypes.h"
#include "Templates/Casts.h"
#include "TestWarningLog.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
	// A server and a client pipe driver without worlds, on one set clock, each connection with
	// a test channel under index 0.
	struct FPipePair
	{
		UTestPipeNetDriver* Server = nullptr;
		UTestPipeNetDriver* Client = nullptr;
		TSharedPtr<FNetPipe> Pipe;
		// The one clock of both ends; Frame advances it and hands the same value to each driver.
		double Time = 10.0;

		FPipePair()
		{
			TArray<FChannelDefinition>& Definitions = GetMutableDefault<UTestPipeNetDriver>()->ChannelDefinitions;
			// The definitions outlive this pair, so a later pair finds the channel there and must
			// not add it a second time.
			if (Definitions.IsEmpty())
			{
				FChannelDefinition& Definition = Definitions.AddDefaulted_GetRef();
				Definition.ChannelName = FName(TEXT("Test"));
				Definition.ClassName = FName(*UTestNetChannel::StaticClass()->GetPathName());
				Definition.bInitialServer = true;
				Definition.bInitialClient = true;
			}
			Server = NewObject<UTestPipeNetDriver>();
			// The pair holds plain pointers, which the garbage collector does not see; the root
			// set keeps the drivers alive until the destructor.
			Server->AddToRoot();
			// The clock is set before listening and connecting, so that no connection starts on a
			// different time.
			Server->SetManualTime(Time);
			Server->InitListen(nullptr);
			Client = NewObject<UTestPipeNetDriver>();
			Client->AddToRoot();
			Client->SetManualTime(Time);
			Pipe = Client->InitConnect(nullptr, Server, 3);
		}
		~FPipePair()
		{
			// Both ends shut down first, then leave the root set, and only then does the
			// collection run; while rooted, the drivers would survive it.
			Server->Shutdown();
			Client->Shutdown();
			Server->RemoveFromRoot();
			Client->RemoveFromRoot();
			CollectGarbage();
		}

		// Null once the server has no client left, which the closing tests use as their sign that
		// the connection is gone.
		UNetConnection* AtServer() const { return Server->ClientConnections.Num() ? Server->ClientConnections[0].Get() : nullptr; }
		UNetConnection* AtClient() const { return Client->ServerConnection; }
		static UTestNetChannel* TestChannel(UNetConnection* Connection) { return Cast<UTestNetChannel>(Connection->GetChannel(0)); }

		// One step of both ends: the clock moves first, then both handle what has arrived, then
		// both send what is queued. Extra seconds simulate a long silence in a single call.
		void Frame(double Seconds = 0.01)
		{
			Time += Seconds;
			Server->SetManualTime(Time);
			Client->SetManualTime(Time);
			Server->TickDispatch(float(Seconds));
			Client->TickDispatch(float(Seconds));
			Server->TickFlush(float(Seconds));
			Client->TickFlush(float(Seconds));
		}
	};

	void Send(UNetConnection* Connection, const TArray<uint8>& Bytes, bool bReliable, const int32 ChannelIndex = 0)
	{
		FOutBunch Bunch(Connection->GetChannel(ChannelIndex), false);
		// Serialize takes a mutable pointer because archives both read and write through it;
		// writing to a bunch only reads the bytes, so the cast changes nothing.
		Bunch.Serialize(const_cast<uint8*>(Bytes.GetData()), Bytes.Num());
		Bunch.bReliable = bReliable;
		EXPECT_TRUE(Connection->GetChannel(ChannelIndex)->SendBunch(&Bunch, false));
	}

	// Adds a test channel that both sides open to the UDP driver's definitions; returns its
	// definition index (the count to put back afterwards).
	int32 AddTestChannelDefinition()
	{
		TArray<FChannelDefinition>& Definitions = GetMutableDefault<UUdpNetDriver>()->ChannelDefinitions;
		// The count before adding is also the index of the new entry, so SetNum with this value
		// later removes exactly that entry.
		const int32 Added = Definitions.Num();
		FChannelDefinition& Definition = Definitions.AddDefaulted_GetRef();
		Definition.ChannelName = FName(TEXT("Test"));
		Definition.ChannelClass = UTestNetChannel::StaticClass();
		Definition.bInitialServer = true;
		Definition.bInitialClient = true;
		return Added;
	}
}

TEST(NetDriverTest, ReliableBunchesArriveOnceAndInOrderUnreliableOnesAtMostOnce)
{
	FPipePair Pair;
	Pair.Pipe->ToServer = {0.3f, 0.3f, 0.3f, 0.03};
	Pair.Pipe->ToClient = {0.3f, 0.3f, 0.3f, 0.03};
	for (int32 Index = 0; Index < 200; ++Index)
	{
		// Three bytes each: the low and the high byte of the number, then 1 for reliable or 0 for
		// unreliable. Number 199 sent reliably is {199, 0, 1}.
		Send(Pair.AtClient(), {uint8(Index), uint8(Index >> 8), 1}, true);
		Send(Pair.AtClient(), {uint8(Index), uint8(Index >> 8), 0}, false);
		Pair.Frame();
	}
	// Another 500 frames of 0.01 seconds, five seconds on the set clock, give lost reliable
	// bunches time to be sent again.
	for (int32 Frame = 0; Frame < 500; ++Frame)
	{
		Pair.Frame();
	}
	UTestNetChannel* Channel = FPipePair::TestChannel(Pair.AtServer());
	// The array keeps the order of arrival, which reliable bunches must preserve; the set is
	// enough for the others, which must merely not repeat.
	TArray<int32> Reliable;
	TSet<int32> Unreliable;
	for (int32 Index = 0; Index < Channel->Received.Num(); ++Index)
	{
		const TArray<uint8>& Bytes = Channel->Received[Index];
		ASSERT_EQ(Bytes.Num(), 3);
		const int32 Value = Bytes[0] | (Bytes[1] << 8);
		// What the channel was told about reliability must agree with the marker in the payload.
		EXPECT_EQ(Channel->ReceivedReliable[Index], Bytes[2] == 1);
		if (Bytes[2])
		{
			Reliable.Add(Value);
		}
		else
		{
			EXPECT_FALSE(Unreliable.Contains(Value)) << "an unreliable bunch twice";
			Unreliable.Add(Value);
		}
	}
	// Checked with ASSERT because the loop below reads 200 entries.
	ASSERT_EQ(Reliable.Num(), 200);
	for (int32 Index = 0; Index < 200; ++Index)
	{
		EXPECT_EQ(Reliable[Index], Index);
	}
	// Also guards the test itself: if nothing had been lost, the reliable half would have proved
	// little.
	EXPECT_LT(Unreliable.Num(), 200) << "the pipe lost some";
}

TEST(NetDriverTest, MalformedPacketsAreDroppedWholeWithOneWarningPerReason)
{
	FPipePair Pair;
	FTestWarningLog Log;
	UNetConnection* Connection = Pair.AtServer();
	UTestNetChannel* Channel = FPipePair::TestChannel(Connection);
	// A valid unreliable bunch for channel 0, and what it becomes when broken.
	// Packet sequences count up from 1 here, so that none is dropped as seen before.
	uint16 NextSequence = 1;
	// Inserts the next sequence after the leading kind byte, in the machine's byte order. On a
	// little-endian machine the first use turns {0, 0, 2, 0, 7, 8} into {0, 1, 0, 0, 2, 0, 7, 8}:
	// kind, sequence 1, bunch flags, length 2, two bytes of data.
	auto WithSequence = [&](TArray<uint8> Packet)
	{
		const uint16 Sequence = NextSequence++;
		Packet.Insert(reinterpret_cast<const uint8*>(&Sequence), 2, 1);
		return Packet;
	};
	// A valid unreliable bunch of two bytes for channel 0 (without its packet sequence).
	const TArray<uint8> Valid = {0, 0, 2, 0, 7, 8};
	struct FCase
	{
		const char* What;
		// With bAfterValid, the bytes after a packet sequence and the valid bunch: the whole
		// packet must go, not only what follows the fault. Else the whole packet.
		bool bAfterValid;
		TArray<uint8> Bytes;
		const TCHAR* Reason;
	};
	// In the bunches, 0x20 marks a reliable one, which has a four-byte sequence before its
	// two-byte length. The case "reliable sequence 0" is thus complete in form and fails on the
	// value alone, while the one without its sequence ends two bytes into that field.
	const FCase Cases[] = {
		{"no packet sequence", false, {0, 1}, TEXT("truncated packet header")},
		{"an acknowledgement cut short", false, {1 << 2, 5, 0, 1, 0}, TEXT("truncated acknowledgements")},
		{"a bunch header cut short", true, {0}, TEXT("truncated bunch header")},
		{"a reliable bunch without its sequence", true, {0x20, 1, 0}, TEXT("truncated bunch header")},
		{"an unknown flag", true, {0x80, 1, 0, 9}, TEXT("bad bunch header")},
		{"reliable sequence 0", true, {0x20, 0, 0, 0, 0, 1, 0, 9}, TEXT("bad bunch header")},
		{"a bunch past the packet", true, {0, 5, 0, 9}, TEXT("bunch runs past the packet")},
		{"an unknown kind", false, {3}, TEXT("unknown packet kind")},
		{"a hello with bits set", false, {1 | 4}, TEXT("unknown packet kind")},
		{"a close with bytes after it", false, {2, 0}, TEXT("bad close packet")},
	};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Packet = Case.Bytes;
		if (Case.bAfterValid)
		{
			Packet = WithSequence(Valid);
			Packet.Append(Case.Bytes);
		}
		// Handed straight to the connection, past the pipe, so no loss or delay can affect the
		// outcome.
		Connection->ReceivedRawPacket(Packet.GetData(), Packet.Num());
		// Still zero in the cases that begin with a valid bunch, so that bunch was held back until
		// the whole packet had been checked.
		EXPECT_EQ(Channel->Received.Num(), 0) << Case.What;
		// A broken packet costs the sender that packet, not the connection.
		EXPECT_EQ(Connection->GetConnectionState(), USOCK_Open) << Case.What;
		// Some reasons occur in two cases, and the count must still be 1 after the second: a
		// repeated reason is not logged again.
		EXPECT_EQ(Log.Count(Case.Reason), 1) << Case.What;
	}
	TArray<uint8> Oversized;
	// One byte over the limit. No reason is asserted for it; if it logs a warning, the loop below
	// checks that the text names the connection.
	Oversized.SetNumZeroed(UNetConnection::MaxPacketBytes + 1);
	Connection->ReceivedRawPacket(Oversized.GetData(), Oversized.Num());
	for (const FString& Warning : Log.Warnings)
	{
		EXPECT_TRUE(Warning.Contains(Connection->LowLevelDescribe()));
	}
	// Gets sequence 6, as five cases have used one each. That it is delivered shows that the
	// connection still works after all the rejected packets.
	const TArray<uint8> Packet = WithSequence(Valid);
	Connection->ReceivedRawPacket(Packet.GetData(), Packet.Num());
	Connection->ReceivedRawPacket(Packet.GetData(), Packet.Num());
	ASSERT_EQ(Channel->Received.Num(), 1) << "a packet that arrives twice is taken once";
	EXPECT_EQ(Channel->Received[0], TArray<uint8>({7, 8}));
}

TEST(NetDriverTest, ConnectionsCloseAndLeaveTheirDriversLists)
{
	{
		// A close reaches the other end.
		FPipePair Pair;
		// Fetched before the close, because AtServer() returns null afterwards and the channel
		// could no longer be reached through it.
		UTestNetChannel* Channel = FPipePair::TestChannel(Pair.AtServer());
		Pair.AtClient()->Close();
		Pair.Frame();
		EXPECT_EQ(Pair.AtServer(), nullptr);
		EXPECT_EQ(Pair.AtClient(), nullptr);
		EXPECT_TRUE(Channel->bClosed);
	}
	{
		// A cut link times out on both ends.
		FPipePair Pair;
		Pair.Frame();
		Pair.Pipe->Cut();
		// The silence stops one second short of the time-out, where the server must still hold the
		// connection; the next 2 seconds carry it one second past.
		Pair.Frame(Pair.Server->ConnectionTimeout - 1.0);
		EXPECT_NE(Pair.AtServer(), nullptr);
		Pair.Frame(2.0);
		EXPECT_EQ(Pair.AtServer(), nullptr);
		EXPECT_EQ(Pair.AtClient(), nullptr);
	}
}

TEST(NetDriverTest, UdpConnectsOnLoopback)
{
	TArray<FChannelDefinition>& Definitions = GetMutableDefault<UUdpNetDriver>()->ChannelDefinitions;
	const int32 Added = AddTestChannelDefinition();

	UUdpNetDriver* Server = NewObject<UUdpNetDriver>();
	UUdpNetDriver* Client = NewObject<UUdpNetDriver>();
	Server->AddToRoot();
	Client->AddToRoot();
	ASSERT_TRUE(Server->InitListen(nullptr));
	// The port is read back from the driver, and the client needs it to connect.
	ASSERT_NE(Server->GetLocalPort(), 0);
	ASSERT_TRUE(Client->InitConnect(nullptr, Server->GetLocalPort()));
	// The position in the definitions is not used as the channel index directly; the driver
	// translates it.
	const int32 ChannelIndex = Client->GetChannelIndex(Added);

	bool bDone = false;
	// Loopback delivery takes real time, so this polls up to 2000 times with a millisecond's
	// sleep, at least two seconds in all, and stops as soon as the bunch is in.
	for (int32 Frame = 0; Frame < 2000 && !bDone; ++Frame)
	{
		Client->TickDispatch(0.0f);
		Server->TickDispatch(0.0f);
		// Sent exactly once, after a first full round of dispatch and flush; one bunch must
		// therefore be enough for the check below.
		if (Frame == 1)
		{
			Send(Client->ServerConnection, {4, 5, 6}, true, ChannelIndex);
		}
		Client->TickFlush(0.0f);
		Server->TickFlush(0.0f);
		if (Server->ClientConnections.Num() == 1)
		{
			UTestNetChannel* Channel = Cast<UTestNetChannel>(Server->ClientConnections[0]->GetChannel(ChannelIndex));
			bDone = Channel && Channel->Received.Num() == 1;
		}
		FPlatformProcess::Sleep(0.001f);
	}
	EXPECT_TRUE(bDone);
	// Only the start is compared, since the client's port differs from run to run.
	EXPECT_TRUE(Server->ClientConnections[0]->LowLevelDescribe().StartsWith(TEXT("127.0.0.1:")));
	// The client goes first while the server keeps dispatching, so that its close can be received;
	// the server has no other reason to drop the connection this soon.
	Client->Shutdown();
	for (int32 Frame = 0; Frame < 2000 && Server->ClientConnections.Num() > 0; ++Frame)
	{
		Server->TickDispatch(0.0f);
		FPlatformProcess::Sleep(0.001f);
	}
	EXPECT_EQ(Server->ClientConnections.Num(), 0) << "the client's close arrived";
	Server->Shutdown();
	Server->RemoveFromRoot();
	Client->RemoveFromRoot();
	// Restores the default object's definitions, so that later tests do not get this channel as
	// well.
	Definitions.SetNum(Added);
	CollectGarbage();
}

TEST(NetDriverTest, BareHellosHoldNoClientSlotAndTimeOut)
{
	TArray<FChannelDefinition>& Definitions = GetMutableDefault<UUdpNetDriver>()->ChannelDefinitions;
	const int32 Added = AddTestChannelDefinition();

	UUdpNetDriver* Server = NewObject<UUdpNetDriver>();
	Server->AddToRoot();
	ASSERT_TRUE(Server->InitListen(nullptr));
	double Time = 100.0;
	// The server's clock stands still from here on. However long the polling loops take in real
	// time, no hello grows old until the test moves the clock.
	Server->SetManualTime(Time);

	// As many sockets as the server has slots, each saying one hello and nothing more.
	TArray<int> Sockets;
	sockaddr_in To{};
	To.sin_family = AF_INET;
	// Socket addresses hold port and address in network byte order, hence the conversions.
	To.sin_port = htons(Server->GetLocalPort());
	To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	for (int32 Index = 0; Index < UUdpNetDriver::MaxClients; ++Index)
	{
		// A socket of its own gives each hello a different source port, so the server sees as many
		// separate peers. All stay open until the end of the test.
		const int Socket = ::socket(AF_INET, SOCK_DGRAM, 0);
		ASSERT_GE(Socket, 0);
		Sockets.Add(Socket);
		const uint8 Hello = uint8(UNetConnection::EPacketKind::Hello);
		ASSERT_EQ(::sendto(Socket, &Hello, 1, 0, reinterpret_cast<const sockaddr*>(&To), sizeof(To)), 1);
	}
	for (int32 Frame = 0; Frame < 2000 && Server->ClientConnections.Num() < UUdpNetDriver::MaxClients; ++Frame)
	{
		Server->TickDispatch(0.0f);
		FPlatformProcess::Sleep(0.001f);
	}
	// All the hellos must be registered before the client tries, or a free slot could let it in
	// without proving anything.
	ASSERT_EQ(Server->ClientConnections.Num(), UUdpNetDriver::MaxClients);

	// A real client still gets in, on the same clock.
	UUdpNetDriver* Client = NewObject<UUdpNetDriver>();
	Client->AddToRoot();
	Client->SetManualTime(Time);
	ASSERT_TRUE(Client->InitConnect(nullptr, Server->GetLocalPort()));
	const int32 ChannelIndex = Client->GetChannelIndex(Added);
	UNetConnection* AtServer = nullptr;
	for (int32 Frame = 0; Frame < 2000 && !AtServer; ++Frame)
	{
		Client->TickDispatch(0.0f);
		Server->TickDispatch(0.0f);
		if (Frame == 1)
		{
			Send(Client->ServerConnection, {7, 8, 9}, true, ChannelIndex);
		}
		Client->TickFlush(0.0f);
		Server->TickFlush(0.0f);
		// The list still holds the silent peers, so the real client is recognised by what they
		// lack: an open connection on which the bunch has arrived.
		for (UNetConnection* Connection : Server->ClientConnections)
		{
			UTestNetChannel* Channel = Cast<UTestNetChannel>(Connection->GetChannel(ChannelIndex));
			if (Connection->GetConnectionState() == USOCK_Open && Channel && Channel->Received.Num() == 1)
			{
				AtServer = Connection;
			}
		}
		FPlatformProcess::Sleep(0.001f);
	}
	ASSERT_NE(AtServer, nullptr) << "bare hellos locked the client out";
	// A connection that has delivered data counts as past the handshake, which exempts it from the
	// time-out tested next.
	EXPECT_FALSE(AtServer->bAwaitingHandshake);

	// Past the handshake time-out only the real client is left.
	Time += Server->HandshakeTimeout + 0.5;
	Server->SetManualTime(Time);
	Client->SetManualTime(Time);
	Server->TickDispatch(0.0f);
	Server->TickDispatch(0.0f);
	// An ASSERT, because the next line reads the first entry and an empty list would make that
	// invalid.
	ASSERT_EQ(Server->ClientConnections.Num(), 1);
	EXPECT_EQ(Server->ClientConnections[0].Get(), AtServer);

	for (const int Socket : Sockets)
	{
		::close(Socket);
	}
	Client->Shutdown();
	Server->Shutdown();
	Server->RemoveFromRoot();
	Client->RemoveFromRoot();
	Definitions.SetNum(Added);
	CollectGarbage();
}
