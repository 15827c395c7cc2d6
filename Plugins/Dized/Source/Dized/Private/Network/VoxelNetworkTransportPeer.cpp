/*
 * Runs one peer's side of a windowed transport that resends until acknowledged. SendMessage cuts a
 * message into packets that share its bytes; BuildDatagram writes waiting acknowledgements, then
 * control packets, then data; ReceiveDatagram passes fragments to their channel and queues
 * acknowledgements. A packet moves from a queue to InFlight and, on time-out, back to its queue,
 * while Unacked finds it by key until ApplyAck settles it. Counters on the peer, the channel and
 * the transport mirror these containers, so code that moves or ends a packet must keep them in
 * step.
 */
#include "Network/VoxelNetworkTransportPeer.h"

#include "Startup/VoxelCoreGlobals.h"
#include "Network/VoxelNetworkDatagram.h"
#include "Network/VoxelNetworkTransportChannel.h"

using namespace VoxelNetworkDatagram;

namespace
{
	// Delay samples come in whole milliseconds and acknowledgements are read once a tick, after
	// the tick's resends: a time-out of a few milliseconds, which a fast link measures, would
	// send everything twice. No time-out is shorter than this.
	constexpr int32 MinRto = 200;
	// Keeps a doubled time-out, and the deadline made from it, within int32.
	constexpr int32 MaxRto = 1 << 29;
}

// Taking from the front only advances Head. The passed slots are cut once they number 1024 or make
// up half the array, which spreads the cost of shifting over many removals. The second step
// handles slots emptied behind the head, as when WriteQueue sends past a held packet.
void FVoxelNetworkTransportPeer::FPacketQueue::Compact()
{
	if (Head > 0 && (Head >= 1024 || Head * 2 >= Items.Num()))
	{
		Items.RemoveAt(0, Head);
		Head = 0;
	}
	if (NumDead > 64 && NumDead * 2 >= Items.Num())
	{
		// Everything before the head is empty too, so the head moves to the front.
		Items.RemoveAll([](const FPacketRef& Packet) { return !Packet; });
		Head = 0;
		NumDead = 0;
	}
}

FVoxelNetworkTransportPeer::FVoxelNetworkTransportPeer(FVoxelNetworkTransport& InTransport, int32 InPeerNumber, const FString& ConnectionName,
	FVoxelNetworkTransport::FSendDatagram InSendDatagram, FVoxelNetworkTransport::FReceiveMessage InReceiveMessage)
	: Name(FString::Printf(TEXT("%s %s [Peer %d]"), *InTransport.Name, *ConnectionName, InPeerNumber))
	, PeerNumber(InPeerNumber)
	, Transport(&InTransport)
	, SendDatagram(MoveTemp(InSendDatagram))
	, ReceiveMessage(MoveTemp(InReceiveMessage))
{
}

FVoxelNetworkTransportPeer::~FVoxelNetworkTransportPeer() = default;

void FVoxelNetworkTransportPeer::WarnOnce(const TCHAR* Reason)
{
	if (!ReportedReasons.Contains(Reason))
	{
		ReportedReasons.Add(Reason);
		UE_LOG(LogVoxel, Warning, TEXT("%s: %s; dropped"), *Name, Reason);
	}
}

