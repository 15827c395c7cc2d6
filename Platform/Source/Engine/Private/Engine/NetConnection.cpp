/*
 * Carries channel bunches over packets that may be lost, repeated or reordered. FlushNet packs
 * queued bunches and acknowledgements into numbered packets, and ReceivedRawPacket checks and
 * parses a packet, drops repeats and delivers its bunches to the channels. Reliable bunches have
 * their own sequence: the sender keeps each one until it is acknowledged, and the receiver holds
 * early ones until the gap before them is filled. InitConnection must run first, since it sets the
 * driver whose clock times resends and keep-alives.
 */
#include "Engine/NetConnection.h"

#include "Engine/NetDriver.h"
#include "Net/DataBunch.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Little-endian writes and bounded reads over one packet.
	void WriteBytes(TArray<uint8>& Out, const void* Data, int32 Num)
	{
		Out.Append(static_cast<const uint8*>(Data), Num);
	}
	template <typename T>
	void WriteValue(TArray<uint8>& Out, T Value)
	{
		WriteBytes(Out, &Value, sizeof(T));
	}

	// A read that does not fit fails without moving Pos, so a short packet ends parsing instead of
	// being read past its end.
	struct FPacketReader
	{
		const uint8* Data;
		int32 Num;
		int32 Pos = 0;

		template <typename T>
		bool Read(T& Value)
		{
			if (Num - Pos < int32(sizeof(T)))
			{
				return false;
			}
			FMemory::Memcpy(&Value, Data + Pos, sizeof(T));
			Pos += sizeof(T);
			return true;
		}
	};

	// The first byte of a packet has the kind in its low two bits and the number of
	// acknowledgements above: 5 of them add 5 << 2 = 20.
	constexpr uint8 KindMask = 0x03;
	constexpr int32 AckCountShift = 2;
	// The first byte of a bunch has the channel in its low five bits and the flags above: a
	// reliable bunch on channel 3 starts with 0x23.
	constexpr uint8 ChannelMask = 0x1F;
	constexpr uint8 FlagReliable = 0x20;
	constexpr uint8 FlagClose = 0x40;
	// Channel index with flags, and size.
	constexpr int32 BunchHeaderBytes = 3;
	// Keeps channel indexes within five bits and acknowledgement counts within six; larger values
	// would spill into the flags or be cut off.
	static_assert(UNetConnection::MaxChannels <= ChannelMask + 1 && UNetConnection::MaxAcksPerPacket < (1 << (8 - AckCountShift)));
}

void UNetConnection::InitConnection(UNetDriver* InDriver, const FString& InDescription)
{
	Driver = InDriver;
	Description = InDescription;
	State = USOCK_Open;
	LastReceiveTime = Driver->GetElapsedTime();
	OpenTime = LastReceiveTime;
	const bool bServerSide = Driver->IsServer();
	for (int32 Index = 0; Index < Driver->ChannelDefinitions.Num(); ++Index)
	{
		const FChannelDefinition& Definition = Driver->ChannelDefinitions[Index];
		// Each end opens the channels marked for its own role, without waiting for the other.
		if (!(bServerSide ? Definition.bInitialServer : Definition.bInitialClient))
		{
			continue;
		}
		const int32 ChIndex = Driver->GetChannelIndex(Index);
		UClass* Class = Driver->GetChannelClass(Index);
		if (ChIndex < 0 || !Class || !Class->IsChildOf(UChannel::StaticClass()))
		{
			UE_LOG(LogNet, Warning, TEXT("%s: channel %s has no index or class; not opened"), *Description, *Definition.ChannelName.ToString());
			continue;
		}
		// Slots skipped by growing the array stay null, meaning no channel is open there.
		if (Channels.Num() <= ChIndex)
		{
			Channels.SetNum(ChIndex + 1);
		}
		UChannel* Channel = NewObject<UChannel>(this, Class);
		Channel->Connection = this;
		Channel->ChIndex = ChIndex;
		Channel->ChName = Definition.ChannelName;
		Channels[ChIndex] = Channel;
	}
}

void UNetConnection::Close()
{
	if (State == USOCK_Closed)
	{
		return;
	}
	if (State == USOCK_Open)
	{
		SendControlPacket(EPacketKind::Close);
	}
	// Set before the channels close, so whatever OnClosed tries to send is refused by QueueBunch.
	State = USOCK_Closed;
	for (int32 Index = 0; Index < Channels.Num(); ++Index)
	{
		CloseChannel(Index);
	}
	PendingReliable.Empty();
	PendingUnreliable.Empty();
	ReliableAhead.Empty();
}

