#include "Network/VoxelNetworkTransportChannel.h"

#include "Network/VoxelNetworkTransportPeer.h"

namespace
{
	// Bookkeeping counted against the reassembly limit for each fragment held, so that many tiny
	// fragments cannot hold more memory than the limit says.
	constexpr int64 FragmentBookkeepingBytes = 64;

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
			const int64 Before = int64(Message.TotalSize) - Fragment.Size;
			if (Fragment.Size <= 0 || Before <= 0 || Before % (Count - 1) != 0)
			{
				return 0;
			}
			Size = Before / (Count - 1);
		}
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

bool FVoxelNetworkTransportChannel::ReceiveFragment(FVoxelNetworkTransportPeer& Peer, const VoxelNetworkDatagram::FMessageWord& MessageWord,
	const VoxelNetworkDatagram::FFragmentWord& FragmentWord, const uint8* Fragment)
{
	const uint16 MessageId = MessageWord.MessageId;
	// Old messages and those too far ahead are what a lossy link makes: ignored quietly.
	const int32 Ahead = BlocksAhead(MessageId);
	if (Ahead < 0 || Ahead > 6 || MessageId == LastDelivered)
	{
		return true;
	}
	const int32 FragmentSize = FragmentSizeOf(MessageWord, FragmentWord);
	if (FragmentSize == 0)
	{
		Peer.WarnOnce(TEXT("a fragment that does not fit its message's layout"));
		return true;
	}

	FReassembly* Entry = Reassembly.Find(MessageId);
	if (Entry && (Entry->FragmentCount != MessageWord.FragmentCount || Entry->TotalSize != MessageWord.TotalSize || Entry->FragmentSize != FragmentSize))
	{
		Peer.WarnOnce(TEXT("a fragment that disagrees with the earlier fragments of its message"));
		return true;
	}
	const int32 FragmentIndex = FragmentWord.Index;
	if (Entry && (FragmentIndex < Entry->NumInOrder || Entry->Ahead.Contains(FragmentIndex)))
	{
		return true;
	}
	const int64 Charge = FragmentWord.Size + FragmentBookkeepingBytes;
	if (!Peer.CanHoldReassembly(Charge))
	{
		return false;
	}
	if (!Entry)
	{
		Entry = &Reassembly.Add(MessageId);
		Entry->FragmentCount = MessageWord.FragmentCount;
		Entry->TotalSize = MessageWord.TotalSize;
		Entry->FragmentSize = FragmentSize;
	}
	Peer.ChargeReassembly(Charge);
	Entry->ChargedBytes += Charge;
	++Entry->NumReceived;
	if (FragmentIndex == Entry->NumInOrder)
	{
		Entry->Bytes.Append(Fragment, FragmentWord.Size);
		++Entry->NumInOrder;
		while (TArray<uint8>* Next = Entry->Ahead.Find(Entry->NumInOrder))
		{
			Entry->Bytes.Append(*Next);
			Entry->Ahead.Remove(Entry->NumInOrder);
			++Entry->NumInOrder;
		}
	}
	else
	{
		Entry->Ahead.Add(FragmentIndex, TArray<uint8>(Fragment, FragmentWord.Size));
	}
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
	while (!Peer.bRemoved)
	{
		const uint16 NextId = uint16(LastDelivered + 1);
		FReassembly* Entry = Reassembly.Find(NextId);
		if (!Entry || Entry->NumReceived != Entry->FragmentCount)
		{
			return;
		}
		check(Entry->NumInOrder == Entry->FragmentCount && Entry->Bytes.Num() == Entry->TotalSize);
		TArray<uint8> Bytes = MoveTemp(Entry->Bytes);
		LastDelivered = uint16(NextId + Entry->FragmentCount - 1);
		Peer.ChargeReassembly(-Entry->ChargedBytes);
		Reassembly.Remove(NextId);
		Peer.ReceiveMessage(Index, MoveTemp(Bytes));
	}
}

void FVoxelNetworkTransportChannel::ReleaseReassembly(FVoxelNetworkTransportPeer& Peer)
{
	for (const TPair<uint16, FReassembly>& Pair : Reassembly)
	{
		Peer.ChargeReassembly(-Pair.Value.ChargedBytes);
	}
	Reassembly.Empty();
}
