/*
 * Rebuilds an ordered stream of messages from fragments that may arrive late, twice or out of
 * order. A fragment is checked against its message's layout, its memory cost is worked out and put
 * to the peer, and only then is it stored, either behind the contiguous bytes or aside until the
 * gap closes. Once a message is whole, Deliver hands over as many consecutive messages as are
 * ready. Identifiers are 16-bit sequences that wrap, so order is measured as distance from
 * LastDelivered. Charges must follow the capacity of the arrays, since the peer's limits rest on
 * them.
 */
#include "Network/VoxelNetworkTransportChannel.h"

#include "Network/VoxelNetworkTransportPeer.h"
#include "Templates/AlignmentTemplates.h"

namespace
{
	// The capacity an array of Max elements takes to hold Needed: half as much again, at least
	// Needed, at most Cap.
	int32 GrownCapacity(int32 Max, int32 Needed, int32 Cap)
	{
		if (Needed <= Max)
		{
			return Max;
		}
		// A capacity of 100 that must hold 120 becomes 150, or 130 when Cap is 130. The 64-bit sum
		// keeps the growth from overflowing before Cap applies.
		return int32(FMath::Min<int64>(Cap, FMath::Max<int64>(Needed, int64(Max) + Max / 2)));
	}

	// The size of every fragment but the last, as this fragment gives it, or 0 when the
	// fragment cannot belong to a message cut into equal fragments that end at the total.
	int32 FragmentSizeOf(const VoxelNetworkDatagram::FMessageWord& Message, const VoxelNetworkDatagram::FFragmentWord& Fragment)
	{
		if (Message.FragmentCount == 1)
		{
			return Fragment.Offset == 0 && Fragment.Size == Message.TotalSize && Fragment.Size > 0 ? Fragment.Size : 0;
		}
		const int64 Count = Message.FragmentCount;
		int64 Size = Fragment.Size;
		if (Fragment.Index == Message.FragmentCount - 1)
		{
			// The last fragment may be shorter, so the common size comes from the bytes before it:
			// a total of 2500 in 3 fragments with a last one of 500 gives 2000 / 2 = 1000. A
			// remainder means the cut was not equal.
			const int64 Before = int64(Message.TotalSize) - Fragment.Size;
			if (Fragment.Size <= 0 || Before <= 0 || Before % (Count - 1) != 0)
			{
				return 0;
			}
			Size = Before / (Count - 1);
		}
		// The last fragment must be non-empty and no larger than the others, and the offset must
		// be index times size: in a message cut at 1000, fragment 1 has to start at 1000.
		const int64 Last = int64(Message.TotalSize) - (Count - 1) * Size;
		if (Size <= 0 || Last <= 0 || Last > Size || int64(Fragment.Offset) != int64(Fragment.Index) * Size)
		{
			return 0;
		}
		return int32(Size);
	}
}

FVoxelNetworkTransportChannel::FVoxelNetworkTransportChannel(const FString& PeerName, uint8 InIndex)
	: Name(FString::Printf(TEXT("%s Channel %d"), *PeerName, int32(InIndex)))
	, Index(InIndex)
{
}

int64 FVoxelNetworkTransportChannel::GetHeapCost(int64 Bytes)
{
	if (Bytes <= 0)
	{
		return 0;
	}
	// 32 bytes of the memory layer's block header and alignment, 8 of the allocator's chunk
	// header; blocks from 128 KiB up may be mapped, in whole pages.
	const int64 Chunk = Bytes + 32 + 8;
	// 100 bytes make a chunk of 140 and cost 144. 131032 bytes make a chunk of exactly 128 KiB,
	// which takes the page branch and costs 135168.
	return Chunk >= 128 * 1024 ? Align(Chunk + 8, 4096) : Align(Chunk, 16);
}

int64 FVoxelNetworkTransportChannel::FReassembly::GetHeapCost() const
{
	return FVoxelNetworkTransportChannel::GetHeapCost(Bytes.Max())
		+ FVoxelNetworkTransportChannel::GetHeapCost(AheadBytes.Max())
		+ FVoxelNetworkTransportChannel::GetHeapCost(int64(Ahead.Max()) * sizeof(FAheadFragment));
}