void UNetConnection::CloseChannel(int32 ChIndex)
{
	if (UChannel* Channel = GetChannel(ChIndex))
	{
		// The slot is emptied before OnClosed runs, while the channel keeps its connection until
		// afterwards, so OnClosed can still use it.
		Channels[ChIndex] = nullptr;
		Channel->Closing = true;
		Channel->Broken = true;
		Channel->OnClosed();
		Channel->Connection = nullptr;
	}
}

void UNetConnection::SendControlPacket(EPacketKind Kind)
{
	TArray<uint8> Packet;
	WriteValue(Packet, uint8(Kind));
	SendPacket(Packet);
}

void UNetConnection::SendPacket(const TArray<uint8>& Packet)
{
	LowLevelSend(Packet);
	++NumPacketsSent;
	NumBytesSent += Packet.Num();
	LastSendTime = Driver ? Driver->GetElapsedTime() : 0.0;
}

// Logs each reason once per connection, so a stream of bad packets does not flood the log.
void UNetConnection::WarnOnce(const TCHAR* Reason)
{
	if (!ReportedReasons.Contains(Reason))
	{
		ReportedReasons.Add(Reason);
		UE_LOG(LogNet, Warning, TEXT("%s: %s; packet dropped"), *Description, Reason);
	}
}

bool UNetConnection::MarkPacketReceived(uint16 Sequence)
{
	// Sequences wrap: the one ahead is the one less than half the range in front.
	const int16 Ahead = int16(uint16(Sequence - HighestPacketReceived));
	// The signed difference handles the wrap: after 65535, packet 2 counts as 3 ahead.
	if (Ahead > 0)
	{
		// Bit n of the mask stands for the packet n behind the highest. Shifting a 64-bit value by
		// 64 or more is undefined, so a jump that large clears the mask instead.
		ReceivedPacketMask = Ahead >= 64 ? 0 : ReceivedPacketMask << Ahead;
		ReceivedPacketMask |= 1;
		HighestPacketReceived = Sequence;
		return true;
	}
	const int32 Behind = -int32(Ahead);
	// A packet too old for the mask is treated like a repeat, as there is no telling whether it
	// came before. With 100 as the highest, packet 97 tests bit 3.
	if (Behind >= 64 || (ReceivedPacketMask & (uint64(1) << Behind)))
	{
		return false;
	}
	ReceivedPacketMask |= uint64(1) << Behind;
	return true;
}

// Parses the whole packet before the caller acts on any of it, so an error near the end means
// nothing is applied. The parsed bunches point into Data and are valid only as long as it is.
bool UNetConnection::ParseDataPacket(const uint8* Data, int32 Num, uint16& OutSequence, TArray<uint32>& OutAcks, TArray<FParsedBunch>& OutBunches)
{
	FPacketReader Reader{Data, Num, 1};
	if (!Reader.Read(OutSequence))
	{
		WarnOnce(TEXT("truncated packet header"));
		return false;
	}
	const int32 NumAcks = Data[0] >> AckCountShift;
	for (int32 Index = 0; Index < NumAcks; ++Index)
	{
		uint32 Sequence = 0;
		if (!Reader.Read(Sequence))
		{
			WarnOnce(TEXT("truncated acknowledgements"));
			return false;
		}
		OutAcks.Add(Sequence);
	}
	while (Reader.Pos < Num)
	{
		FParsedBunch Bunch;
		uint8 Flags = 0;
		uint16 Size = 0;
		if (!Reader.Read(Flags) || ((Flags & FlagReliable) && !Reader.Read(Bunch.Sequence)) || !Reader.Read(Size))
		{
			WarnOnce(TEXT("truncated bunch header"));
			return false;
		}
		const int32 ChIndex = Flags & ChannelMask;
		// Rejects the one unused flag bit and reliable sequence 0 along with values out of range.
		if (ChIndex >= MaxChannels || (Flags & ~(ChannelMask | FlagReliable | FlagClose)) || Size > FOutBunch::MaxBytes || ((Flags & FlagReliable) && Bunch.Sequence == 0))
		{
			WarnOnce(TEXT("bad bunch header"));
			return false;
		}
		if (Num - Reader.Pos < Size)
		{
			WarnOnce(TEXT("bunch runs past the packet"));
			return false;
		}
		Bunch.ChIndex = ChIndex;
		Bunch.bReliable = (Flags & FlagReliable) != 0;
		Bunch.bClose = (Flags & FlagClose) != 0;
		Bunch.Bytes = TConstArrayView<uint8>(Data + Reader.Pos, Size);
		Reader.Pos += Size;
		OutBunches.Add(Bunch);
	}
	return true;
}

