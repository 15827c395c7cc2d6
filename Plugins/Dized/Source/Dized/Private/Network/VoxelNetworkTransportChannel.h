#pragma once

#include "CoreMinimal.h"
#include "Network/VoxelNetworkDatagram.h"

class FVoxelNetworkTransportPeer;

// One ordered message stream of a peer: the sequences it gives out, its outstanding packets per
// block of 4096 sequences, and the reassembly of what it receives.
class FVoxelNetworkTransportChannel : public TSharedFromThis<FVoxelNetworkTransportChannel>
{
public:
	FVoxelNetworkTransportChannel(const FString& PeerName, uint8 InIndex);

	const FString Name;
	const uint8 Index;
	// Last sequence given to a packet; the first packet gets 1.
	uint16 Sequence = 0;
	// Sent, unacknowledged packets per block (sequence >> 12).
	uint16 Outstanding[VoxelNetworkDatagram::NumBlocks] = {};
	// Sequence of the last fragment of the last message delivered.
	uint16 LastDelivered = 0;

	// How many blocks after LastDelivered's block a sequence lies, counting sequences below
	// LastDelivered as one wrap later (0 to 31).
	int32 BlocksAhead(uint16 Value) const
	{
		const int32 Block = (Value >> VoxelNetworkDatagram::BlockShift) + (Value < LastDelivered ? VoxelNetworkDatagram::NumBlocks : 0);
		return Block - (LastDelivered >> VoxelNetworkDatagram::BlockShift);
	}

	// A Data record that passed the peer's checks. False when it must go unacknowledged, so
	// that the sender tries again (the peer's reassembly limit was reached).
	bool ReceiveFragment(FVoxelNetworkTransportPeer& Peer, const VoxelNetworkDatagram::FMessageWord& MessageWord,
		const VoxelNetworkDatagram::FFragmentWord& FragmentWord, const uint8* Fragment);

	// Releases what reassembly holds from the peer's count.
	void ReleaseReassembly(FVoxelNetworkTransportPeer& Peer);

	// Whether a message is still incomplete Timeout milliseconds after its first fragment.
	bool HasIncompleteMessageOlderThan(int32 Now, int32 Timeout) const;

	// What an allocation of Bytes costs the heap: the memory layer's header and alignment, the
	// allocator's own header and rounding, whole pages for a block the allocator maps.
	static int64 GetHeapCost(int64 Bytes);

private:
	// A fragment that arrived before the fragments in front of it.
	struct FAheadFragment
	{
		int32 Index = 0;
		int32 Position = 0;
		int32 Size = 0;
	};
	// Every array here grows by half at a time, through Reserve, so what it will cost is known
	// before a fragment is taken, and is charged as its capacity.
	struct FReassembly
	{
		uint16 MessageId = 0;
		int32 FragmentCount = 0;
		int32 TotalSize = 0;
		// Size of every fragment but the last.
		int32 FragmentSize = 0;
		int32 NumReceived = 0;
		// Transport time of the first fragment.
		int32 FirstTime = 0;
		// Fragments 0 to NumInOrder - 1, in one piece: the message itself once it is whole.
		int32 NumInOrder = 0;
		TArray<uint8> Bytes;
		// Later fragments, their bytes in arrival order in AheadBytes (with the space of those
		// since moved to Bytes, AheadDeadBytes), listed by index. Memory grows with what arrived,
		// never with what a record claims.
		TArray<uint8> AheadBytes;
		TArray<FAheadFragment> Ahead;
		int32 AheadDeadBytes = 0;
		int64 ChargedBytes = 0;

		int64 GetHeapCost() const;
	};

	// Position of the message in Reassembly, or where it would go.
	int32 FindReassembly(uint16 MessageId, bool& bOutFound) const;
	// Charges the peer for what the list and the entry cost now, against what was charged.
	void UpdateCharges(FVoxelNetworkTransportPeer& Peer, FReassembly* Entry);
	void Deliver(FVoxelNetworkTransportPeer& Peer);

	// Incomplete or undelivered messages in the order of their identifiers after LastDelivered.
	TArray<FReassembly> Reassembly;
	int64 ChargedListBytes = 0;
};
