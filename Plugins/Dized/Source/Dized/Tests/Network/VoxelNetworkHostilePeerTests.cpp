// Peers that send what no honest transport sends, or never acknowledge, against the bounds the
// transport states, measured as the process's real heap rather than the transport's own count.

#include "Memory/VoxelTestProcessHeap.h"
#include "Network/VoxelNetworkDatagram.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "TestWarningLog.h"
#include "VoxelNetworkTestBytes.h"

#include <gtest/gtest.h>

using namespace VoxelNetworkDatagram;

namespace
{
	// What a peer object, its sub-channel objects, its warnings and the transport's arrays cost
	// beside what the bounds count: far below a megabyte a peer.
	constexpr int64 SlackPerPeer = 256 * 1024;
	constexpr int64 FixedSlack = 4 * 1024 * 1024;

	// A server transport on a clock the test sets, and the data records hostile peers send it.
	struct FHostileServer
	{
		int32 Now = 100000000;
		TSharedRef<FVoxelNetworkTransportSettings> Settings = MakeShared<FVoxelNetworkTransportSettings>();
		TSharedPtr<FVoxelNetworkTransport> Transport;
		TArray<TSharedRef<FVoxelNetworkTransportPeer>> Peers;
		int32 NumDropCallbacks = 0;

		FHostileServer()
		{
			FVoxelNetworkTransport::SetClockForTesting([this] { return Now; });
			Settings->MaxDatagramSize = 1000;
			Transport = MakeShared<FVoxelNetworkTransport>(TEXT("Server"), Settings);
		}
		~FHostileServer()
		{
			Peers.Empty();
			Transport.Reset();
			FVoxelNetworkTransport::SetClockForTesting(nullptr);
		}

		FVoxelNetworkTransportPeer& AddPeer()
		{
			// What the server sends goes nowhere, so nothing it sends is ever acknowledged.
			return *Peers.Add_GetRef(Transport->CreatePeer(FString::Printf(TEXT("client %d"), Peers.Num()), [](TArray<uint8>&&) {},
				[](uint8, TArray<uint8>&&) {}, [this] { ++NumDropCallbacks; }));
		}

		void Tick(TArray<FVoxelNetworkTransport::FReceivedDatagram>&& Datagrams = {}, int32 StepMs = 10)
		{
			Now += StepMs;
			Transport->Tick(MoveTemp(Datagrams));
		}
	};

	struct FFragment
	{
		uint8 SubChannel;
		FMessageWord Message;
		FFragmentWord Fragment;
	};

	// One datagram per RecordsPerDatagram fragments, their bytes all 7.
	TArray<FVoxelNetworkTransport::FReceivedDatagram> MakeDatagrams(const TSharedRef<FVoxelNetworkTransportPeer>& Peer, const TArray<FFragment>& Fragments, int32 RecordsPerDatagram)
	{
		static const TArray<uint8> Bytes = [] { TArray<uint8> Result; Result.Init(7, 2048); return Result; }();
		TArray<FVoxelNetworkTransport::FReceivedDatagram> Datagrams;
		for (int32 First = 0; First < Fragments.Num(); First += RecordsPerDatagram)
		{
			TArray<uint8> Datagram;
			Write(Datagram, uint16(1));
			for (int32 Index = First; Index < FMath::Min(First + RecordsPerDatagram, Fragments.Num()); ++Index)
			{
				const FFragment& Fragment = Fragments[Index];
				Write(Datagram, uint8(ERecordKind::Data));
				Write(Datagram, Fragment.SubChannel);
				Write(Datagram, uint16(Fragment.Message.MessageId + Fragment.Fragment.Index));
				Write(Datagram, Fragment.Message.Pack());
				Write(Datagram, Fragment.Fragment.Pack());
				Datagram.Append(Bytes.GetData(), Fragment.Fragment.Size);
			}
			Datagrams.Add({Peer, MoveTemp(Datagram)});
		}
		return Datagrams;
	}
}