void UNetConnection::ReceivedRawPacket(const uint8* Data, int32 Num)
{
	if (State != USOCK_Open || !Data || Num < 1)
	{
		return;
	}
	if (Num > MaxPacketBytes)
	{
		WarnOnce(TEXT("oversized packet"));
		return;
	}
	const EPacketKind Kind = EPacketKind(Data[0] & KindMask);
	// Only data packets use the upper six bits; for other kinds they must be zero.
	if (Kind != EPacketKind::Data && Data[0] != uint8(Kind))
	{
		WarnOnce(TEXT("unknown packet kind"));
		return;
	}
	if (Kind == EPacketKind::Close)
	{
		if (Num != 1)
		{
			WarnOnce(TEXT("bad close packet"));
			return;
		}
		// The other end is gone: nothing is sent back.
		State = USOCK_Pending;
		Close();
		return;
	}
	if (Kind == EPacketKind::Hello)
	{
		if (Num != 1)
		{
			WarnOnce(TEXT("bad hello packet"));
			return;
		}
		LastReceiveTime = Driver->GetElapsedTime();
		bHeardFromRemote = true;
		return;
	}
	if (Kind != EPacketKind::Data)
	{
		WarnOnce(TEXT("unknown packet kind"));
		return;
	}

	uint16 Sequence = 0;
	TArray<uint32> Acks;
	TArray<FParsedBunch> Bunches;
	// Parsing comes first, so a malformed packet is not recorded as received.
	if (!ParseDataPacket(Data, Num, Sequence, Acks, Bunches) || !MarkPacketReceived(Sequence))
	{
		return;
	}
	LastReceiveTime = Driver->GetElapsedTime();
	// The first data packet a client hears makes its next FlushNet send a packet, even one with
	// nothing in it.
	bAnswerServer |= !bHeardFromRemote && !Driver->IsServer();
	bHeardFromRemote = true;
	bAwaitingHandshake = false;

	for (const uint32 Sequence : Acks)
	{
		PendingReliable.RemoveAll([&](const FPendingReliable& Pending) { return Pending.Sequence == Sequence; });
	}
	for (const FParsedBunch& Bunch : Bunches)
	{
		// Delivering a bunch may close the connection; the rest of the packet is then dropped.
		if (State != USOCK_Open)
		{
			return;
		}
		if (!Bunch.bReliable)
		{
			DeliverBunch(Bunch.ChIndex, Bunch.Bytes, false, Bunch.bClose);
			continue;
		}
		// Every copy is acknowledged again: the earlier acknowledgement may have been lost.
		if (Bunch.Sequence <= LastReliableDelivered || ReliableAhead.Contains(Bunch.Sequence))
		{
			AcksToSend.Add(Bunch.Sequence);
			continue;
		}
		// Limits how much ReliableAhead can hold while a gap stays open.
		if (Bunch.Sequence - LastReliableDelivered > uint32(MaxReliableAhead))
		{
			// Not acknowledged, so the other end sends it again once the gap is filled.
			continue;
		}
		AcksToSend.Add(Bunch.Sequence);
		// If 4 was delivered last and 6 arrives, 6 is acknowledged and held; when 5 comes, the
		// loop below delivers 6 right after it.
		if (Bunch.Sequence != LastReliableDelivered + 1)
		{
			FPendingReliable& Held = ReliableAhead.Add(Bunch.Sequence);
			Held.Sequence = Bunch.Sequence;
			Held.ChIndex = Bunch.ChIndex;
			Held.bClose = Bunch.bClose;
			// Copied, because the parsed bytes belong to the packet and this bunch outlives it.
			Held.Bytes = TArray<uint8>(Bunch.Bytes.GetData(), Bunch.Bytes.Num());
			continue;
		}
		LastReliableDelivered = Bunch.Sequence;
		DeliverBunch(Bunch.ChIndex, Bunch.Bytes, true, Bunch.bClose);
		while (FPendingReliable* Next = ReliableAhead.Find(LastReliableDelivered + 1))
		{
			// Moved out and removed before delivery, since a delivery that closes the connection
			// empties the map and would leave Next dangling.
			const FPendingReliable Held = MoveTemp(*Next);
			ReliableAhead.Remove(Held.Sequence);
			LastReliableDelivered = Held.Sequence;
			DeliverBunch(Held.ChIndex, Held.Bytes, true, Held.bClose);
			if (State != USOCK_Open)
			{
				return;
			}
		}
	}
}

void UNetConnection::DeliverBunch(int32 ChIndex, TConstArrayView<uint8> Bytes, bool bReliable, bool bClose)
{
	// A channel not open here drops what arrives for it.
	UChannel* Channel = GetChannel(ChIndex);
	if (!Channel || Channel->Broken || Channel->bTornOff)
	{
		return;
	}
	FInBunch Bunch(Channel, Bytes, bReliable);
	Channel->ReceivedBunch(Bunch);
	if (bClose)
	{
		// The channel gets the closing bunch's data before it is closed.
		CloseChannel(ChIndex);
	}
}