bool FVoxelNetworkTransportPeer::CanHoldReassembly(int64 Charge)
{
	if (ReassemblyBytes + Charge > FVoxelNetworkTransport::MaxReassemblyBytes)
	{
		WarnOnce(TEXT("more incomplete messages than the reassembly limit allows"));
		return false;
	}
	if (!Transport)
	{
		return true;
	}
	// Half the total is shared equally: a peer within its share is never refused, so small
	// messages always get through. The other half is lent to one peer at a time, until it is
	// back within its share: a message larger than a share completes rather than all peers
	// holding parts of messages none can finish.
	const int64 Total = FMath::Max<int64>(Transport->Settings->MaxTotalReassemblyBytes, 0);
	const auto ReportTotal = [&]
	{
		if (!Transport->bReportedTotalReassembly)
		{
			Transport->bReportedTotalReassembly = true;
			UE_LOG(LogVoxel, Warning, TEXT("%s: the incomplete messages of all peers reach the total reassembly limit of %lld bytes; fragments past it are refused until messages complete"),
				*Name, (long long)Total);
		}
	};
	// Peers that joined earlier may still hold what their larger share allowed then: the total
	// holds whatever the shares say.
	if (Transport->TotalReassemblyBytes + Charge > Total)
	{
		ReportTotal();
		return false;
	}
	int32 NumPeers = 0;
	for (const TSharedPtr<FVoxelNetworkTransportPeer>& Peer : Transport->Peers)
	{
		NumPeers += Peer ? 1 : 0;
	}
	// With a total of 1000 and 4 peers, Share is 125 and Lent is 500, so the borrower may hold up
	// to 625. Share shrinks as peers join.
	const int64 Share = Total / 2 / FMath::Max(NumPeers, 1);
	const int64 Lent = Total - Share * FMath::Max(NumPeers, 1);
	if (ReassemblyBytes + Charge <= Share)
	{
		return true;
	}
	const TSharedPtr<FVoxelNetworkTransportPeer> Borrower = Transport->Peers.IsValidIndex(Transport->ReassemblyBorrower) ? Transport->Peers[Transport->ReassemblyBorrower] : nullptr;
	// The loan can be taken when its slot is empty, when this peer already has it, or when the
	// borrower has shrunk to its share. Asking has an effect: a yes past the share records this
	// peer as the borrower.
	const bool bLendable = !Borrower || Borrower.Get() == this || Borrower->ReassemblyBytes <= Share;
	if (bLendable && ReassemblyBytes + Charge - Share <= Lent)
	{
		Transport->ReassemblyBorrower = PeerNumber;
		return true;
	}
	ReportTotal();
	return false;
}

void FVoxelNetworkTransportPeer::ChargeReassembly(int64 Delta)
{
	ReassemblyBytes += Delta;
	if (Transport)
	{
		Transport->TotalReassemblyBytes += Delta;
	}
}

void FVoxelNetworkTransportPeer::ChargeUnacknowledged(int64 Delta)
{
	UnacknowledgedBytes += Delta;
	if (Transport)
	{
		Transport->TotalUnacknowledgedBytes += Delta;
	}
}

int64 FVoxelNetworkTransportPeer::GetPacketCost()
{
	// The packet with its reference count, its places in a queue, in flight and among the
	// unacknowledged (with their arrays' slack), and the acknowledgement it waits for.
	return FVoxelNetworkTransportChannel::GetHeapCost(sizeof(FVoxelNetworkTransportPacket) + 32) + 4 * sizeof(FPacketRef) + 128;
}

void FVoxelNetworkTransportPeer::ReleaseFragment(FVoxelNetworkTransportPacket& Packet)
{
	if (Packet.Message)
	{
		// The charge covers the whole message and is given back once, with its last fragment,
		// since the packets share one byte array until then.
		if (--Packet.Message->NumUnacked == 0)
		{
			ChargeUnacknowledged(-Packet.Message->Charge);
		}
		Packet.Message.Reset();
	}
}

void FVoxelNetworkTransportPeer::ReleaseAll()
{
	// Gives back the peer's whole charge at once. The messages below are therefore reset directly:
	// ReleaseFragment would subtract their charges a second time.
	ChargeUnacknowledged(-UnacknowledgedBytes);
	for (FPacketQueue* Queue : {&DataQueue, &ControlQueue, &InFlight})
	{
		for (const FPacketRef& Packet : Queue->Items)
		{
			if (Packet)
			{
				Packet->bDone = true;
				Packet->Message.Reset();
			}
		}
		Queue->Items.Empty();
		Queue->Head = 0;
		Queue->NumDead = 0;
	}
	Unacked.Empty();
	AckQueue.Empty();
	AckHead = 0;
	InFlightBytes = 0;
	InFlightCount = 0;
	NumUnackedData = 0;
	for (const TSharedPtr<FVoxelNetworkTransportChannel>& Channel : SubChannels)
	{
		if (Channel)
		{
			Channel->ReleaseReassembly(*this);
		}
	}
}

bool FVoxelNetworkTransportPeer::HasTimedOutReassembly(int32 Now) const
{
	for (const TSharedPtr<FVoxelNetworkTransportChannel>& Channel : SubChannels)
	{
		if (Channel && Channel->HasIncompleteMessageOlderThan(Now, FVoxelNetworkTransport::ReassemblyTimeoutMs))
		{
			return true;
		}
	}
	return false;
}

FVoxelNetworkTransportChannel& FVoxelNetworkTransportPeer::FindOrAddSubChannel(uint8 Index)
{
	if (!SubChannels[Index])
	{
		SubChannels[Index] = MakeShared<FVoxelNetworkTransportChannel>(Name, Index);
	}
	return *SubChannels[Index];
}

