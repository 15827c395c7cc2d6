#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

class FVoxelNetworkTransportPeer;

// A reliable, ordered message transport over unreliable datagrams of at most MaxDatagramSize
// bytes, for the voxel channel's connections. One transport serves every peer of a world:
//
//     TSharedRef<FVoxelNetworkTransport> Transport = MakeShared<FVoxelNetworkTransport>(TEXT("Listen Server"), MakeShared<FVoxelNetworkTransportSettings>());
//     TSharedRef<FVoxelNetworkTransportPeer> Peer = Transport->CreatePeer(TEXT("client 1"),
//         [](TArray<uint8>&& Datagram) { /* send it */ },
//         [](uint8 SubChannel, TArray<uint8>&& Message) { /* one whole message */ });
//     Peer->SendMessage(0, Bytes);
//     Transport->Tick({{Peer, ReceivedDatagram}}); // every frame, with what arrived
//
// Messages of 1 to MaxMessageSize bytes travel on sub-channels 0 to MaxSubChannel, each an
// independent stream: every message arrives once, whole and in order within its sub-channel,
// whatever the link loses, duplicates or reorders. Loss is repaired by resending after a
// time-out (the smoothed delay plus four times its variation, at least 200 ms) that doubles with
// each resend; there is no connection time-out here.
//
// A datagram is a 16-bit timestamp followed by records (Data, Ack, KeepAlive, RateInfo; see
// VoxelNetworkDatagram.h). Datagrams that do not parse have their parsing ended, and records
// that cannot be trusted are dropped, with one warning per peer and reason; what a lossy link
// makes (duplicates, old or out-of-window sequences, stale acknowledgements) is acknowledged or
// ignored without one. A peer holds at most MaxReassemblyBytes of incomplete messages, and all
// peers together at most the settings' MaxTotalReassemblyBytes (one warning when it is reached).
//
// Game thread only. Callbacks run inside Tick (and SendDatagram inside a removal's last flush);
// they may send messages and create or remove peers.
struct FVoxelNetworkTransportSettings
{
	// Transport clock in milliseconds, set at every tick.
	int32 Now = 0;
	// Largest datagram in bytes; messages are only sent while it is 23 to 1500.
	int32 MaxDatagramSize = 1472;
	// Send keep-alive records on idle peers, so that their delay keeps being measured.
	bool bKeepAlive = true;
	// Bytes per second this side accepts from all peers together.
	int32 IncomingRateLimit = 104857600;
	// Bytes per second this side sends to all peers together.
	int32 OutgoingRateLimit = 104857600;
	// Bytes of incomplete messages all peers together may make this side hold, four peers' worth
	// of FVoxelNetworkTransport::MaxReassemblyBytes by default; fragments past it go
	// unacknowledged, so that their senders try again later. Half of it is shared equally among
	// the peers, the other half lent to one peer at a time. The manager sets it from
	// "voxel.network.MaxTotalReassemblyBytes".
	int64 MaxTotalReassemblyBytes = 294912000;
};

class FVoxelNetworkTransport : public TSharedFromThis<FVoxelNetworkTransport>
{
public:
	static constexpr int32 MaxMessageSize = 36864000;
	static constexpr int32 MaxFragments = 24576;
	// Sub-channel 255 marks the records without one (acknowledgements of control records,
	// keep-alives, rate announcements), so messages use 0 to 254.
	static constexpr int32 MaxSubChannel = 254;
	static constexpr int64 MaxReassemblyBytes = 2 * int64(MaxMessageSize);

	using FSendDatagram = TFunction<void(TArray<uint8>&& Datagram)>;
	using FReceiveMessage = TFunction<void(uint8 SubChannel, TArray<uint8>&& Message)>;

	FVoxelNetworkTransport(const FString& InName, const TSharedRef<FVoxelNetworkTransportSettings>& InSettings);
	~FVoxelNetworkTransport();

	const FString Name;
	const TSharedRef<FVoxelNetworkTransportSettings> Settings;

	// A new peer under the lowest free number; its first rate announcement is queued.
	TSharedRef<FVoxelNetworkTransportPeer> CreatePeer(const FString& ConnectionName, FSendDatagram SendDatagram, FReceiveMessage ReceiveMessage);
	// Flushes once more (without resending) and forgets the peer: what it still had queued or
	// in flight is lost. Nothing happens for a peer already removed.
	void RemovePeer(FVoxelNetworkTransportPeer& Peer);

	struct FReceivedDatagram
	{
		TSharedPtr<FVoxelNetworkTransportPeer> Peer;
		TArray<uint8> Bytes;
	};
	// Sets the clock, shares the outgoing budget, announces rates, flushes with resends, parses
	// each peer's datagrams in order (for peers still here), then flushes again.
	void Tick(TArray<FReceivedDatagram>&& Datagrams);
	// Builds and sends the datagrams every peer has ready; with bResend, packets whose time-out
	// passed are queued again first.
	void Flush(bool bResend);

	const TArray<TSharedPtr<FVoxelNetworkTransportPeer>>& GetPeers() const
	{
		return Peers;
	}
	// Bytes of incomplete messages held for all peers together.
	int64 GetTotalReassemblyBytes() const
	{
		return TotalReassemblyBytes;
	}

	// Milliseconds since the process-wide start, plus 100,000,000 so that no time is 0 (which
	// marks "never"). Tests may replace the clock; an empty function restores it.
	static int32 GetTime();
	static void SetClockForTesting(TFunction<int32()> Clock);

private:
	friend class FVoxelNetworkTransportPeer;

	void ShareOutgoingBudget();
	void AnnounceRates();

	// Sparse: a removed peer leaves a null entry, and its number is given out again.
	TArray<TSharedPtr<FVoxelNetworkTransportPeer>> Peers;
	bool bRateInfoDirty = false;
	int32 LastAnnouncedIncomingRate = -1;
	int32 LastAnnouncedOutgoingRate = -1;
	int32 LastBudgetTime = 0;
	int32 DatagramsSinceBudget = 0;
	int64 TotalReassemblyBytes = 0;
	// The peer number that holds more than its equal share of the total reassembly, if any.
	int32 ReassemblyBorrower = INDEX_NONE;
	bool bReportedTotalReassembly = false;
};