void UNetConnection::QueueBunch(int32 ChIndex, const TArray<uint8>& Bytes, bool bReliable, bool bClose)
{
	if (State != USOCK_Open || ChIndex < 0 || ChIndex >= MaxChannels || Bytes.Num() > FOutBunch::MaxBytes)
	{
		return;
	}
	++(bReliable ? NumReliableBunchesQueued : NumUnreliableBunchesQueued);
	if (bReliable)
	{
		FPendingReliable& Pending = PendingReliable.AddDefaulted_GetRef();
		// Numbered when queued, so the other end delivers in the order of the QueueBunch calls,
		// whatever order packets arrive in.
		Pending.Sequence = ++LastReliableSent;
		Pending.ChIndex = ChIndex;
		Pending.bClose = bClose;
		Pending.Bytes = Bytes;
	}
	else
	{
		PendingUnreliable.Add(FUnreliable{ChIndex, bClose, Bytes});
	}
}

// Builds at least one packet per call but may leave the last unsent when it has nothing to carry.
// The number of an unsent packet is used up, which looks like a lost packet to the other end.
void UNetConnection::FlushNet()
{
	if (State != USOCK_Open || !Driver)
	{
		return;
	}
	const double Now = Driver->GetElapsedTime();
	// A client repeats its hello on each flush until the server is heard.
	if (!Driver->IsServer() && !bHeardFromRemote)
	{
		SendControlPacket(EPacketKind::Hello);
	}

	TArray<uint8> Packet;
	int32 NumAcksWritten = 0;
	auto StartPacket = [&]
	{
		Packet.Reset();
		const int32 NumAcks = FMath::Min(AcksToSend.Num(), int32(MaxAcksPerPacket));
		WriteValue(Packet, uint8(uint8(EPacketKind::Data) | (NumAcks << AckCountShift)));
		WriteValue(Packet, ++LastPacketSent);
		for (int32 Index = 0; Index < NumAcks; ++Index)
		{
			WriteValue(Packet, AcksToSend[Index]);
		}
		// Dropped as soon as they are written: if this packet is lost, the sender repeats its
		// bunch and it is acknowledged again.
		AcksToSend.RemoveAt(0, NumAcks);
		NumAcksWritten = NumAcks;
	};
	auto WriteBunch = [&](int32 ChIndex, bool bReliable, bool bClose, uint32 Sequence, const TArray<uint8>& Bytes)
	{
		const int32 Needed = BunchHeaderBytes + (bReliable ? 4 : 0) + Bytes.Num();
		// A bunch is not split across packets. A reliable one of 10 bytes needs 3 + 4 + 10 = 17,
		// and if that does not fit, the current packet goes out and a new one begins.
		if (Packet.Num() + Needed > MaxPacketBytes)
		{
			SendPacket(Packet);
			StartPacket();
		}
		WriteValue(Packet, uint8(ChIndex | (bReliable ? FlagReliable : 0) | (bClose ? FlagClose : 0)));
		if (bReliable)
		{
			WriteValue(Packet, Sequence);
		}
		WriteValue(Packet, uint16(Bytes.Num()));
		WriteBytes(Packet, Bytes.GetData(), Bytes.Num());
	};

	StartPacket();
	bool bAnyBunch = false;
	for (FPendingReliable& Pending : PendingReliable)
	{
		// A negative time means not sent yet. Otherwise a bunch goes out again after each resend
		// interval until its acknowledgement removes it.
		if (Pending.LastSendTime < 0.0 || Now - Pending.LastSendTime >= ReliableResendSeconds)
		{
			WriteBunch(Pending.ChIndex, true, Pending.bClose, Pending.Sequence, Pending.Bytes);
			Pending.LastSendTime = Now;
			bAnyBunch = true;
		}
	}
	for (const FUnreliable& Unreliable : PendingUnreliable)
	{
		WriteBunch(Unreliable.ChIndex, false, Unreliable.bClose, 0, Unreliable.Bytes);
		bAnyBunch = true;
	}
	PendingUnreliable.Reset();
	// Acknowledgements beyond one packet's limit go out in further packets.
	while (AcksToSend.Num() > 0)
	{
		SendPacket(Packet);
		StartPacket();
	}
	// An empty packet is still sent as the answer to the server, as the first packet of all, or to
	// keep a quiet connection alive.
	if (bAnyBunch || NumAcksWritten > 0 || bAnswerServer || LastSendTime < 0.0 || Now - LastSendTime >= KeepAliveSeconds)
	{
		SendPacket(Packet);
	}
	bAnswerServer = false;
}