TEST(VoxelNetworkHostilePeer, SixtyFourPeersJoiningInTurnHoldNoMoreThanTheTotal)
{
	// Each peer, once the ones before it hold what they could, sends all but the first fragment
	// of the largest message on four sub-channels: none completes. The shares shrink as peers
	// join, so the first ones hold more than the shares later peers see; the total must hold
	// all the same.
	FHostileServer Server;
	FTestWarningLog Log;
	const int64 Before = FVoxelTestProcessHeap::GetAllocatedBytes();
	constexpr int32 NumPeers = 64;
	constexpr int32 FragmentSize = 978;
	constexpr int32 Count = FVoxelNetworkTransport::MaxFragments;
	int64 MaxGrowth = 0;
	for (int32 PeerIndex = 0; PeerIndex < NumPeers; ++PeerIndex)
	{
		const TSharedRef<FVoxelNetworkTransportPeer> Peer = Server.AddPeer().AsShared();
		for (uint8 SubChannel = 0; SubChannel < 4; ++SubChannel)
		{
			// In batches, until a batch is refused whole.
			for (int32 First = 1; First < Count; First += 2048)
			{
				TArray<FFragment> Fragments;
				for (int32 Index = First; Index < FMath::Min(First + 2048, Count); ++Index)
				{
					Fragments.Add({SubChannel, {1, Count * FragmentSize, Count}, {Index, Index * FragmentSize, FragmentSize}});
				}
				const int64 HeldBefore = Peer->ReassemblyBytes;
				Server.Tick(MakeDatagrams(Peer, Fragments, 16));
				MaxGrowth = FMath::Max(MaxGrowth, FVoxelTestProcessHeap::GetAllocatedBytes() - Before);
				if (Peer->ReassemblyBytes == HeldBefore)
				{
					break;
				}
			}
		}
		ASSERT_LE(Peer->ReassemblyBytes, FVoxelNetworkTransport::MaxReassemblyBytes);
	}
	const int64 Total = Server.Settings->MaxTotalReassemblyBytes;
	EXPECT_LE(Server.Transport->GetTotalReassemblyBytes(), Total);
	EXPECT_GT(Server.Transport->GetTotalReassemblyBytes(), Total - 2 * FVoxelNetworkTransport::MaxMessageSize) << "the peers did fill it";
	EXPECT_LE(MaxGrowth, Total + FixedSlack + NumPeers * SlackPerPeer) << "real heap growth, in bytes";
	EXPECT_EQ(Log.Count(TEXT("total reassembly limit")), 1);
	printf("64 peers in turn: heap grew by %lld bytes at most (total %lld)\n", (long long)MaxGrowth, (long long)Total);
}

TEST(VoxelNetworkHostilePeer, OneByteFragmentsCostWhatTheyAreCharged)
{
	// Every message of two 1-byte fragments, of which only the second comes: a list entry and
	// two arrays per byte, as many messages as the window of each sub-channel allows.
	FHostileServer Server;
	FTestWarningLog Log;
	const int64 Before = FVoxelTestProcessHeap::GetAllocatedBytes();
	const TSharedRef<FVoxelNetworkTransportPeer> Peer = Server.AddPeer().AsShared();
	int64 MaxGrowth = 0;
	int64 MaxCharged = 0;
	for (int32 SubChannel = 0; SubChannel <= FVoxelNetworkTransport::MaxSubChannel; ++SubChannel)
	{
		TArray<FFragment> Fragments;
		for (int32 MessageId = 1; MessageId < 7 * 4096 - 2; MessageId += 2)
		{
			Fragments.Add({uint8(SubChannel), {uint16(MessageId), 2, 2}, {1, 1, 1}});
		}
		const int64 HeldBefore = Peer->ReassemblyBytes;
		Server.Tick(MakeDatagrams(Peer, Fragments, 40));
		MaxGrowth = FMath::Max(MaxGrowth, FVoxelTestProcessHeap::GetAllocatedBytes() - Before);
		MaxCharged = FMath::Max(MaxCharged, Peer->ReassemblyBytes);
		if (Peer->ReassemblyBytes == HeldBefore)
		{
			break;
		}
	}
	EXPECT_LE(MaxCharged, FVoxelNetworkTransport::MaxReassemblyBytes);
	EXPECT_GT(MaxCharged, FVoxelNetworkTransport::MaxReassemblyBytes - 1024 * 1024) << "the peer did reach its limit";
	EXPECT_LE(MaxGrowth, MaxCharged + FixedSlack + SlackPerPeer) << "what a fragment costs is what it is charged";
	EXPECT_EQ(Log.Count(TEXT("more incomplete messages than the reassembly limit allows")), 1);
	printf("1-byte fragments: heap grew by %lld bytes at most, %lld charged (limit %lld)\n", (long long)MaxGrowth, (long long)MaxCharged,
		(long long)FVoxelNetworkTransport::MaxReassemblyBytes);
}

