#pragma once

#include "CoreMinimal.h"
#include "Engine/Channel.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "NetConnection.generated.h"

class UNetDriver;

enum EConnectionState
{
	USOCK_Invalid,
	USOCK_Closed,
	USOCK_Pending,
	USOCK_Open,
};

// One end of a link between two net drivers, carrying bunches for its channels in packets.
//
// Packets (little-endian), at most MaxPacketBytes:
//
//     uint8: bits 0-1 kind (0 data, 1 hello: a client asking a server for a connection, 2 close),
//            bits 2-7 the acknowledgement count A of a data packet (0 for the others)
//     data: uint16 packet sequence (a receiver drops a sequence it saw, or one more than 64
//           behind the newest it saw, so no bunch arrives twice); A × uint32 reliable sequence;
//           then bunches to the end: uint8 channel index (bits 0-4, below MaxChannels), reliable
//           (bit 5) and close (bit 6) flags, bit 7 clear; uint32 sequence when reliable;
//           uint16 size (at most FOutBunch::MaxBytes); the bytes
//
// Reliable bunches are numbered from 1, resent every ReliableResendSeconds until acknowledged,
// and delivered once, in order; the receiver holds at most MaxReliableAhead of them ahead of the
// next one it expects. A packet that does not parse is dropped whole, with one warning per
// connection and reason, before any of its bunches is delivered. Game thread only.
UCLASS()
class UNetConnection : public UObject
{
	GENERATED_BODY()

public:
	static constexpr int32 MaxPacketBytes = 1400;
	static constexpr int32 MaxChannels = 32;
	static constexpr int32 MaxAcksPerPacket = 63;
	static constexpr int32 MaxReliableAhead = 256;
	static constexpr double ReliableResendSeconds = 0.2;
	static constexpr double KeepAliveSeconds = 1.0;

	enum class EPacketKind : uint8
	{
		Data = 0,
		Hello = 1,
		Close = 2,
	};

	// Opens the connection for its driver, with the channels its side opens at start (the
	// driver's channel definitions flagged initial for the server or for the client).
	void InitConnection(UNetDriver* InDriver, const FString& InDescription);

	EConnectionState GetConnectionState() const
	{
		return State;
	}
	// The remote end as the driver names it.
	FString LowLevelDescribe() const
	{
		return Description;
	}
	// Tells the other end and closes every channel; the driver drops the connection from its
	// lists at its next tick. Closing twice does nothing.
	void Close();

	// One packet from the other end.
	void ReceivedRawPacket(const uint8* Data, int32 Num);
	// Queues a bunch for the channel of that index at the other end.
	void QueueBunch(int32 ChIndex, const TArray<uint8>& Bytes, bool bReliable, bool bClose);
	// Sends the queued bunches and acknowledgements, resends reliable bunches that are due, and
	// sends an empty packet when nothing went out for KeepAliveSeconds.
	void FlushNet();

	UChannel* GetChannel(int32 ChIndex) const
	{
		return Channels.IsValidIndex(ChIndex) ? Channels[ChIndex].Get() : nullptr;
	}

	// Indexed by channel index; null where no channel is open.
	UPROPERTY()
	TArray<TObjectPtr<UChannel>> Channels;

	UNetDriver* Driver = nullptr;
	// Driver time of the last packet from the other end, for the driver's time-out.
	double LastReceiveTime = 0.0;
	// Set once the other end was heard from; a client says hello until then.
	bool bHeardFromRemote = false;
	// Set by a server driver that made this connection for a bare hello, and cleared by the first
	// data packet from the other end: until then the connection holds no client slot, and its
	// driver closes it HandshakeTimeout seconds after it opened.
	bool bAwaitingHandshake = false;
	// Driver time at InitConnection.
	double OpenTime = 0.0;
	// What went out, packet headers included, and the bunches queued of each kind.
	int64 NumPacketsSent = 0;
	int64 NumBytesSent = 0;
	int64 NumReliableBunchesQueued = 0;
	int64 NumUnreliableBunchesQueued = 0;

protected:
	// Sends one packet to the other end.
	virtual void LowLevelSend(const TArray<uint8>& Packet)
	{
	}
	void SendControlPacket(EPacketKind Kind);
	void SendPacket(const TArray<uint8>& Packet);

private:
	struct FPendingReliable
	{
		uint32 Sequence = 0;
		int32 ChIndex = 0;
		bool bClose = false;
		TArray<uint8> Bytes;
		double LastSendTime = -1.0;
	};
	struct FParsedBunch
	{
		int32 ChIndex = 0;
		bool bReliable = false;
		bool bClose = false;
		uint32 Sequence = 0;
		TConstArrayView<uint8> Bytes;
	};

	bool ParseDataPacket(const uint8* Data, int32 Num, uint16& OutSequence, TArray<uint32>& OutAcks, TArray<FParsedBunch>& OutBunches);
	// Records the packet; false when it arrived before or is too old to tell.
	bool MarkPacketReceived(uint16 Sequence);
	void WarnOnce(const TCHAR* Reason);
	void DeliverBunch(int32 ChIndex, TConstArrayView<uint8> Bytes, bool bReliable, bool bClose);
	void CloseChannel(int32 ChIndex);

	EConnectionState State = USOCK_Invalid;
	FString Description;
	// A client that just heard from its server answers at its next flush, so that the server
	// sees the handshake completed without waiting for a keep-alive.
	bool bAnswerServer = false;
	TSet<FString> ReportedReasons;

	uint32 LastReliableSent = 0;
	TArray<FPendingReliable> PendingReliable;
	struct FUnreliable
	{
		int32 ChIndex = 0;
		bool bClose = false;
		TArray<uint8> Bytes;
	};
	TArray<FUnreliable> PendingUnreliable;
	TArray<uint32> AcksToSend;

	uint16 LastPacketSent = 0;
	uint16 HighestPacketReceived = 0;
	// Bit i: packet HighestPacketReceived - i arrived.
	uint64 ReceivedPacketMask = 0;

	uint32 LastReliableDelivered = 0;
	// Reliable bunches that arrived ahead of the next expected one, by sequence.
	TMap<uint32, FPendingReliable> ReliableAhead;
	double LastSendTime = -1.0;
};
