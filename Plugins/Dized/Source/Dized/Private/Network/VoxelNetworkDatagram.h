#pragma once

#include "CoreMinimal.h"

// The transport's datagram layout, little-endian: a uint16 timestamp (low half of the sender's
// clock when the datagram was built), then records, each a header whose size its kind fixes:
//
//     kind 0 Data (20 bytes):     uint8 sub-channel; uint16 sequence; uint64 message word;
//                                 uint64 fragment word; then the fragment's bytes
//     kind 1 Ack (6):             uint8 sub-channel (0xFF for control records); uint16 sequence;
//                                 uint16 timestamp of the datagram that carried the record
//     kind 2 KeepAlive (5):       uint8 0xFF; uint16 sequence; uint8 0
//     kind 3 RateInfo (12):       uint8 0xFF; uint16 sequence; int32 granted rate;
//                                 int32 sender's outgoing limit
//
// Message word: bits 0-15 message identifier (the sequence of its first fragment), 16-41 total
// size, 42-56 fragment count. Fragment word: bits 0-14 fragment index, 15-40 byte offset, 41-51
// fragment size. Higher bits carry nothing.
namespace VoxelNetworkDatagram
{
	enum class ERecordKind : uint8
	{
		Data = 0,
		Ack = 1,
		KeepAlive = 2,
		RateInfo = 3,
	};

	constexpr int32 TimestampBytes = 2;
	constexpr int32 DataHeaderBytes = 20;
	constexpr int32 AckBytes = 6;
	constexpr int32 KeepAliveBytes = 5;
	constexpr int32 RateInfoBytes = 12;
	// Timestamp and Data header around each fragment.
	constexpr int32 FragmentOverhead = TimestampBytes + DataHeaderBytes;
	constexpr int32 MinDatagramSize = FragmentOverhead + 1;
	constexpr int32 MaxDatagramSize = 1500;
	constexpr uint8 ControlSubChannel = 0xFF;
	constexpr int32 BlockShift = 12;
	constexpr int32 NumBlocks = 16;

	inline int32 HeaderBytes(ERecordKind Kind)
	{
		switch (Kind)
		{
		case ERecordKind::Data: return DataHeaderBytes;
		case ERecordKind::Ack: return AckBytes;
		case ERecordKind::KeepAlive: return KeepAliveBytes;
		case ERecordKind::RateInfo: return RateInfoBytes;
		}
		return 0;
	}

	struct FMessageWord
	{
		uint16 MessageId = 0;
		int32 TotalSize = 0;
		int32 FragmentCount = 0;

		uint64 Pack() const
		{
			return uint64(MessageId) | (uint64(TotalSize) << 16) | (uint64(FragmentCount) << 42);
		}
		static FMessageWord Unpack(uint64 Word)
		{
			return {uint16(Word & 0xFFFF), int32((Word >> 16) & ((1ull << 26) - 1)), int32((Word >> 42) & ((1ull << 15) - 1))};
		}
	};

	struct FFragmentWord
	{
		int32 Index = 0;
		int32 Offset = 0;
		int32 Size = 0;

		uint64 Pack() const
		{
			return uint64(Index) | (uint64(Offset) << 15) | (uint64(Size) << 41);
		}
		static FFragmentWord Unpack(uint64 Word)
		{
			return {int32(Word & ((1ull << 15) - 1)), int32((Word >> 15) & ((1ull << 26) - 1)), int32((Word >> 41) & ((1ull << 11) - 1))};
		}
	};

	template <typename T>
	void Write(TArray<uint8>& Out, T Value)
	{
		Out.Append(reinterpret_cast<const uint8*>(&Value), sizeof(T));
	}

	// Reads bounded by the datagram: a read that would pass its end reads nothing and fails.
	struct FReader
	{
		const uint8* Data = nullptr;
		int32 Num = 0;
		int32 Pos = 0;

		int32 Remaining() const
		{
			return Num - Pos;
		}
		template <typename T>
		bool Read(T& Value)
		{
			if (Remaining() < int32(sizeof(T)))
			{
				return false;
			}
			FMemory::Memcpy(&Value, Data + Pos, sizeof(T));
			Pos += sizeof(T);
			return true;
		}
	};
}

// A message being sent, shared by its fragments' packets: its bytes (which several sends may
// share) and what it is counted for in its peer's unacknowledged bytes until its last fragment is
// acknowledged.
struct FVoxelNetworkTransportMessage
{
	TSharedRef<const TArray<uint8>> Bytes;
	int32 NumUnacked = 0;
	int64 Charge = 0;
};

// One record as queued and sent.
struct FVoxelNetworkTransportPacket
{
	VoxelNetworkDatagram::ERecordKind Kind = VoxelNetworkDatagram::ERecordKind::Data;
	uint8 SubChannel = VoxelNetworkDatagram::ControlSubChannel;
	uint16 Sequence = 0;
	// Data: the message and this fragment of it; released once the fragment is acknowledged.
	TSharedPtr<FVoxelNetworkTransportMessage> Message;
	VoxelNetworkDatagram::FMessageWord MessageWord;
	VoxelNetworkDatagram::FFragmentWord FragmentWord;
	// RateInfo.
	int32 GrantedRate = 0;
	int32 OutgoingLimit = 0;

	int32 FirstSendTime = 0;
	int32 LastSendTime = 0;
	int32 SendCount = 0;
	int32 Rto = 0;
	int32 Deadline = 0;
	bool bInFlight = false;
	// Acknowledged, or its peer is gone: queues skip it.
	bool bDone = false;

	int32 GetPayloadSize() const
	{
		return Kind == VoxelNetworkDatagram::ERecordKind::Data ? FragmentWord.Size : 0;
	}
	int32 GetWireSize() const
	{
		return VoxelNetworkDatagram::HeaderBytes(Kind) + GetPayloadSize();
	}
	uint32 GetKey() const
	{
		return (uint32(SubChannel) << 16) | Sequence;
	}
};