int32 FVoxelNetworkTransportPeer::GetWindow() const
{
	const FVoxelNetworkTransportSettings& Settings = *Transport->Settings;
	// The lower of the two rates sets the window: 1000000 gives 78125 bytes, and a Backoff of 0.2
	// cuts that to 62500. A rate of 1000 would give 78 and is raised to 4096. The last line keeps
	// room for one full datagram whatever the backoff.
	int64 Window = FMath::Min<int64>(Settings.OutgoingRateLimit, GrantedRate) * 10 / 128;
	Window = FMath::Max<int64>(Window, 4096);
	Window = FMath::RoundToInt64(double(Window) * (1.0 - Backoff));
	return int32(FMath::Max<int64>(Window, Settings.MaxDatagramSize));
}

bool FVoxelNetworkTransportPeer::SendMessage(int32 SubChannel, const TSharedRef<const TArray<uint8>>& Bytes)
{
	const int32 MaxDatagram = Transport ? Transport->Settings->MaxDatagramSize : 0;
	const int32 FragmentSize = MaxDatagram - FragmentOverhead;
	const TCHAR* Refusal = nullptr;
	if (bRemoved || !Transport)
	{
		Refusal = TEXT("the peer was removed");
	}
	else if (SubChannel < 0 || SubChannel > FVoxelNetworkTransport::MaxSubChannel)
	{
		Refusal = TEXT("no such sub-channel");
	}
	else if (MaxDatagram < MinDatagramSize || MaxDatagram > VoxelNetworkDatagram::MaxDatagramSize)
	{
		Refusal = TEXT("the datagram size does not allow fragments");
	}
	else if (Bytes->Num() < 1 || Bytes->Num() > FVoxelNetworkTransport::MaxMessageSize)
	{
		Refusal = TEXT("empty or larger than a message may be");
	}
	else if ((int64(Bytes->Num()) + FragmentSize - 1) / FragmentSize > FVoxelNetworkTransport::MaxFragments)
	{
		Refusal = TEXT("more fragments than a message may have");
	}
	if (Refusal)
	{
		UE_LOG(LogVoxel, Warning, TEXT("%s: message of %d bytes on sub-channel %d not sent: %s"), *Name, Bytes->Num(), SubChannel, Refusal);
		return false;
	}

	const int32 NumFragments = (Bytes->Num() + FragmentSize - 1) / FragmentSize;
	const int32 NumBytes = Bytes->Num();
	// Shared bytes are counted whole, with their array's slack, for each send: what a peer can
	// make this side hold stays within the bound however the bytes are shared.
	const int64 Charge = FVoxelNetworkTransportChannel::GetHeapCost(Bytes->GetAllocatedSize()) + int64(NumFragments) * GetPacketCost();
	if (UnacknowledgedBytes + Charge > FVoxelNetworkTransport::MaxUnacknowledgedBytes)
	{
		Transport->DropPeer(*this, FString::Printf(TEXT("a message of %d bytes would take what it has queued and not acknowledged past %lld bytes"),
			NumBytes, (long long)FVoxelNetworkTransport::MaxUnacknowledgedBytes));
		return false;
	}
	// All peers together: the one holding the most gives way, so that a peer that takes nothing
	// does not lose its messages to those that do not acknowledge theirs.
	while (Transport->TotalUnacknowledgedBytes + Charge > FMath::Max<int64>(Transport->Settings->MaxTotalUnacknowledgedBytes, 0))
	{
		// Another peer must hold strictly more to be chosen, so a tie drops the sender. A drop
		// releases the chosen peer's charge, so the loop ends when the message fits or this peer
		// is the one to go.
		FVoxelNetworkTransportPeer* Largest = this;
		for (const TSharedPtr<FVoxelNetworkTransportPeer>& Peer : Transport->Peers)
		{
			if (Peer && Peer->UnacknowledgedBytes > Largest->UnacknowledgedBytes)
			{
				Largest = Peer.Get();
			}
		}
		Transport->DropPeer(*Largest, FString::Printf(TEXT("it holds the most of what all peers have queued and not acknowledged, %lld bytes, and a message of %d bytes would take the total past %lld bytes"),
			(long long)Largest->UnacknowledgedBytes, NumBytes, (long long)Transport->Settings->MaxTotalUnacknowledgedBytes));
		if (Largest == this)
		{
			return false;
		}
	}

	FVoxelNetworkTransportChannel& Channel = FindOrAddSubChannel(uint8(SubChannel));
	const TSharedRef<FVoxelNetworkTransportMessage> Message = MakeShared<FVoxelNetworkTransportMessage>(FVoxelNetworkTransportMessage{Bytes, NumFragments, Charge});
	ChargeUnacknowledged(Charge);
	FMessageWord MessageWord;
	// QueuePacket hands out the next sequence per fragment, so fragment i carries MessageId + i.
	// With Sequence at 10, three fragments get 11, 12 and 13. Nothing else may be queued on this
	// sub-channel in between, or the receiver would expect the next message at the wrong
	// identifier.
	MessageWord.MessageId = uint16(Channel.Sequence + 1);
	MessageWord.TotalSize = NumBytes;
	MessageWord.FragmentCount = NumFragments;
	for (int32 Fragment = 0; Fragment < NumFragments; ++Fragment)
	{
		const FPacketRef Packet = MakeShared<FVoxelNetworkTransportPacket>();
		Packet->Kind = ERecordKind::Data;
		Packet->SubChannel = uint8(SubChannel);
		Packet->Message = Message;
		Packet->MessageWord = MessageWord;
		Packet->FragmentWord.Index = Fragment;
		Packet->FragmentWord.Offset = Fragment * FragmentSize;
		Packet->FragmentWord.Size = FMath::Min(FragmentSize, NumBytes - Fragment * FragmentSize);
		QueuePacket(Packet);
	}
	return true;
}