int32 FVoxelNetworkTransportChannel::FindReassembly(uint16 MessageId, bool& bOutFound) const
{
	// The cast to 16 bits makes the distance survive the wrap: with LastDelivered at 65530,
	// identifier 4 is at distance 10 and sorts after 65535, which is at distance 5.
	const uint16 Distance = uint16(MessageId - LastDelivered);
	int32 Low = 0;
	int32 High = Reassembly.Num();
	while (Low < High)
	{
		const int32 Middle = (Low + High) / 2;
		if (uint16(Reassembly[Middle].MessageId - LastDelivered) < Distance)
		{
			Low = Middle + 1;
		}
		else
		{
			High = Middle;
		}
	}
	bOutFound = Low < Reassembly.Num() && Reassembly[Low].MessageId == MessageId;
	return Low;
}

void FVoxelNetworkTransportChannel::UpdateCharges(FVoxelNetworkTransportPeer& Peer, FReassembly* Entry)
{
	// Empty also gives back the list's capacity, so a stream with nothing pending is charged
	// nothing.
	if (Reassembly.Num() == 0)
	{
		Reassembly.Empty();
	}
	const int64 ListCost = GetHeapCost(int64(Reassembly.Max()) * sizeof(FReassembly));
	int64 Delta = ListCost - ChargedListBytes;
	ChargedListBytes = ListCost;
	if (Entry)
	{
		const int64 EntryCost = Entry->GetHeapCost();
		Delta += EntryCost - Entry->ChargedBytes;
		Entry->ChargedBytes = EntryCost;
	}
	if (Delta != 0)
	{
		Peer.ChargeReassembly(Delta);
	}
}

