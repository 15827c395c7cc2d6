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
// each resend; a silent link is the engine connection's to time out, and only a peer that
// acknowledges none of its data for UnacknowledgedTimeoutMs is dropped here.
//
// A datagram is a 16-bit timestamp followed by records (Data, Ack, KeepAlive, RateInfo; see
// VoxelNetworkDatagram.h). Datagrams that do not parse have their parsing ended, and records
// that cannot be trusted are dropped, with one warning per peer and reason; what a lossy link
// makes (duplicates, old or out-of-window sequences, stale acknowledgements) is acknowledged or
// ignored without one.
//
// What a peer can make this side hold is bounded in heap bytes, allocator overhead included:
// - incomplete messages: MaxReassemblyBytes per peer, the settings' MaxTotalReassemblyBytes for
//   all peers together, whatever order they joined in (one warning when it is reached); a
//   fragment past a limit goes unacknowledged, so that its sender tries again later;
// - a message still incomplete ReassemblyTimeoutMs after its first fragment drops its peer: its
//   fragments were acknowledged and will not come again, so its stream cannot go on;
// - messages queued for a peer or sent and not acknowledged: MaxUnacknowledgedBytes per peer,
//   the settings' MaxTotalUnacknowledgedBytes for all peers together. A send past the first
//   drops the peer; one past the second drops the peer with the most unacknowledged bytes. A
//   peer that has data unacknowledged and acknowledges none of it for UnacknowledgedTimeoutMs
//   is dropped too.
// A dropped peer is removed (its queues, in flight and reassembly freed at once) with a warning
// naming the reason, and its OnDropped callback runs at the end of the tick, so that the owner
// can close the connection.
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
	// Bytes of messages queued or unacknowledged for all peers together, two peers' worth of
	// FVoxelNetworkTransport::MaxUnacknowledgedBytes by default.
	int64 MaxTotalUnacknowledgedBytes = 294912000;
};

class FVoxelNetworkTransport : public TSharedFromThis<FVoxelNetworkTransport>
{
public:
	static constexpr int32 MaxMessageSize = 36864000;
	static constexpr int32 MaxFragments = 24576;
	// Sub-channel 255 marks the records without one (acknowledgements of control records,
	// keep-alives, rate announcements), so messages use 0 to 254.
	static constexpr int32 MaxSubChannel = 254;
	// Incomplete messages one peer may make this side hold: two of the largest (73.7 MB).
	static constexpr int64 MaxReassemblyBytes = 2 * int64(MaxMessageSize);
	// How long a message may take from its first fragment to its last: the largest message at
	// 2.5 Mbit/s, the largest chunk answer of a sculpt (16 MiB of bytes) at 1.2 Mbit/s.
	static constexpr int32 ReassemblyTimeoutMs = 120000;
	// Messages queued or unacknowledged for one peer: four of the largest (147.5 MB), each
	// fragment counted with its packet's bookkeeping.
	static constexpr int64 MaxUnacknowledgedBytes = 4 * int64(MaxMessageSize);
	// How long a peer may leave data unacknowledged without acknowledging any of it: twice the
	// engine connection's own time-out for a silent link.
	static constexpr int32 UnacknowledgedTimeoutMs = 30000;

	using FSendDatagram = TFunction<void(TArray<uint8>&& Datagram)>;
	using FReceiveMessage = TFunction<void(uint8 SubChannel, TArray<uint8>&& Message)>;
	using FOnDropped = TFunction<void()>;

	FVoxelNetworkTransport(const FString& InName, const TSharedRef<FVoxelNetworkTransportSettings>& InSettings);
	~FVoxelNetworkTransport();

	const FString Name;
	const TSharedRef<FVoxelNetworkTransportSettings> Settings;

	// A new peer under the lowest free number; its first rate announcement is queued. OnDropped
	// runs once if the transport drops the peer for passing a bound.
	TSharedRef<FVoxelNetworkTransportPeer> CreatePeer(const FString& ConnectionName, FSendDatagram SendDatagram, FReceiveMessage ReceiveMessage,
		FOnDropped OnDropped = nullptr);
	// Flushes once more (without resending) and forgets the peer: what it still had queued or
	// in flight is lost. Nothing happens for a peer already removed.
	void RemovePeer(FVoxelNetworkTransportPeer& Peer);
	// Removes the peer without a last flush, warning with the reason, and runs its OnDropped at
	// the end of the current or next tick. Nothing happens for a peer already removed.
	void DropPeer(FVoxelNetworkTransportPeer& Peer, const FString& Reason);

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
	// Bytes of messages queued or unacknowledged for all peers together.
	int64 GetTotalUnacknowledgedBytes() const
	{
		return TotalUnacknowledgedBytes;
	}

	// Milliseconds since the process-wide start, plus 100,000,000 so that no time is 0 (which
	// marks "never"). Tests may replace the clock; an empty function restores it.
	static int32 GetTime();
	static void SetClockForTesting(TFunction<int32()> Clock);

private:
	friend class FVoxelNetworkTransportPeer;

	void ShareOutgoingBudget();
	void AnnounceRates();
	// Drops the peers whose reassembly or unacknowledged data waited past its time-out.
	void DropTimedOutPeers();
	void RunDropCallbacks();
	// Frees the peer's queues, packets in flight and reassembly, and takes it out of Peers.
	void ForgetPeer(FVoxelNetworkTransportPeer& Peer);

	// Sparse: a removed peer leaves a null entry, and its number is given out again.
	TArray<TSharedPtr<FVoxelNetworkTransportPeer>> Peers;
	bool bRateInfoDirty = false;
	int32 LastAnnouncedIncomingRate = -1;
	int32 LastAnnouncedOutgoingRate = -1;
	int32 LastBudgetTime = 0;
	int32 DatagramsSinceBudget = 0;
	int64 TotalReassemblyBytes = 0;
	int64 TotalUnacknowledgedBytes = 0;
	// OnDropped callbacks of peers dropped since the last tick ended.
	TArray<FOnDropped> DropCallbacks;
	int32 LastTimeoutCheck = 0;
	// The peer number that holds more than its equal share of the total reassembly, if any.
	int32 ReassemblyBorrower = INDEX_NONE;
	bool bReportedTotalReassembly = false;
};