void FVoxelNetworkTransportPeer::QueuePacket(FPacketRef Packet)
{
	// Counted once, for ShareOutgoingBudget: resends go back to a queue from ProcessTimeouts
	// without passing here.
	QueuedBytes += Packet->GetWireSize();
	if (Packet->SubChannel != ControlSubChannel)
	{
		FVoxelNetworkTransportChannel& Channel = FindOrAddSubChannel(Packet->SubChannel);
		Packet->Sequence = ++Channel.Sequence;
	}
	else
	{
		Packet->Sequence = ++ControlSequence;
	}
	(Packet->GetPayloadSize() > 0 ? DataQueue : ControlQueue).Add(MoveTemp(Packet));
}

void FVoxelNetworkTransportPeer::QueueControl(uint8 Kind, int32 GrantedRateValue, int32 OutgoingLimit)
{
	const FPacketRef Packet = MakeShared<FVoxelNetworkTransportPacket>();
	Packet->Kind = ERecordKind(Kind);
	Packet->SubChannel = ControlSubChannel;
	Packet->GrantedRate = GrantedRateValue;
	Packet->OutgoingLimit = OutgoingLimit;
	QueuePacket(Packet);
}

void FVoxelNetworkTransportPeer::QueueAck(uint8 SubChannel, uint16 Sequence, uint16 Timestamp)
{
	AckQueue.Add(FAck{SubChannel, Sequence, Timestamp});
	QueuedBytes += AckBytes;
}

// Tests only the first send of a block's first sequence; WriteQueue then holds the sub-channel's
// later packets behind it. The previous block must not have all 4096 packets outstanding, and this
// block and the nine after it must have none. For sequence 8192, in block 2, blocks 2 to 11 must
// be empty, while 12 to 15, 0 and 1, the six before it on the wrapping scale, may still have
// packets out. The receiver in turn takes messages up to six blocks ahead of LastDelivered.
bool FVoxelNetworkTransportPeer::PassesBlockRule(const FVoxelNetworkTransportPacket& Packet) const
{
	if (Packet.SubChannel == ControlSubChannel || Packet.SendCount > 0 || (Packet.Sequence & ((1 << BlockShift) - 1)) != 0)
	{
		return true;
	}
	const FVoxelNetworkTransportChannel& Channel = *SubChannels[Packet.SubChannel];
	const int32 Block = Packet.Sequence >> BlockShift;
	if (Channel.Outstanding[(Block + NumBlocks - 1) % NumBlocks] > 4095)
	{
		return false;
	}
	for (int32 Offset = 0; Offset <= 9; ++Offset)
	{
		if (Channel.Outstanding[(Block + Offset) % NumBlocks] != 0)
		{
			return false;
		}
	}
	return true;
}