bool FVoxelNetworkTransportChannel::ReceiveFragment(FVoxelNetworkTransportPeer& Peer, const VoxelNetworkDatagram::FMessageWord& MessageWord,
	const VoxelNetworkDatagram::FFragmentWord& FragmentWord, const uint8* Fragment)
{
	const uint16 MessageId = MessageWord.MessageId;
	// Old messages and those too far ahead are what a lossy link makes: ignored quietly.
	const int32 BlocksAheadOfDelivered = BlocksAhead(MessageId);
	// Returning true leaves the acknowledgement to ReceiveDatagram, which applies its own test on
	// the record's sequence. An old message is thus acknowledged again and its sender can stop
	// repeating it.
	if (BlocksAheadOfDelivered < 0 || BlocksAheadOfDelivered > 6 || MessageId == LastDelivered)
	{
		return true;
	}
	const int32 FragmentSize = FragmentSizeOf(MessageWord, FragmentWord);
	if (FragmentSize == 0)
	{
		Peer.WarnOnce(TEXT("a fragment that does not fit its message's layout"));
		return true;
	}

	bool bFound = false;
	const int32 Position = FindReassembly(MessageId, bFound);
	FReassembly* Entry = bFound ? &Reassembly[Position] : nullptr;
	if (Entry && (Entry->FragmentCount != MessageWord.FragmentCount || Entry->TotalSize != MessageWord.TotalSize || Entry->FragmentSize != FragmentSize))
	{
		Peer.WarnOnce(TEXT("a fragment that disagrees with the earlier fragments of its message"));
		return true;
	}
	const int32 FragmentIndex = FragmentWord.Index;
	const int32 Size = FragmentWord.Size;
	int32 AheadPosition = 0;
	if (Entry)
	{
		if (FragmentIndex < Entry->NumInOrder)
		{
			return true;
		}
		// Fragments mostly come in order: the place is nearly always the end.
		AheadPosition = Entry->Ahead.Num();
		if (AheadPosition > 0 && Entry->Ahead.Last().Index >= FragmentIndex)
		{
			int32 Low = 0;
			while (Low < AheadPosition)
			{
				const int32 Middle = (Low + AheadPosition) / 2;
				if (Entry->Ahead[Middle].Index < FragmentIndex)
				{
					Low = Middle + 1;
				}
				else
				{
					AheadPosition = Middle;
				}
			}
		}
		if (AheadPosition < Entry->Ahead.Num() && Entry->Ahead[AheadPosition].Index == FragmentIndex)
		{
			return true;
		}
	}

	// What the entry and the list will cost once the fragment is in, before anything changes.
	const int32 NumInOrder = Entry ? Entry->NumInOrder : 0;
	const int32 BytesMax = Entry ? Entry->Bytes.Max() : 0;
	const int32 BytesNum = Entry ? Entry->Bytes.Num() : 0;
	const int32 AheadBytesMax = Entry ? Entry->AheadBytes.Max() : 0;
	const int32 AheadBytesNum = Entry ? Entry->AheadBytes.Num() : 0;
	const int32 AheadMax = Entry ? Entry->Ahead.Max() : 0;
	const int32 AheadNum = Entry ? Entry->Ahead.Num() : 0;
	const int32 AheadDead = Entry ? Entry->AheadDeadBytes : 0;
	int32 Run = 0;
	int32 RunBytes = 0;
	int32 NewBytesMax = BytesMax;
	int32 NewAheadBytesMax = AheadBytesMax;
	int32 NewAheadMax = AheadMax;
	bool bCompact = false;
	if (FragmentIndex == NumInOrder)
	{
		// The fragment fills the gap, so the stored ones that follow it directly join the message
		// too. With fragment 0 in order and 2, 3 and 5 in Ahead, the arrival of 1 gives a Run of
		// 2, and 5 stays behind.
		while (Run < AheadNum && Entry->Ahead[Run].Index == FragmentIndex + 1 + Run)
		{
			RunBytes += Entry->Ahead[Run].Size;
			++Run;
		}
		NewBytesMax = GrownCapacity(BytesMax, BytesNum + Size + RunBytes, MessageWord.TotalSize);
		if (Run == AheadNum)
		{
			NewAheadBytesMax = 0;
			NewAheadMax = 0;
		}
		else if (AheadDead + RunBytes > AheadBytesNum - AheadDead - RunBytes)
		{
			// Bytes that moved out stay in AheadBytes until they outnumber the live ones. With
			// 1000 stored, none dead and 600 moving out, 600 exceeds 400, so the remaining 400 are
			// copied to a new array.
			bCompact = true;
			NewAheadBytesMax = AheadBytesNum - AheadDead - RunBytes;
			NewAheadMax = AheadNum - Run;
		}
	}
	else
	{
		// The total size is enough as a cap even with dead bytes counted, because a fragment
		// enters AheadBytes at most once.
		NewAheadBytesMax = GrownCapacity(AheadBytesMax, AheadBytesNum + Size, MessageWord.TotalSize);
		NewAheadMax = GrownCapacity(AheadMax, AheadNum + 1, MessageWord.FragmentCount);
	}
	const int32 NewListMax = Entry ? Reassembly.Max() : GrownCapacity(Reassembly.Max(), Reassembly.Num() + 1, MAX_int32);
	const int64 Charge = GetHeapCost(NewBytesMax) + GetHeapCost(NewAheadBytesMax) + GetHeapCost(int64(NewAheadMax) * sizeof(FAheadFragment))
		- (Entry ? Entry->ChargedBytes : 0)
		+ GetHeapCost(int64(NewListMax) * sizeof(FReassembly)) - ChargedListBytes;
	// The refusal comes before an entry is made or grown, so false leaves the stream as it was. A
	// fragment that adds no cost is taken even when the limits are reached.
	if (Charge > 0 && !Peer.CanHoldReassembly(Charge))
	{
		return false;
	}

	if (!Entry)
	{
		Reassembly.Reserve(NewListMax);
		FReassembly NewEntry;
		NewEntry.MessageId = MessageId;
		NewEntry.FragmentCount = MessageWord.FragmentCount;
		NewEntry.TotalSize = MessageWord.TotalSize;
		NewEntry.FragmentSize = FragmentSize;
		NewEntry.FirstTime = Peer.Transport ? Peer.Transport->Settings->Now : 0;
		Reassembly.Insert(MoveTemp(NewEntry), Position);
		Entry = &Reassembly[Position];
	}
	++Entry->NumReceived;
	if (FragmentIndex == Entry->NumInOrder)
	{
		// Reserves the capacity that was priced above; letting Append choose its own growth could
		// cost more than the peer agreed to.
		Entry->Bytes.Reserve(NewBytesMax);
		Entry->Bytes.Append(Fragment, Size);
		for (int32 Index = 0; Index < Run; ++Index)
		{
			const FAheadFragment& Ahead = Entry->Ahead[Index];
			Entry->Bytes.Append(Entry->AheadBytes.GetData() + Ahead.Position, Ahead.Size);
		}
		Entry->NumInOrder += 1 + Run;
		if (Run == AheadNum)
		{
			Entry->AheadBytes.Empty();
			Entry->Ahead.Empty();
			Entry->AheadDeadBytes = 0;
		}
		else if (bCompact)
		{
			TArray<uint8> Compacted;
			Compacted.Reserve(NewAheadBytesMax);
			TArray<FAheadFragment> Kept;
			Kept.Reserve(NewAheadMax);
			for (int32 Index = Run; Index < AheadNum; ++Index)
			{
				const FAheadFragment& Ahead = Entry->Ahead[Index];
				Kept.Add(FAheadFragment{Ahead.Index, Compacted.Num(), Ahead.Size});
				Compacted.Append(Entry->AheadBytes.GetData() + Ahead.Position, Ahead.Size);
			}
			Entry->AheadBytes = MoveTemp(Compacted);
			Entry->Ahead = MoveTemp(Kept);
			Entry->AheadDeadBytes = 0;
		}
		else if (Run > 0)
		{
			Entry->Ahead.RemoveAt(0, Run, EAllowShrinking::No);
			Entry->AheadDeadBytes += RunBytes;
		}
	}
	else
	{
		Entry->AheadBytes.Reserve(NewAheadBytesMax);
		Entry->Ahead.Reserve(NewAheadMax);
		Entry->Ahead.Insert(FAheadFragment{FragmentIndex, Entry->AheadBytes.Num(), Size}, AheadPosition);
		Entry->AheadBytes.Append(Fragment, Size);
	}
	UpdateCharges(Peer, Entry);
	if (Entry->NumReceived == Entry->FragmentCount)
	{
		Deliver(Peer);
	}
	return true;
}

