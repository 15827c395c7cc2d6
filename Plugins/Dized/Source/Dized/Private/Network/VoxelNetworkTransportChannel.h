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

private:
	struct FReassembly
	{
		int32 FragmentCount = 0;
		int32 TotalSize = 0;
		// Size of every fragment but the last.
		int32 FragmentSize = 0;
		int32 NumReceived = 0;
		// Fragments 0 to NumInOrder - 1, in one piece; later ones wait in Ahead. Memory grows
		// with what arrived, never with what a record claims.
		int32 NumInOrder = 0;
		TArray<uint8> Bytes;
		TMap<int32, TArray<uint8>> Ahead;
		int64 ChargedBytes = 0;
	};

	void Deliver(FVoxelNetworkTransportPeer& Peer);

	TMap<uint16, FReassembly> Reassembly;
};