void FVoxelNetworkTransportPeer::InsertInFlight(const FPacketRef& Packet)
{
	TArray<FPacketRef>& Items = InFlight.Items;
	// Deadlines mostly grow, so the place is nearly always the end.
	int32 Position = Items.Num();
	// Steps over empty slots and puts equal deadlines in sending order. The order must hold,
	// because ProcessTimeouts stops at the first live packet that is not yet due.
	while (Position > InFlight.Head && (!Items[Position - 1] || Items[Position - 1]->Deadline > Packet->Deadline))
	{
		--Position;
	}
	Items.Insert(Packet, Position);
}

void FVoxelNetworkTransportPeer::ProcessTimeouts()
{
	const int32 Now = Transport->Settings->Now;
	TArray<FPacketRef>& Items = InFlight.Items;
	while (InFlight.Head < Items.Num())
	{
		FPacketRef& Front = Items[InFlight.Head];
		if (Front && !Front->bDone && Front->bInFlight && Front->Deadline > Now)
		{
			break;
		}
		if (Front && !Front->bDone && Front->bInFlight)
		{
			Front->bInFlight = false;
			// The wait doubles with each time-out, for example 200, 400, 800 ms, and the resend
			// keeps the new value. The packet stays in Unacked, so a late acknowledgement of an
			// earlier copy still settles it.
			Front->Rto = FMath::Min(Front->Rto * 2, MaxRto);
			++Timeouts;
			InFlightBytes -= Front->GetPayloadSize();
			--InFlightCount;
			(Front->GetPayloadSize() > 0 ? DataQueue : ControlQueue).Add(Front);
		}
		Front.Reset();
		++InFlight.Head;
	}
	InFlight.Compact();
}

bool FVoxelNetworkTransportPeer::WriteQueue(FPacketQueue& Queue, TArray<uint8>& Datagram, int32 Capacity, bool& bOutFull)
{
	const FVoxelNetworkTransportSettings& Settings = *Transport->Settings;
	const int32 Window = GetWindow();
	bool bWrote = false;
	bool bHeld[256] = {};
	for (int32 Index = Queue.Head; Index < Queue.Items.Num(); ++Index)
	{
		FPacketRef& Packet = Queue.Items[Index];
		if (!Packet || Packet->bDone)
		{
			if (Packet)
			{
				Packet.Reset();
				++Queue.NumDead;
			}
			continue;
		}
		const int32 Payload = Packet->GetPayloadSize();
		if (TimestampBytes + Packet->GetWireSize() > Capacity)
		{
			// Cut for a larger datagram size than the one set now: it can never go out.
			WarnOnce(TEXT("a fragment larger than the datagram size set after it was queued"));
			Packet->bDone = true;
			// An entry in Unacked means the packet was sent before, so its block and data counts
			// must come down. One that was not yet sent was never counted.
			if (Unacked.Remove(Packet->GetKey()) > 0 && Packet->SubChannel != ControlSubChannel)
			{
				--SubChannels[Packet->SubChannel]->Outstanding[Packet->Sequence >> BlockShift];
				--NumUnackedData;
			}
			ReleaseFragment(*Packet);
			Packet.Reset();
			++Queue.NumDead;
			continue;
		}
		if (Datagram.Num() + Packet->GetWireSize() > Capacity)
		{
			bOutFull = true;
			break;
		}
		// Stopping at the window leaves bOutFull false, so Flush does not ask for another
		// datagram. Packets without payload pass even when the window is full.
		if (Payload > 0 && InFlightBytes + Payload > Window)
		{
			break;
		}
		// A sub-channel whose next block may not start yet sends nothing new past it either:
		// its later packets would fill the blocks the rule waits for, and the held packet could
		// then wait for ever. Resends and other sub-channels go on.
		if (Packet->SendCount == 0 && Packet->SubChannel != ControlSubChannel && bHeld[Packet->SubChannel])
		{
			continue;
		}
		if (!PassesBlockRule(*Packet))
		{
			bHeld[Packet->SubChannel] = true;
			continue;
		}

		Write(Datagram, uint8(Packet->Kind));
		Write(Datagram, Packet->SubChannel);
		Write(Datagram, Packet->Sequence);
		switch (Packet->Kind)
		{
		case ERecordKind::Data:
			Write(Datagram, Packet->MessageWord.Pack());
			Write(Datagram, Packet->FragmentWord.Pack());
			Datagram.Append(Packet->Message->Bytes->GetData() + Packet->FragmentWord.Offset, Payload);
			break;
		case ERecordKind::KeepAlive:
			Write(Datagram, uint8(0));
			break;
		case ERecordKind::RateInfo:
			Write(Datagram, Packet->GrantedRate);
			Write(Datagram, Packet->OutgoingLimit);
			break;
		default:
			checkNoEntry();
		}

		// A resend is already in Unacked and in the counts. Counting it again would leave its
		// block occupied after the acknowledgement, and PassesBlockRule would wait on it.
		if (Packet->SendCount == 0)
		{
			Packet->FirstSendTime = Settings.Now;
			Unacked.Add(Packet->GetKey(), Packet);
			if (Packet->SubChannel != ControlSubChannel)
			{
				++SubChannels[Packet->SubChannel]->Outstanding[Packet->Sequence >> BlockShift];
				if (NumUnackedData++ == 0)
				{
					UnackedSince = Settings.Now;
				}
			}
		}
		Packet->LastSendTime = Settings.Now;
		++Packet->SendCount;
		if (Packet->Rto == 0)
		{
			// Set at the first send only, so a doubled value survives the resend. Srtt 150 with
			// Rttvar 30 gives 270 ms; 40 with 20 gives 120, which is raised to 200.
			Packet->Rto = FMath::Clamp(Srtt + 4 * Rttvar, MinRto, MaxRto);
		}
		Packet->Deadline = Packet->LastSendTime + Packet->Rto;
		Packet->bInFlight = true;
		InFlightBytes += Payload;
		++InFlightCount;
		InsertInFlight(Packet);
		bWrote = true;

		Packet.Reset();
		++Queue.NumDead;
	}
	// NumDead covers the slots from Head on, so it falls as Head passes empty ones.
	while (Queue.Head < Queue.Items.Num() && !Queue.Items[Queue.Head])
	{
		++Queue.Head;
		--Queue.NumDead;
	}
	Queue.Compact();
	return bWrote;
}