TEST(VoxelNetworkHostilePeer, PeersPastATimeOutAreDroppedAndFreed)
{
	struct FCase
	{
		const char* What;
		bool bIncompleteMessage;
		int32 TimeoutMs;
		const TCHAR* Warning;
	};
	const FCase Cases[] = {
		{"a message that never completes", true, FVoxelNetworkTransport::ReassemblyTimeoutMs, TEXT("still incomplete")},
		{"data never acknowledged", false, FVoxelNetworkTransport::UnacknowledgedTimeoutMs, TEXT("was acknowledged for")},
	};
	for (const FCase& Case : Cases)
	{
		FHostileServer Server;
		FTestWarningLog Log;
		const TSharedRef<FVoxelNetworkTransportPeer> Peer = Server.AddPeer().AsShared();
		const int64 Before = FVoxelTestProcessHeap::GetAllocatedBytes();
		if (Case.bIncompleteMessage)
		{
			TArray<FFragment> Fragments;
			for (int32 Index = 1; Index < 4000; ++Index)
			{
				Fragments.Add({0, {1, 4000 * 978, 4000}, {Index, Index * 978, 978}});
			}
			Server.Tick(MakeDatagrams(Peer, Fragments, 1));
			EXPECT_GT(Peer->ReassemblyBytes, 3999 * 978) << Case.What;
		}
		else
		{
			ASSERT_TRUE(Peer->SendMessage(0, MakeTestBytes(4000000, 1))) << Case.What;
			Server.Tick();
			EXPECT_GT(Peer->NumUnackedData, 0) << Case.What;
		}
		EXPECT_GT(FVoxelTestProcessHeap::GetAllocatedBytes() - Before, 3900000) << Case.What;

		// Ticks of a second until just before the time-out: the peer stays.
		for (int32 Elapsed = 1000; Elapsed < Case.TimeoutMs - 1000; Elapsed += 1000)
		{
			Server.Tick({}, 1000);
		}
		EXPECT_FALSE(Peer->bDropped) << Case.What;
		Server.Tick({}, 2000);
		Server.Tick({}, 1000);
		EXPECT_TRUE(Peer->bDropped) << Case.What;
		EXPECT_EQ(Server.NumDropCallbacks, 1) << Case.What;
		EXPECT_EQ(Peer->ReassemblyBytes, 0) << Case.What;
		EXPECT_EQ(Peer->UnacknowledgedBytes, 0) << Case.What;
		EXPECT_EQ(Server.Transport->GetPeers()[Peer->PeerNumber], nullptr) << Case.What;
		EXPECT_EQ(Log.Count(Case.Warning), 1) << Case.What;
		EXPECT_LT(FVoxelTestProcessHeap::GetAllocatedBytes() - Before, 512 * 1024) << Case.What << ": what it held is freed at once";
		EXPECT_FALSE(Peer->SendMessage(0, MakeTestBytes(10, 2))) << Case.What;
	}
}

TEST(VoxelNetworkHostilePeer, WhatPeersLeaveUnacknowledgedIsBounded)
{
	// One peer that never acknowledges: the send that would take it past its bound drops it.
	{
		FHostileServer Server;
		FTestWarningLog Log;
		FVoxelNetworkTransportPeer& Peer = Server.AddPeer();
		// The largest message at 1000-byte datagrams, in an allocation of its size.
		const TArray<uint8> Made = MakeTestBytes(FVoxelNetworkTransport::MaxFragments * 978, 3);
		const TSharedRef<const TArray<uint8>> Bytes = MakeShared<const TArray<uint8>>(TArray<uint8>(Made));
		ASSERT_EQ(Bytes->GetAllocatedSize(), SIZE_T(Bytes->Num()));
		const int64 Before = FVoxelTestProcessHeap::GetAllocatedBytes();
		int32 NumSent = 0;
		while (Peer.SendMessage(0, Bytes))
		{
			++NumSent;
			Server.Tick();
		}
		EXPECT_EQ(NumSent, 4) << "a fifth of the largest messages, with their packets, passes the bound";
		EXPECT_TRUE(Peer.bDropped);
		EXPECT_EQ(Log.Count(TEXT("queued and not acknowledged past")), 1);
		Server.Tick();
		EXPECT_EQ(Server.NumDropCallbacks, 1);
		EXPECT_EQ(Server.Transport->GetTotalUnacknowledgedBytes(), 0);
		EXPECT_LT(FVoxelTestProcessHeap::GetAllocatedBytes() - Before, 1024 * 1024) << "what it held is freed";
	}
	// All peers together: the one holding the most gives way to a send that would pass the total.
	{
		FHostileServer Server;
		FTestWarningLog Log;
		Server.Settings->MaxTotalUnacknowledgedBytes = 6000000;
		FVoxelNetworkTransportPeer& Hog = Server.AddPeer();
		FVoxelNetworkTransportPeer& Other = Server.AddPeer();
		ASSERT_TRUE(Hog.SendMessage(0, MakeTestBytes(2000000, 4)));
		ASSERT_TRUE(Other.SendMessage(0, MakeTestBytes(500000, 5)));
		EXPECT_FALSE(Hog.bDropped);
		ASSERT_TRUE(Other.SendMessage(0, MakeTestBytes(1500000, 6)));
		EXPECT_TRUE(Hog.bDropped);
		EXPECT_FALSE(Other.bDropped);
		EXPECT_EQ(Server.Transport->GetTotalUnacknowledgedBytes(), Other.UnacknowledgedBytes);
		EXPECT_EQ(Log.Count(TEXT("holds the most")), 1);
	}
}
