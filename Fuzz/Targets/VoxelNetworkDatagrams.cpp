// A datagram of the voxel network transport as a peer receives it: acknowledgements, keep-alives,
// rate announcements and message fragments, reassembled and delivered per sub-channel.

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Memory/VoxelTestProcessHeap.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"

namespace
{
	int32 GNow = 100000000;

	struct FPeerPair
	{
		TSharedRef<FVoxelNetworkTransport> Transport = MakeShared<FVoxelNetworkTransport>(TEXT("Fuzz"), MakeShared<FVoxelNetworkTransportSettings>());
		TSharedPtr<FVoxelNetworkTransportPeer> Peer;
		TArray<TArray<uint8>> Sent;
		int64 DeliveredBytes = 0;

		// A receiver keeps nothing it sends, so that what the transport holds is all that grows.
		explicit FPeerPair(bool bKeepSent = true)
		{
			Transport->Settings->MaxDatagramSize = 1000;
			Peer = Transport->CreatePeer(TEXT("peer"),
				[this, bKeepSent](TArray<uint8>&& Datagram)
				{
					if (bKeepSent)
					{
						Sent.Add(MoveTemp(Datagram));
					}
				},
				[this](uint8 SubChannel, TArray<uint8>&& Message)
				{
					Kavri::Fuzz::Require(SubChannel <= FVoxelNetworkTransport::MaxSubChannel, "a message on the transport's own sub-channel");
					DeliveredBytes += Message.Num();
				});
		}
	};
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
	FVoxelNetworkTransport::SetClockForTesting([] { return GNow; });
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	FPeerPair Receiver(false);
	GNow += 10;
	const int32 Num = int32(FMath::Min<size_t>(Size, 1 << 20));
	TArray<FVoxelNetworkTransport::FReceivedDatagram> Datagrams;
	Datagrams.Add({Receiver.Peer, TArray<uint8>(Data, Num)});
	const int64 Before = FVoxelTestProcessHeap::GetAllocatedBytes();
	Receiver.Transport->Tick(MoveTemp(Datagrams));
	const int64 Growth = FVoxelTestProcessHeap::GetAllocatedBytes() - Before;
	// The heap holds what reassembly was charged (its real cost), the acknowledgements queued for
	// the datagram's records (within its size) and the peer's sub-channels and warnings; delivered
	// messages are gone. The datagram itself was freed.
	const int64 Slack = 255 * 1024 + 64 * 1024;
	Kavri::Fuzz::Require(Growth <= Receiver.Peer->ReassemblyBytes + Num + Slack, "the heap holds more than reassembly was charged");
	Kavri::Fuzz::Require(Receiver.Peer->ReassemblyBytes <= FVoxelNetworkTransport::MaxReassemblyBytes, "reassembly holds more than its limit");
	Kavri::Fuzz::Require(Receiver.Peer->ReassemblyBytes >= 0, "reassembly count below zero");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What a peer sends: its rate announcement, fragments of messages of several sizes on
	// several sub-channels, then acknowledgements and keep-alives once it heard back.
	FPeerPair Sender;
	FPeerPair Other;
	const int32 Sizes[] = {1, 100, 978, 979, 3000};
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Sizes)); ++Index)
	{
		TArray<uint8> Bytes;
		for (int32 Byte = 0; Byte < Sizes[Index]; ++Byte)
		{
			Bytes.Add(uint8(Byte * 31 + Index));
		}
		Sender.Peer->SendMessage(Index * 50, Bytes);
	}
	// One round trip: the other peer's datagrams reach the sender, then the sender's, each seen
	// by OnSent on the way, reach the other peer.
	const auto ExchangeRound = [&](auto&& OnSent)
	{
		GNow += 600;
		TArray<FVoxelNetworkTransport::FReceivedDatagram> ToSender;
		for (TArray<uint8>& Datagram : Other.Sent)
		{
			ToSender.Add({Sender.Peer, Datagram});
		}
		Other.Sent.Reset();
		Sender.Transport->Tick(MoveTemp(ToSender));
		TArray<FVoxelNetworkTransport::FReceivedDatagram> ToOther;
		for (TArray<uint8>& Datagram : Sender.Sent)
		{
			OnSent(Datagram);
			ToOther.Add({Other.Peer, Datagram});
		}
		Sender.Sent.Reset();
		Other.Transport->Tick(MoveTemp(ToOther));
	};
	for (int32 Round = 0; Round < 3; ++Round)
	{
		ExchangeRound([&](const TArray<uint8>& Datagram) { Seeds.Add(Datagram); });
	}

	// A megabyte and more: the datagrams of a long message back to back, as one datagram, which
	// no peer sends (the transport refuses it) and the target still reads whole.
	TArray<uint8> Long;
	Long.Init(3, 1000000);
	Sender.Peer->SendMessage(7, Long);
	TArray<uint8> Large;
	for (int32 Round = 0; Round < 1000 && Large.Num() < 1000000; ++Round)
	{
		ExchangeRound([&](const TArray<uint8>& Datagram)
		{
			if (Large.Num() < 1000000)
			{
				Large.Append(Datagram);
			}
		});
	}
	Seeds.Add(MoveTemp(Large));
}