bool FVoxelNetworkTransportPeer::WritePackets(TArray<uint8>& Datagram, int32 Capacity)
{
	bool bFull = false;
	WriteQueue(ControlQueue, Datagram, Capacity, bFull);
	if (!bFull)
	{
		WriteQueue(DataQueue, Datagram, Capacity, bFull);
	}
	return bFull;
}

bool FVoxelNetworkTransportPeer::BuildDatagram(bool bResend)
{
	const FVoxelNetworkTransportSettings& Settings = *Transport->Settings;
	const int32 Capacity = FMath::Min(Settings.MaxDatagramSize, VoxelNetworkDatagram::MaxDatagramSize);
	TArray<uint8> Datagram;
	Datagram.Reserve(Capacity);
	// Low 16 bits of the send time. The receiver echoes them, and ApplyAck restores the upper
	// half.
	Write(Datagram, uint16(Settings.Now & 0xFFFF));

	bool bFull = false;
	// Acknowledgements are written once and not tracked: if this datagram is lost, the packet
	// comes again and is acknowledged again. AckHead keeps the place when the rest must wait for
	// the next datagram.
	while (AckHead < AckQueue.Num())
	{
		if (Datagram.Num() + AckBytes > Capacity)
		{
			bFull = true;
			break;
		}
		const FAck& Ack = AckQueue[AckHead++];
		Write(Datagram, uint8(ERecordKind::Ack));
		Write(Datagram, Ack.SubChannel);
		Write(Datagram, Ack.Sequence);
		Write(Datagram, Ack.Timestamp);
	}
	if (AckHead == AckQueue.Num())
	{
		AckQueue.Reset();
		AckHead = 0;
	}

	if (bResend)
	{
		ProcessTimeouts();
	}
	if (!bFull)
	{
		bFull = WritePackets(Datagram, Capacity);
	}
	// With nothing in flight, no acknowledgement would come back to measure the delay. The
	// KeepAlive normally joins this datagram and then counts as in flight, which holds off another
	// until it is acknowledged or times out.
	if (!bFull && InFlightCount == 0 && Settings.bKeepAlive && Settings.Now - LastAckTime >= 500 && Datagram.Num() + 4 <= Capacity)
	{
		QueueControl(uint8(ERecordKind::KeepAlive), 0, 0);
		bFull = WritePackets(Datagram, Capacity);
	}

	if (Datagram.Num() > TimestampBytes)
	{
		LastDatagramTime = Settings.Now;
		++Transport->DatagramsSinceBudget;
		SendDatagram(MoveTemp(Datagram));
	}
	return bFull;
}

