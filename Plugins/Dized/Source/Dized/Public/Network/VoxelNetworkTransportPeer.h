#pragma once

#include "CoreMinimal.h"
#include "Network/VoxelNetworkTransport.h"

class FVoxelNetworkTransportChannel;
struct FVoxelNetworkTransportPacket;

// The transport's side of one connection: its sub-channels, what it has queued and in flight,
// and the delay and rate state that pace it. Made by FVoxelNetworkTransport::CreatePeer.
class FVoxelNetworkTransportPeer : public TSharedFromThis<FVoxelNetworkTransportPeer>
{
public:
	FVoxelNetworkTransportPeer(FVoxelNetworkTransport& InTransport, int32 InPeerNumber, const FString& ConnectionName,
		FVoxelNetworkTransport::FSendDatagram InSendDatagram, FVoxelNetworkTransport::FReceiveMessage InReceiveMessage);
	~FVoxelNetworkTransportPeer();

	// Cuts the message into fragments and queues them on the sub-channel; the bytes are shared,
	// not copied, so the same bytes sent again cost only their packets. False, with a warning,
	// when it cannot be sent: an empty or oversized message, a sub-channel above MaxSubChannel, a
	// datagram size outside 23 to 1500, or a peer already removed. A message that would take the
	// peer past MaxUnacknowledgedBytes is not sent and drops the peer.
	bool SendMessage(int32 SubChannel, const TSharedRef<const TArray<uint8>>& Bytes);
	bool SendMessage(int32 SubChannel, TArray<uint8>&& Bytes)
	{
		return SendMessage(SubChannel, MakeShared<const TArray<uint8>>(MoveTemp(Bytes)));
	}
	bool SendMessage(int32 SubChannel, TConstArrayView<uint8> Bytes)
	{
		return SendMessage(SubChannel, TArray<uint8>(Bytes.GetData(), Bytes.Num()));
	}

	// What one fragment's packet costs while it is queued or unacknowledged, beside its bytes.
	static int64 GetPacketCost();

	// Back-off and its floor stay within 0 and this.
	static constexpr double MaxBackoff = 0.96875;

	// The data window in bytes: min(outgoing limit, granted rate) × 10 / 128, at least 4096,
	// scaled by (1 - Backoff), at least the datagram size.
	int32 GetWindow() const;

	const FString Name;
	const int32 PeerNumber;

	// From the remote's last rate announcement.
	int32 GrantedRate = 0;
	int32 RemoteMaxRate = 0;
	bool bRateInfoReceived = false;

	int32 LastDatagramTime = 0;
	int32 LastAckTime = 0;
	// Bytes queued in the current budget period.
	int64 QueuedBytes = 0;
	uint16 ControlSequence = 0;

	double Backoff = 0.0;
	double BackoffFloor = 0.0;

	// Delay statistics, milliseconds.
	int32 WindowStart = 0;
	int32 WindowMinSrtt = 500;
	int32 WindowMaxRttvar = 0;
	int32 BaselineSrtt = 500;
	int32 BaselineRttvar = 0;
	int32 Srtt = 500;
	int32 Rttvar = 0;

	int64 InFlightBytes = 0;
	int32 InFlightCount = 0;
	int32 Timeouts = 0;

	// Heap bytes of incomplete messages held for this peer.
	int64 ReassemblyBytes = 0;
	// Bytes of messages queued or unacknowledged, with their packets' bookkeeping.
	int64 UnacknowledgedBytes = 0;
	// Data packets sent and not acknowledged, and since when none of them was: the last time one
	// was acknowledged, or the first send after all were.
	int32 NumUnackedData = 0;
	int32 UnackedSince = 0;
	// Set once the transport dropped the peer.
	bool bDropped = false;

private:
	friend class FVoxelNetworkTransport;
	friend class FVoxelNetworkTransportChannel;

	using FPacketRef = TSharedPtr<FVoxelNetworkTransportPacket>;

	// Packets in order with lazy removal: written or acknowledged entries are skipped, and the
	// array is compacted once they are most of it.
	struct FPacketQueue
	{
		TArray<FPacketRef> Items;
		int32 Head = 0;
		int32 NumDead = 0;

		void Add(FPacketRef Packet)
		{
			Items.Add(MoveTemp(Packet));
		}
		void Compact();
	};

	FVoxelNetworkTransportChannel& FindOrAddSubChannel(uint8 Index);
	void QueuePacket(FPacketRef Packet);
	// One datagram; false when it came out not full.
	bool BuildDatagram(bool bResend);
	// Writes queued packets while they fit; true when one did not fit.
	bool WritePackets(TArray<uint8>& Datagram, int32 Capacity);
	bool WriteQueue(FPacketQueue& Queue, TArray<uint8>& Datagram, int32 Capacity, bool& bOutFull);
	bool PassesBlockRule(const FVoxelNetworkTransportPacket& Packet) const;
	void InsertInFlight(const FPacketRef& Packet);
	void ProcessTimeouts();
	void ReceiveDatagram(const TArray<uint8>& Datagram);
	void ApplyAck(uint8 SubChannel, uint16 Sequence, uint16 EchoedTimestamp);
	void QueueAck(uint8 SubChannel, uint16 Sequence, uint16 Timestamp);
	void QueueControl(uint8 Kind, int32 GrantedRateValue, int32 OutgoingLimit);
	void WarnOnce(const TCHAR* Reason);
	// Whether Charge more bytes of reassembly fit this peer's limit and the transport's total,
	// warning once when they do not.
	bool CanHoldReassembly(int64 Charge);
	// Counts bytes of reassembly (released ones negative) for this peer and its transport.
	void ChargeReassembly(int64 Delta);
	void ChargeUnacknowledged(int64 Delta);
	// A data fragment is acknowledged, or its packet given up: its message releases its count once
	// no fragment of it is left.
	void ReleaseFragment(FVoxelNetworkTransportPacket& Packet);
	// Frees what the peer queued, has in flight and reassembles.
	void ReleaseAll();
	// Whether a message of one of its sub-channels is still incomplete ReassemblyTimeoutMs after
	// its first fragment.
	bool HasTimedOutReassembly(int32 Now) const;

	FVoxelNetworkTransport* Transport;
	FVoxelNetworkTransport::FSendDatagram SendDatagram;
	FVoxelNetworkTransport::FReceiveMessage ReceiveMessage;
	FVoxelNetworkTransport::FOnDropped OnDropped;

	FPacketQueue DataQueue;
	FPacketQueue ControlQueue;
	// Acknowledgements to send: sub-channel, sequence, echoed timestamp.
	struct FAck
	{
		uint8 SubChannel;
		uint16 Sequence;
		uint16 Timestamp;
	};
	TArray<FAck> AckQueue;
	int32 AckHead = 0;
	// By deadline, earliest first.
	FPacketQueue InFlight;
	// Sent at least once and not acknowledged, by sub-channel and sequence.
	TMap<uint32, FPacketRef> Unacked;

	TSharedPtr<FVoxelNetworkTransportChannel> SubChannels[256];
	TSet<FString> ReportedReasons;
	bool bRemoved = false;
};