void FVoxelNetworkTransportChannel::Deliver(FVoxelNetworkTransportPeer& Peer)
{
	// The callback may remove the peer, which releases its sub-channels.
	const TSharedRef<FVoxelNetworkTransportChannel> KeepAlive = AsShared();
	const TSharedRef<FVoxelNetworkTransportPeer> KeepPeer = Peer.AsShared();
	while (!Peer.bRemoved && Reassembly.Num() > 0)
	{
		FReassembly& Entry = Reassembly[0];
		if (Entry.MessageId != uint16(LastDelivered + 1) || Entry.NumReceived != Entry.FragmentCount)
		{
			return;
		}
		check(Entry.NumInOrder == Entry.FragmentCount && Entry.Bytes.Num() == Entry.TotalSize);
		TArray<uint8> Bytes = MoveTemp(Entry.Bytes);
		// A message uses one sequence per fragment: identifier 11 with 3 fragments ends at 13, so
		// the next identifier expected is 14.
		LastDelivered = uint16(Entry.MessageId + Entry.FragmentCount - 1);
		Peer.ChargeReassembly(-Entry.ChargedBytes);
		Reassembly.RemoveAt(0, 1, EAllowShrinking::No);
		// Messages whose identifiers the delivered one covered can never be delivered: a peer
		// that sends them breaks the layout of its own stream.
		while (Reassembly.Num() > 0)
		{
			// A distance of 0, or from 32768 up, lies at or behind LastDelivered on the wrapping
			// scale.
			const uint16 Distance = uint16(Reassembly[0].MessageId - LastDelivered);
			if (Distance != 0 && Distance < 32768)
			{
				break;
			}
			Peer.WarnOnce(TEXT("a message inside the sequences of another"));
			Peer.ChargeReassembly(-Reassembly[0].ChargedBytes);
			Reassembly.RemoveAt(0, 1, EAllowShrinking::No);
		}
		UpdateCharges(Peer, nullptr);
		// Called last, when the list and the charges are settled, because the callback may remove
		// the peer and release this channel. The loop then looks at bRemoved and the list afresh.
		Peer.ReceiveMessage(Index, MoveTemp(Bytes));
	}
}

void FVoxelNetworkTransportChannel::ReleaseReassembly(FVoxelNetworkTransportPeer& Peer)
{
	int64 Charged = ChargedListBytes;
	for (const FReassembly& Entry : Reassembly)
	{
		Charged += Entry.ChargedBytes;
	}
	Reassembly.Empty();
	ChargedListBytes = 0;
	Peer.ChargeReassembly(-Charged);
}

bool FVoxelNetworkTransportChannel::HasIncompleteMessageOlderThan(int32 Now, int32 Timeout) const
{
	for (const FReassembly& Entry : Reassembly)
	{
		// Later fragments do not renew FirstTime. A message that is whole but waits for an earlier
		// one is still in the list and counts here as well.
		if (Now - Entry.FirstTime > Timeout)
		{
			return true;
		}
	}
	return false;
}