void FVoxelNetworkTransportPeer::ReceiveDatagram(const TArray<uint8>& Datagram)
{
	if (Datagram.Num() < TimestampBytes + 4)
	{
		WarnOnce(TEXT("a datagram too short to hold a record"));
		return;
	}
	FReader Reader{Datagram.GetData(), Datagram.Num()};
	uint16 Timestamp = 0;
	Reader.Read(Timestamp);
	// The sender may destroy this peer from a message callback.
	const TSharedRef<FVoxelNetworkTransportPeer> KeepAlive = AsShared();
	while (Reader.Remaining() >= 4 && !bRemoved)
	{
		uint8 KindByte = 0;
		Reader.Read(KindByte);
		if (KindByte > uint8(ERecordKind::RateInfo))
		{
			// A record's length depends on its kind, so whatever follows an unknown one cannot be
			// located. Records already handled keep their effect.
			WarnOnce(TEXT("an unknown record kind ends its datagram"));
			return;
		}
		const ERecordKind Kind = ERecordKind(KindByte);
		if (Reader.Remaining() < HeaderBytes(Kind) - 1)
		{
			WarnOnce(TEXT("a record header runs past its datagram"));
			return;
		}
		uint8 SubChannel = 0;
		uint16 Sequence = 0;
		Reader.Read(SubChannel);
		Reader.Read(Sequence);
		switch (Kind)
		{
		case ERecordKind::Data:
		{
			uint64 MessageBits = 0;
			uint64 FragmentBits = 0;
			Reader.Read(MessageBits);
			Reader.Read(FragmentBits);
			const FMessageWord Message = FMessageWord::Unpack(MessageBits);
			const FFragmentWord Fragment = FFragmentWord::Unpack(FragmentBits);
			if (Fragment.Size > Reader.Remaining())
			{
				WarnOnce(TEXT("a fragment runs past its datagram"));
				return;
			}
			const uint8* FragmentBytes = Datagram.GetData() + Reader.Pos;
			// Moves past the bytes before the checks, so that a refused fragment still leaves the
			// reader at the next record.
			Reader.Pos += Fragment.Size;
			bool bAcknowledge = true;
			if (SubChannel == ControlSubChannel || Message.TotalSize > FVoxelNetworkTransport::MaxMessageSize || Message.FragmentCount > FVoxelNetworkTransport::MaxFragments
				|| Message.FragmentCount < 1 || Fragment.Index >= Message.FragmentCount || int64(Fragment.Offset) + Fragment.Size > Message.TotalSize)
			{
				// bAcknowledge stays true: the same record would fail again, and the
				// acknowledgement lets the sender stop repeating it.
				WarnOnce(TEXT("a data record with an impossible sub-channel, size or fragment"));
			}
			else
			{
				bAcknowledge = FindOrAddSubChannel(SubChannel).ReceiveFragment(*this, Message, Fragment, FragmentBytes);
			}
			if (bRemoved)
			{
				return;
			}
			if (SubChannel != ControlSubChannel)
			{
				// Read after ReceiveFragment, which may have moved LastDelivered. Sequences 0 to 6
				// blocks ahead are within reach, and from 9 up they count as old ones whose
				// acknowledgement may have been lost. Those 7 or 8 ahead fit neither case and go
				// unacknowledged.
				const int32 Ahead = FindOrAddSubChannel(SubChannel).BlocksAhead(Sequence);
				bAcknowledge &= Ahead != 7 && Ahead != 8;
			}
			if (bAcknowledge)
			{
				QueueAck(SubChannel, Sequence, Timestamp);
			}
			break;
		}
		case ERecordKind::Ack:
		{
			uint16 Echoed = 0;
			Reader.Read(Echoed);
			ApplyAck(SubChannel, Sequence, Echoed);
			break;
		}
		case ERecordKind::KeepAlive:
		{
			uint8 Unused = 0;
			Reader.Read(Unused);
			QueueAck(SubChannel, Sequence, Timestamp);
			break;
		}
		case ERecordKind::RateInfo:
		{
			int32 Granted = 0;
			int32 RemoteLimit = 0;
			Reader.Read(Granted);
			Reader.Read(RemoteLimit);
			if (Granted < 0 || RemoteLimit < 0)
			{
				WarnOnce(TEXT("a negative rate"));
				break;
			}
			GrantedRate = Granted;
			RemoteMaxRate = RemoteLimit;
			// The first RateInfo makes this peer one of those that share the incoming limit, so
			// the shares of all must be announced anew at the next Tick.
			if (!bRateInfoReceived)
			{
				bRateInfoReceived = true;
				Transport->bRateInfoDirty = true;
			}
			QueueAck(SubChannel, Sequence, Timestamp);
			break;
		}
		}
	}
	if (Reader.Remaining() > 0 && !bRemoved)
	{
		WarnOnce(TEXT("bytes after the last record"));
	}
}

void FVoxelNetworkTransportPeer::ApplyAck(uint8 SubChannel, uint16 Sequence, uint16 EchoedTimestamp)
{
	const int32 Now = Transport->Settings->Now;
	// Puts the upper half of the current time onto the echoed lower half. If the lower half has
	// wrapped since sending, that lands 65536 too late: at 0x12340010 an echo of 0xFFF0 gives
	// 0x1234FFF0, corrected to 0x1233FFF0, a delay of 32 ms.
	int32 SendTime = int32((uint32(Now) & 0xFFFF0000u) | EchoedTimestamp);
	if ((EchoedTimestamp & 0x8000) && !(Now & 0x8000))
	{
		SendTime -= 65536;
	}
	if (SendTime > Now)
	{
		return;
	}
	// The echo names the datagram that arrived, so a resent packet is not measured from its first
	// send.
	const int32 Rtt = FMath::Max(1, Now - SendTime);
	LastAckTime = Now;

	// The first sample seeds the estimates directly. With the platform clock, which GetTime starts
	// at 100000000, it also ends a window below, so a baseline exists at once.
	if (WindowStart == 0)
	{
		Srtt = Rtt;
		Rttvar = Rtt / 2;
	}
	else
	{
		// Must come before Srtt changes, as it measures the distance from the old mean. With Srtt
		// 40, Rttvar 20 and a sample of 80, Rttvar becomes 20 - 5 + 10 = 25, then Srtt becomes 45.
		Rttvar = Rttvar - Rttvar / 4 + FMath::Abs(Srtt - Rtt) / 4;
		Srtt = Srtt + (Rtt - Srtt) / 8;
	}
	WindowMinSrtt = FMath::Min(WindowMinSrtt, Srtt);
	WindowMaxRttvar = FMath::Max(WindowMaxRttvar, Rttvar);
	if (Now - WindowStart >= 5000)
	{
		// The baseline is the lowest smoothed delay and the highest variation of the window just
		// ended, so a queue building up on the link shows as a rise against it.
		WindowStart = Now;
		BaselineSrtt = WindowMinSrtt;
		BaselineRttvar = FMath::Max(1, WindowMaxRttvar);
		WindowMinSrtt = Srtt;
		WindowMaxRttvar = Rttvar;
	}

	// With a baseline of 100 and a variation of 10, a delay above 120 ms adds 0.06, one of 100 or
	// less takes 0.06 off, and those between change nothing. GetWindow scales the window by 1 -
	// Backoff.
	double Candidate = Backoff;
	if (BaselineSrtt <= BaselineRttvar)
	{
		Candidate = 0.0;
	}
	else if (Rtt > BaselineSrtt + 2 * BaselineRttvar)
	{
		Candidate = Backoff + 0.06;
	}
	else if (Rtt <= BaselineSrtt)
	{
		Candidate = Backoff - 0.06;
	}
	// The floor is applied last, so good delays cannot lift a peer above the share
	// ShareOutgoingBudget gave it.
	Backoff = FMath::Max(FMath::Min(Candidate, MaxBackoff), BackoffFloor);

	// Only a packet still waiting for its acknowledgement counts down its block: a second
	// acknowledgement of the same packet must not.
	FPacketRef Packet;
	if (!Unacked.RemoveAndCopyValue((uint32(SubChannel) << 16) | Sequence, Packet))
	{
		return;
	}
	// A queue or InFlight may still refer to the packet. The mark makes WriteQueue and
	// ProcessTimeouts discard it when they reach it, which avoids a search here.
	Packet->bDone = true;
	// A packet that timed out and waits for its resend has already left the in-flight counts.
	if (Packet->bInFlight)
	{
		Packet->bInFlight = false;
		InFlightBytes -= Packet->GetPayloadSize();
		--InFlightCount;
	}
	if (SubChannel != ControlSubChannel)
	{
		--SubChannels[SubChannel]->Outstanding[Sequence >> BlockShift];
		--NumUnackedData;
		// Progress restarts the time-out that DropTimedOutPeers checks, even while other packets
		// remain unacknowledged.
		UnackedSince = Now;
	}
	ReleaseFragment(*Packet);
}
