/*
 * Drives the datagram transport through two linked sides on a clock the test moves, or, for a few
 * tests, through hand-written datagrams given straight to the receiver. Messages sent on one peer
 * leave only when a step ticks both sides, so tests send, step, and then look at what arrived and
 * at the peers' counters. The helpers at the top write and read the record format independently of
 * the transport's own sender and receiver, and must be changed along with it. The test clock is
 * shared by all transports, so a link must be the only one being stepped while it is in use.
 */
#include "Network/VoxelNetworkDatagram.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "TestWarningLog.h"
#include "VoxelNetworkTestBytes.h"
#include "VoxelNetworkTestLink.h"

#include <gtest/gtest.h>

using namespace VoxelNetworkDatagram;

namespace
{
	// One parsed record, without its payload. Echoed is filled only for Ack, Message and Fragment
	// only for Data; for other kinds they keep their initial values.
	struct FRecord
	{
		ERecordKind Kind;
		uint8 SubChannel;
		uint16 Sequence;
		uint16 Echoed = 0;
		FMessageWord Message;
		FFragmentWord Fragment;
	};

	// The records of a datagram this transport wrote.
	TArray<FRecord> ParseRecords(const TArray<uint8>& Datagram)
	{
		TArray<FRecord> Records;
		// Starts behind the timestamp, which a datagram carries once, ahead of its records.
		FReader Reader{Datagram.GetData(), Datagram.Num(), TimestampBytes};
		// Kind, sub-channel and a two-byte sequence make the 4 bytes that each record starts with;
		// fewer left over cannot be a record.
		while (Reader.Remaining() >= 4)
		{
			FRecord Record{};
			uint8 Kind = 0;
			Reader.Read(Kind);
			Record.Kind = ERecordKind(Kind);
			Reader.Read(Record.SubChannel);
			Reader.Read(Record.Sequence);
			switch (Record.Kind)
			{
			case ERecordKind::Data:
			{
				uint64 MessageBits = 0, FragmentBits = 0;
				Reader.Read(MessageBits);
				Reader.Read(FragmentBits);
				Record.Message = FMessageWord::Unpack(MessageBits);
				Record.Fragment = FFragmentWord::Unpack(FragmentBits);
				// Skips the payload so that the next read lands on the following record's kind.
				// The sizes skipped here and in the cases below must match the format exactly, or
				// all later records are misread.
				Reader.Pos += Record.Fragment.Size;
				break;
			}
			case ERecordKind::Ack: Reader.Read(Record.Echoed); break;
			case ERecordKind::KeepAlive: Reader.Pos += 1; break;
			case ERecordKind::RateInfo: Reader.Pos += 8; break;
			}
			Records.Add(Record);
		}
		return Records;
	}

	// Counts records, not datagrams, because one datagram may carry several records of different
	// kinds.
	int32 CountRecords(const TArray<TArray<uint8>>& Datagrams, ERecordKind Kind)
	{
		int32 Count = 0;
		for (const TArray<uint8>& Datagram : Datagrams)
		{
			for (const FRecord& Record : ParseRecords(Datagram))
			{
				Count += Record.Kind == Kind ? 1 : 0;
			}
		}
		return Count;
	}

	// Starts a datagram with its two-byte timestamp; the Write functions below append records to
	// it in the order they are called.
	TArray<uint8> MakeDatagram(uint16 Timestamp)
	{
		TArray<uint8> Datagram;
		Write(Datagram, Timestamp);
		return Datagram;
	}

	// Five bytes in all: the four that each record starts with and a single byte of body.
	void WriteKeepAlive(TArray<uint8>& Datagram, uint16 Sequence)
	{
		Write(Datagram, uint8(ERecordKind::KeepAlive));
		Write(Datagram, ControlSubChannel);
		Write(Datagram, Sequence);
		Write(Datagram, uint8(0));
	}

	// The record's head is 1 + 1 + 2 + 8 + 8 = 20 bytes. With the timestamp that makes 22, which
	// is why a datagram of 1000 bytes has room for 978 bytes of payload. Bytes must point at the
	// fragment's own data, with Fragment.Size bytes readable.
	void WriteData(TArray<uint8>& Datagram, uint8 SubChannel, uint16 Sequence, FMessageWord Message, FFragmentWord Fragment, const uint8* Bytes)
	{
		Write(Datagram, uint8(ERecordKind::Data));
		Write(Datagram, SubChannel);
		Write(Datagram, Sequence);
		Write(Datagram, Message.Pack());
		Write(Datagram, Fragment.Pack());
		Datagram.Append(Bytes, Fragment.Size);
	}

	// Hands B datagrams directly, as if A had sent them.
	void Deliver(FVoxelNetworkTestLink& Link, TArray<uint8> Datagram)
	{
		// Goes into the queue directly and so past Carry: the link's loss, delay and random draws
		// do not touch it.
		Link.B.Incoming.Add({Link.Now, MoveTemp(Datagram)});
		// The entry was due at the old time, so it is taken by this tick. Only B is ticked; what
		// it answers waits in A's queue until A is ticked.
		Link.Now += 1;
		Link.TickSide(Link.B);
	}
}

// The expected count is the size divided by (MaxDatagramSize - 22), rounded up. At 1000 bytes,
// 1956 is 2 * 978 and fits two fragments, while 1957 needs a third for its last byte. The rows
// come in pairs on either side of a limit, so a limit that moves by one fails here.
TEST(VoxelNetworkTransportTest, MessagesAreCutIntoFragmentsWithinTheLimits)
{
	struct FCase
	{
		int32 MaxDatagramSize;
		int32 Size;
		int32 ExpectedFragments; // 0: not sent
	};
	const FCase Cases[] = {
		{1000, 1, 1},
		{1000, 978, 1}, // the largest fragment at 1000 bytes
		{1000, 979, 2},
		{1000, 1956, 2},
		{1000, 1957, 3},
		{1000, 0, 0}, // empty
		{1000, 24576 * 978, 24576}, // the most fragments a message may have
		{1000, 24576 * 978 + 1, 0},
		{1500, 36864000 + 1, 0}, // beyond the largest message
		{23, 5, 5}, // one byte per fragment
		{22, 1, 0}, // no room for a fragment
		{1500, 1478, 1},
		{1501, 1, 0}, // beyond the largest datagram
	};
	for (const FCase& Case : Cases)
	{
		FVoxelNetworkTestLink Link(Case.MaxDatagramSize);
		FTestWarningLog Log;
		const TArray<uint8> Bytes = MakeTestBytes(Case.Size, 1);
		// Taken first so that only the growth caused by this message is compared, whatever the new
		// peer already has queued. Nothing is ticked in between, so nothing leaves the queue
		// either.
		const int64 QueuedBefore = Link.A.Peer->QueuedBytes;
		const bool bSent = Link.A.Peer->SendMessage(3, Bytes);
		EXPECT_EQ(bSent, Case.ExpectedFragments > 0) << Case.MaxDatagramSize << " / " << Case.Size;
		const int64 Queued = Link.A.Peer->QueuedBytes - QueuedBefore;
		// Each fragment is charged its own header: 979 bytes in two fragments add 2 *
		// DataHeaderBytes + 979. A refused message must leave the queue as it was.
		EXPECT_EQ(Queued, bSent ? int64(Case.ExpectedFragments) * DataHeaderBytes + Case.Size : 0) << Case.MaxDatagramSize << " / " << Case.Size;
		EXPECT_EQ(Log.Warnings.Num(), bSent ? 0 : 1) << "a message not sent is reported";
	}
}

TEST(VoxelNetworkTransportTest, SubChannel255IsTheTransportsOwn)
{
	FVoxelNetworkTestLink Link;
	FTestWarningLog Log;
	const TArray<uint8> Bytes = MakeTestBytes(10, 2);
	EXPECT_FALSE(Link.A.Peer->SendMessage(255, Bytes));
	// As a byte, -1 would turn into 255, so the range has to be checked on the wider number the
	// caller passed.
	EXPECT_FALSE(Link.A.Peer->SendMessage(-1, Bytes));
	// Both refusals are reported, unlike faults in received datagrams, which are reported once per
	// peer.
	EXPECT_EQ(Log.Count(TEXT("no such sub-channel")), 2);
	ASSERT_TRUE(Link.A.Peer->SendMessage(254, Bytes));
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received.Contains(254); }));
	EXPECT_EQ(Link.B.Received[254][0], Bytes);
}

// Uses no link, because a link would replace the real clock that the first checks read.
TEST(VoxelNetworkTransportTest, TheClockCountsMillisecondsFromOneHundredMillion)
{
	const int32 First = FVoxelNetworkTransport::GetTime();
	const int32 Second = FVoxelNetworkTransport::GetTime();
	EXPECT_GE(First, 100000000);
	EXPECT_LT(First, 100000000 + 24 * 3600 * 1000) << "started within a day of the process";
	EXPECT_GE(Second, First);
	FVoxelNetworkTransport::SetClockForTesting([] { return 123; });
	EXPECT_EQ(FVoxelNetworkTransport::GetTime(), 123);
	// Null brings the real clock back. It has to continue from its earlier values, which the last
	// check compares with Second, and later tests must not be left with the constant 123.
	FVoxelNetworkTransport::SetClockForTesting(nullptr);
	EXPECT_GE(FVoxelNetworkTransport::GetTime(), Second);
}

TEST(VoxelNetworkTransportTest, ShortDatagramsAreIgnoredAndUnknownKindsEndTheirDatagram)
{
	FVoxelNetworkTestLink Link;
	FTestWarningLog Log;
	Link.B.bCapture = true;
	// Returns the sequences B acknowledged since the last call and empties the capture, so each
	// check sees only the answers to its own delivery. Other records B sends by itself are passed
	// over.
	auto AckedSequences = [&]
	{
		TArray<uint16> Sequences;
		for (const TArray<uint8>& Datagram : Link.B.Sent)
		{
			for (const FRecord& Record : ParseRecords(Datagram))
			{
				if (Record.Kind == ERecordKind::Ack)
				{
					Sequences.Add(Record.Sequence);
				}
			}
		}
		Link.B.Sent.Reset();
		return Sequences;
	};

	// A timestamp and one byte short of a keep-alive's first four bytes: 5 bytes.
	TArray<uint8> Short = MakeDatagram(1);
	WriteKeepAlive(Short, 300);
	Short.SetNum(5);
	Deliver(Link, Short);
	EXPECT_EQ(AckedSequences(), TArray<uint16>());
	EXPECT_EQ(Log.Count(TEXT("too short")), 1);

	// The record before kind 4 counts, the one after it does not.
	TArray<uint8> Datagram = MakeDatagram(2);
	WriteKeepAlive(Datagram, 100);
	// Together with the next two writes this is a complete four-byte start of a record, so it is
	// the kind that stops the reading and not a lack of bytes.
	Write(Datagram, uint8(4));
	Write(Datagram, uint8(0xFF));
	Write(Datagram, uint16(0));
	WriteKeepAlive(Datagram, 200);
	Deliver(Link, Datagram);
	EXPECT_EQ(AckedSequences(), TArray<uint16>({100}));
	EXPECT_EQ(Log.Count(TEXT("unknown record kind")), 1);

	// Twice the same fault: still one warning for this peer.
	Deliver(Link, Datagram);
	EXPECT_EQ(Log.Count(TEXT("unknown record kind")), 1);
	for (const FString& Warning : Log.Warnings)
	{
		EXPECT_TRUE(Warning.Contains(Link.B.Peer->Name)) << "a warning names its peer: " << TCHAR_TO_UTF8(*Warning);
	}
}

TEST(VoxelNetworkTransportTest, EveryMessageArrivesOnceWholeAndInOrderOverALossyLink)
{
	FVoxelNetworkTestLink Link;
	Link.LossRate = 0.3f;
	Link.DuplicateRate = 0.3f;
	Link.ReorderRate = 0.3f;
	Link.DelayMs = 25;
	TMap<uint8, TArray<TArray<uint8>>> Sent;
	FRandomStream Random(11);
	for (int32 Index = 0; Index < 120; ++Index)
	{
		const uint8 SubChannel = uint8(Index % 3);
		// Message 7 takes 205 fragments (200000 / 978, rounded up) among messages of at most 6, so
		// on sub-channel 1 small messages queue up behind a large one and must not overtake it.
		const int32 Size = Index == 7 ? 200000 : Random.RandRange(1, 5000);
		TArray<uint8> Bytes = MakeTestBytes(Size, Index);
		ASSERT_TRUE(Link.A.Peer->SendMessage(SubChannel, Bytes));
		Sent.FindOrAdd(SubChannel).Add(MoveTemp(Bytes));
		// And the other way at once.
		if (Index % 4 == 0)
		{
			ASSERT_TRUE(Link.B.Peer->SendMessage(9, MakeTestBytes(Size, -Index)));
		}
		// A step between sends mixes new messages with acknowledgements and resends of earlier
		// ones, instead of queuing everything up front.
		Link.Step();
	}
	const bool bAll = Link.StepUntil([&]
	{
		for (const auto& Pair : Sent)
		{
			const TArray<TArray<uint8>>* Got = Link.B.Received.Find(Pair.Key);
			// Compares counts only, to stay cheap at each step; the contents are compared once at
			// the end.
			if (!Got || Got->Num() < Pair.Value.Num())
			{
				return false;
			}
		}
		// Indices 0, 4, 8 up to 116 are sent back, which makes 30 messages.
		return Link.A.Received.Contains(9) && Link.A.Received[9].Num() == 30;
	}, 100000);
	ASSERT_TRUE(bAll);
	// Runs three more seconds of link time so that late copies and resends still come in. If one
	// of them were delivered as a new message, the exact count below would fail.
	for (int32 Step = 0; Step < 300; ++Step)
	{
		Link.Step();
	}
	for (const auto& Pair : Sent)
	{
		const TArray<TArray<uint8>>& Got = Link.B.Received[Pair.Key];
		ASSERT_EQ(Got.Num(), Pair.Value.Num()) << "sub-channel " << int32(Pair.Key) << ": each message once";
		for (int32 Index = 0; Index < Got.Num(); ++Index)
		{
			EXPECT_TRUE(Got[Index] == Pair.Value[Index]) << "sub-channel " << int32(Pair.Key) << ", message " << Index;
		}
	}
	for (int32 Index = 0; Index < 30; ++Index)
	{
		// Message Index was sent in round 4 * Index with the seed -4 * Index: the third one, Index
		// 2, came from round 8 and has seed -8. Each has its own seed, so a swapped order shows as
		// different bytes.
		EXPECT_TRUE(Link.A.Received[9][Index] == MakeTestBytes(Link.A.Received[9][Index].Num(), -Index * 4));
	}
	// Makes sure the test met real loss; without time-outs the checks above would prove little.
	EXPECT_GT(Link.A.Peer->Timeouts, 0) << "the link did lose datagrams";
	EXPECT_EQ(Link.B.Peer->ReassemblyBytes, 0);
}

TEST(VoxelNetworkTransportTest, ASubChannelDoesNotWaitForAnother)
{
	FVoxelNetworkTestLink Link;
	const TArray<uint8> Big = MakeTestBytes(5000, 3);
	const TArray<uint8> Small = MakeTestBytes(100, 4);
	ASSERT_TRUE(Link.A.Peer->SendMessage(0, Big));
	ASSERT_TRUE(Link.A.Peer->SendMessage(1, Small));
	// Messages only wait in the queue until a tick, so the rate can be set after the sends. FRand
	// stays below 1, so a rate of 1 loses each datagram and a rate of 0 none.
	Link.LossRate = 1.0f;
	Link.Step();
	Link.LossRate = 0.0f;
	// Sub-channel 0's fragments went in that first datagram and are gone until they time out;
	// sub-channel 1's message was behind them and goes now.
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received.Contains(1); }));
	// StepUntil tests its condition before each further step, so this looks at the very step in
	// which sub-channel 1 delivered.
	EXPECT_FALSE(Link.B.Received.Contains(0)) << "sub-channel 0 still waits for its resend";
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received.Contains(0); }));
	EXPECT_TRUE(Link.B.Received[0][0] == Big);
	EXPECT_TRUE(Link.B.Received[1][0] == Small);
}

TEST(VoxelNetworkTransportTest, DelayIsMeasuredAndResendsBackOff)
{
	FVoxelNetworkTestLink Link;
	Link.DelayMs = 40;
	// A's rate announcement goes at the first tick and its acknowledgement comes back 80 ms
	// later (two 40 ms trips, on 10 ms steps).
	ASSERT_TRUE(Link.StepUntil([&] { return Link.A.Peer->WindowStart != 0; }));
	EXPECT_EQ(Link.A.Peer->Srtt, 80) << "the first sample is the delay";
	EXPECT_EQ(Link.A.Peer->Rttvar, 40) << "and half of it its variation";
	// 80 + 4 * 40 = 240 ms, so the three gaps expected below are 240, 480 and 960 ms.
	const int32 Rto = Link.A.Peer->Srtt + 4 * Link.A.Peer->Rttvar;

	// Everything lost from now on: the message is resent after Rto, then 2 Rto, then 4 Rto.
	Link.LossRate = 1.0f;
	// The capture happens before the link drops a datagram, which is how resends can be seen
	// although none arrives.
	Link.A.bCapture = true;
	ASSERT_TRUE(Link.A.Peer->SendMessage(0, MakeTestBytes(10, 5)));
	TArray<int32> SendTimes;
	// 400 steps are 4000 ms, enough for the first three resends at 240, 720 and 1680 ms after the
	// first send.
	for (int32 Step = 0; Step < 400; ++Step)
	{
		Link.Step();
		for (const TArray<uint8>& Datagram : Link.A.Sent)
		{
			if (CountRecords({Datagram}, ERecordKind::Data) > 0)
			{
				SendTimes.Add(Link.Now);
			}
		}
		// Emptied at each step so that a datagram is noted once, with the time of the step that
		// sent it.
		Link.A.Sent.Reset();
	}
	ASSERT_GE(SendTimes.Num(), 4);
	for (int32 Index = 1; Index < 4; ++Index)
	{
		const int32 Expected = Rto << (Index - 1);
		EXPECT_GE(SendTimes[Index] - SendTimes[Index - 1], Expected) << "resend " << Index;
		// A time-out is noticed only at a tick, so a resend may be late by up to one step of 10 ms
		// but never early.
		EXPECT_LE(SendTimes[Index] - SendTimes[Index - 1], Expected + 10) << "resend " << Index;
	}
}

TEST(VoxelNetworkTransportTest, AnIdlePeerSendsKeepAlivesEvery500Milliseconds)
{
	FVoxelNetworkTestLink Link;
	ASSERT_TRUE(Link.A.Peer->SendMessage(0, MakeTestBytes(10, 6)));
	// Waits until nothing is unacknowledged, since the peer is idle only from then on.
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received.Contains(0) && Link.A.Peer->InFlightCount == 0; }));
	Link.A.bCapture = true;
	const int32 LastAck = Link.A.Peer->LastAckTime;
	int32 KeepAliveTime = 0;
	// Steps of 1 ms make the exact comparison with 500 possible. The condition runs right after
	// the step that sent the keep-alive, before the clock moves again, so Link.Now is its sending
	// time.
	ASSERT_TRUE(Link.StepUntil([&]
	{
		if (CountRecords(Link.A.Sent, ERecordKind::KeepAlive) > 0)
		{
			KeepAliveTime = Link.Now;
			return true;
		}
		Link.A.Sent.Reset();
		return false;
	}, 1000, 1));
	EXPECT_EQ(KeepAliveTime - LastAck, 500);
	// Its acknowledgement is a delay sample.
	ASSERT_TRUE(Link.StepUntil([&] { return Link.A.Peer->LastAckTime > KeepAliveTime; }, 100, 1));
	// A keep-alive is counted as in flight like other records and must leave that count once
	// acknowledged.
	EXPECT_EQ(Link.A.Peer->InFlightCount, 0);
}

// The expected window is the smaller rate * 10 / 128, raised to at least 4096, then multiplied by
// (1 - Backoff), and at last raised to at least one datagram. For 1280000 and 0.5 that is 100000 *
// 0.5 = 50000. For rate 0 and 0.96875 it is 4096 * 0.03125 = 128, which becomes the datagram size.
// The order matters: with the floor of 4096 applied last, the rows expecting 1000 and 1500 would
// fail.
TEST(VoxelNetworkTransportTest, TheWindowFollowsRatesAndBackoff)
{
	struct FCase
	{
		int32 OutgoingLimit;
		int32 GrantedRate;
		double Backoff;
		int32 MaxDatagramSize;
		int32 Expected;
	};
	const FCase Cases[] = {
		{104857600, 104857600, 0.0, 1000, 8192000}, // 100 MiB/s × 10 / 128
		{104857600, 12800, 0.0, 1000, 4096}, // at least 4096
		{12800, 104857600, 0.0, 1000, 4096}, // the smaller rate counts
		{1280000, 104857600, 0.5, 1000, 50000},
		{104857600, 104857600, 0.96875, 1000, 256000},
		{104857600, 0, 0.96875, 1000, 1000}, // at least a datagram
		{104857600, 0, 0.96875, 1500, 1500},
		{INT32_MAX, INT32_MAX, 0.0, 1000, int32(int64(INT32_MAX) * 10 / 128)}, // no overflow
	};
	for (const FCase& Case : Cases)
	{
		FVoxelNetworkTestLink Link(Case.MaxDatagramSize);
		// The values are written straight into the live objects and the window is read without a
		// tick, so no announcement or acknowledgement can change them first.
		Link.A.Transport->Settings->OutgoingRateLimit = Case.OutgoingLimit;
		Link.A.Peer->GrantedRate = Case.GrantedRate;
		Link.A.Peer->Backoff = Case.Backoff;
		EXPECT_EQ(Link.A.Peer->GetWindow(), Case.Expected) << Case.OutgoingLimit << " " << Case.GrantedRate << " " << Case.Backoff;
	}
}

TEST(VoxelNetworkTransportTest, RepeatedAcknowledgementsDoNotStallASubChannel)
{
	FVoxelNetworkTestLink Link;
	Link.B.bCapture = true;
	ASSERT_TRUE(Link.A.Peer->SendMessage(0, MakeTestBytes(10, 7)));
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received.Contains(0) && Link.A.Peer->InFlightCount == 0; }));
	// Each acknowledgement arrives ten times more.
	const TArray<TArray<uint8>> Acks = Link.B.Sent;
	// Stops the capture so that B's answers to the later messages are not collected too.
	Link.B.bCapture = false;
	for (int32 Copy = 0; Copy < 10; ++Copy)
	{
		for (const TArray<uint8>& Datagram : Acks)
		{
			// Adds a copy that is already due, so the next step hands it to A; the originals are
			// needed again for the next round.
			Link.A.Incoming.Add({Link.Now, Datagram});
		}
		Link.Step();
	}
	// A counter of outstanding packets that went below zero would block the sub-channel when
	// its sequences enter the next block of 4096.
	for (int32 Index = 0; Index < 4200; ++Index)
	{
		ASSERT_TRUE(Link.A.Peer->SendMessage(0, MakeTestBytes(4, Index)));
	}
	// 4201 is the first message and the 4200 that follow. Each fits one fragment and takes one
	// sequence, so the stream passes 4096, and a blocked sub-channel would leave the count stuck
	// below the total.
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received[0].Num() == 4201; }, 2000));
	EXPECT_TRUE(Link.B.Received[0].Last() == MakeTestBytes(4, 4199));
}

TEST(VoxelNetworkTransportTest, TheOutgoingBudgetDoesNotOverflow)
{
	FVoxelNetworkTestLink Link;
	// Two seconds of traffic far below the 100 MiB/s limit: the budget never holds the peer back.
	for (int32 Step = 0; Step < 250; ++Step)
	{
		// 3000 bytes per 10 ms step are about 300 KB/s, a small part of the limit.
		ASSERT_TRUE(Link.A.Peer->SendMessage(0, MakeTestBytes(3000, Step)));
		Link.Step();
	}
	ASSERT_TRUE(Link.A.Peer->bRateInfoReceived);
	EXPECT_EQ(Link.A.Peer->BackoffFloor, 0.0);
	EXPECT_LT(Link.A.Peer->Backoff, 0.5);
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received[0].Num() == 250; }));
}

// Each row describes fragments of the same 10-byte message. Fragments must share one size, except
// that the last may be smaller, and each must start at its index times that size. In the row for
// any order the last fragment comes first, before the common size is known: its offset 8 is
// confirmed only as 2 * 4. Every broken row has to end without a delivery and with a warning.
TEST(VoxelNetworkTransportTest, FragmentsMustFollowTheirMessagesLayout)
{
	const TArray<uint8> Bytes = MakeTestBytes(10, 8);
	struct FFragment
	{
		int32 Index;
		int32 Offset;
		int32 Size;
	};
	struct FCase
	{
		const char* What;
		int32 Count;
		TArray<FFragment> Fragments;
		bool bDelivered;
	};
	const FCase Cases[] = {
		{"equal fragments, the last ends at the total", 2, {{0, 0, 6}, {1, 6, 4}}, true},
		{"in any order", 3, {{2, 8, 2}, {0, 0, 4}, {1, 4, 4}}, true},
		{"overlapping", 2, {{0, 0, 6}, {1, 4, 6}}, false},
		{"a gap", 2, {{0, 0, 4}, {1, 6, 4}}, false},
		{"a last fragment larger than the others", 2, {{0, 0, 3}, {1, 3, 7}}, false},
		{"a fragment at the wrong offset", 2, {{0, 1, 5}, {1, 5, 5}}, false},
		{"one fragment short of the total", 1, {{0, 0, 9}}, false},
		{"a fragment index beyond the count", 2, {{0, 0, 5}, {2, 5, 5}}, false},
	};
	for (const FCase& Case : Cases)
	{
		FVoxelNetworkTestLink Link;
		FTestWarningLog Log;
		for (const FFragment& Fragment : Case.Fragments)
		{
			TArray<uint8> Datagram = MakeDatagram(1);
			// Each fragment gets its own sequence, so none is dropped as a repeat. The minimum
			// keeps the source inside the 10 bytes: a row with offset 8 and size 5 would read from
			// 5.
			WriteData(Datagram, 0, uint16(1 + Fragment.Index), {1, 10, Case.Count}, {Fragment.Index, Fragment.Offset, Fragment.Size}, Bytes.GetData() + FMath::Min(Fragment.Offset, 10 - Fragment.Size));
			Deliver(Link, Datagram);
		}
		const TArray<TArray<uint8>>* Got = Link.B.Received.Find(0);
		EXPECT_EQ(Got != nullptr, Case.bDelivered) << Case.What;
		if (Got && Case.bDelivered)
		{
			EXPECT_TRUE((*Got)[0] == Bytes) << Case.What;
		}
		EXPECT_EQ(Log.Warnings.Num() > 0, !Case.bDelivered) << Case.What << ": bad input is reported";
	}
}

TEST(VoxelNetworkTransportTest, ReassemblyHoldsWhatArrivedNotWhatIsClaimed)
{
	FVoxelNetworkTestLink Link;
	const TArray<uint8> Bytes = MakeTestBytes(978, 9);
	// A message said to be 24 MB, of which one fragment came: only that fragment is held.
	TArray<uint8> Datagram = MakeDatagram(1);
	WriteData(Datagram, 0, 1, {1, 24000000, 24540}, {5, 5 * 978, 978}, Bytes.GetData());
	Deliver(Link, Datagram);
	// More than the 978 bytes of payload, because bookkeeping is counted too, yet less than two
	// fragments. Memory reserved by the claimed total would be about 24 MB.
	EXPECT_GT(Link.B.Peer->ReassemblyBytes, 978);
	EXPECT_LT(Link.B.Peer->ReassemblyBytes, 2 * 978);
	// Fragments of a message that do not agree with its first fragment are not held.
	TArray<uint8> Other = MakeDatagram(2);
	// Names the same message but claims one fragment more than 24540, the count that 24000000
	// bytes need at 978 each.
	WriteData(Other, 0, 2, {1, 24000000, 24541}, {6, 6 * 978, 978}, Bytes.GetData());
	Deliver(Link, Other);
	EXPECT_LT(Link.B.Peer->ReassemblyBytes, 2 * 978);
}

TEST(VoxelNetworkTransportTest, EveryPrefixAndByteChangeOfADatagramIsHandled)
{
	// Datagrams as A really sends them: a rate announcement, then the two fragments of a message.
	FVoxelNetworkTestLink Sender;
	Sender.A.bCapture = true;
	const TArray<uint8> Message = MakeTestBytes(1500, 10);
	ASSERT_TRUE(Sender.A.Peer->SendMessage(2, Message));
	Sender.Step();
	ASSERT_EQ(Sender.A.Sent.Num(), 3);
	ASSERT_EQ(CountRecords({Sender.A.Sent[0]}, ERecordKind::RateInfo), 1);
	// Copied out because Sender must not be stepped again: each link below takes over the shared
	// clock and removes it when destroyed.
	const TArray<uint8> First = Sender.A.Sent[1];
	const TArray<uint8> Second = Sender.A.Sent[2];

	// Runs up to and including the full length; that last round is the control in which the
	// message must arrive.
	for (int32 Num = 0; Num <= First.Num(); ++Num)
	{
		FVoxelNetworkTestLink Link;
		FTestWarningLog Log;
		Deliver(Link, TArray<uint8>(First.GetData(), Num));
		Deliver(Link, Second);
		// The second fragment holds only 522 of the 1500 bytes, so without a whole first one the
		// message can never complete.
		const bool bWhole = Num == First.Num();
		EXPECT_EQ(Link.B.Received.Contains(2), bWhole) << "prefix of " << Num << " bytes";
		EXPECT_LE(Link.B.Peer->ReassemblyBytes, 2 * 1500);
	}
	FRandomStream Random(12);
	for (int32 Index = 0; Index < First.Num(); ++Index)
	{
		FVoxelNetworkTestLink Link;
		FTestWarningLog Log;
		TArray<uint8> Changed = First;
		// The mask is between 1 and 255 and never 0, so the byte really changes.
		Changed[Index] ^= uint8(1 + Random.RandRange(0, 254));
		Deliver(Link, Changed);
		Deliver(Link, Second);
		// A change in the timestamp or payload can leave the layout valid, so a delivery is
		// allowed but not demanded; it must not happen twice.
		if (const TArray<TArray<uint8>>* Got = Link.B.Received.Find(2))
		{
			EXPECT_EQ(Got->Num(), 1);
		}
		EXPECT_LE(Link.B.Peer->ReassemblyBytes, 2 * 1500);
	}
}

TEST(VoxelNetworkTransportTest, AFastLinkResendsNothing)
{
	// Delay samples of a millisecond: the time-out keeps a floor above the ticks' own pace.
	FVoxelNetworkTestLink Link;
	// Without delay B receives in the step in which A sends, and A sees the acknowledgement one
	// step later. Samples are therefore as long as a step, 1 or 4 ms, and a time-out built from 1
	// ms samples alone could run out during a 4 ms step.
	Link.DelayMs = 0;
	for (int32 Step = 0; Step < 300; ++Step)
	{
		ASSERT_TRUE(Link.A.Peer->SendMessage(0, MakeTestBytes(20000, Step)));
		Link.Step(Step % 3 == 0 ? 4 : 1);
	}
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received[0].Num() == 300; }, 1000, 1));
	EXPECT_LE(Link.A.Peer->Srtt, 4);
	EXPECT_EQ(Link.A.Peer->Timeouts, 0);
}

TEST(VoxelNetworkTransportTest, AllPeersTogetherHoldNoMoreThanTheTotalReassemblyLimit)
{
	int32 Now = 100000000;
	// The clock reads a local by reference, so it is removed at the end of the test, after the
	// inner scope has destroyed the transport and its peers.
	FVoxelNetworkTransport::SetClockForTesting([&Now] { return Now; });
	{
		const TSharedRef<FVoxelNetworkTransportSettings> Settings = MakeShared<FVoxelNetworkTransportSettings>();
		Settings->MaxDatagramSize = 1000;
		Settings->MaxTotalReassemblyBytes = 150000;
		const TSharedRef<FVoxelNetworkTransport> Transport = MakeShared<FVoxelNetworkTransport>(TEXT("Server"), Settings);
		FTestWarningLog Log;
		TArray<TSharedRef<FVoxelNetworkTransportPeer>> Peers;
		TArray<int32> Delivered;
		for (int32 Index = 0; Index < 3; ++Index)
		{
			// What the peers send is discarded, and a delivery records only whose message
			// completed.
			Peers.Add(Transport->CreatePeer(FString::Printf(TEXT("client %d"), Index), [](TArray<uint8>&&) {},
				[&Delivered, Index](uint8, TArray<uint8>&& Message) { Delivered.Add(Index); }));
		}
		// Each peer sends all but the first fragment of a 60-fragment message: none completes.
		// Half the limit is shared, 25,000 bytes each; the other half is lent to the first peer
		// that needs more, and only to it until its message completes.
		const TArray<uint8> Bytes = MakeTestBytes(978, 5);
		const auto SendFragments = [&](int32 PeerIndex, int32 First, int32 Last)
		{
			TArray<FVoxelNetworkTransport::FReceivedDatagram> Datagrams;
			for (int32 Fragment = First; Fragment <= Last; ++Fragment)
			{
				// The timestamp takes the low 16 bits of the clock.
				TArray<uint8> Datagram = MakeDatagram(uint16(Now));
				WriteData(Datagram, 0, uint16(1 + Fragment), {1, 60 * 978, 60}, {Fragment, Fragment * 978, 978}, Bytes.GetData());
				Datagrams.Add({Peers[PeerIndex], MoveTemp(Datagram)});
			}
			Now += 10;
			Transport->Tick(MoveTemp(Datagrams));
		};
		for (int32 PeerIndex = 0; PeerIndex < 3; ++PeerIndex)
		{
			// 59 * 978 = 57702 bytes per peer, 173106 for all three, so the limit of 150000 has to
			// refuse something. Peer 0 asks first and gets the loan; the others stay within their
			// 25000.
			SendFragments(PeerIndex, 1, 59);
		}
		EXPECT_LE(Transport->GetTotalReassemblyBytes(), 150000);
		EXPECT_EQ(Transport->GetTotalReassemblyBytes(), Peers[0]->ReassemblyBytes + Peers[1]->ReassemblyBytes + Peers[2]->ReassemblyBytes);
		EXPECT_GT(Peers[0]->ReassemblyBytes, 59 * 978);
		EXPECT_LE(Peers[1]->ReassemblyBytes, 25000);
		// Whole fragments fill most of the share: 25 of them carry 24450 bytes of payload.
		EXPECT_GT(Peers[1]->ReassemblyBytes, 20000) << "a peer within its share is not refused";
		EXPECT_EQ(Log.Count(TEXT("total reassembly limit")), 1);

		// A completed message frees what it held, and the refused fragments (sent again, as
		// their sender does without an acknowledgement) are taken.
		SendFragments(0, 0, 0);
		EXPECT_EQ(Delivered, TArray<int32>({0}));
		SendFragments(1, 0, 59);
		SendFragments(2, 0, 59);
		EXPECT_EQ(Delivered, TArray<int32>({0, 1, 2}));
		EXPECT_EQ(Transport->GetTotalReassemblyBytes(), 0);
		// Still the single warning from before: the resent fragments were all taken.
		EXPECT_EQ(Log.Count(TEXT("total reassembly limit")), 1);
	}
	FVoxelNetworkTransport::SetClockForTesting(nullptr);
}

TEST(VoxelNetworkTransportTest, LongQueuesArriveWhole)
{
	// The largest message, then one of a whole block, on a lossless link: the block rule and
	// the receive window allow this stream, so both arrive, in order.
	FVoxelNetworkTestLink Link;
	const int32 FragmentSize = 978;
	// 24576 fragments are six blocks of 4096, so the sequences of one message cross several block
	// borders.
	ASSERT_TRUE(Link.A.Peer->SendMessage(0, MakeTestBytes(24576 * FragmentSize, 1)));
	ASSERT_TRUE(Link.A.Peer->SendMessage(0, MakeTestBytes(4096 * FragmentSize, 2)));
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received.Contains(0) && Link.B.Received[0].Num() == 2; }, 6000));
	EXPECT_TRUE(Link.B.Received[0][0] == MakeTestBytes(24576 * FragmentSize, 1));
	EXPECT_TRUE(Link.B.Received[0][1] == MakeTestBytes(4096 * FragmentSize, 2));

	// Three of the largest messages one after another.
	for (int32 Index = 0; Index < 3; ++Index)
	{
		// Three such messages take 73728 sequences, more than the 65536 a 16-bit sequence can
		// count, so numbers come round again while the stream is running.
		ASSERT_TRUE(Link.A.Peer->SendMessage(1, MakeTestBytes(24576 * FragmentSize, 10 + Index)));
	}
	ASSERT_TRUE(Link.StepUntil([&] { return Link.B.Received.Contains(1) && Link.B.Received[1].Num() == 3; }, 6000));
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_TRUE(Link.B.Received[1][Index] == MakeTestBytes(24576 * FragmentSize, 10 + Index)) << "message " << Index;
	}
	EXPECT_EQ(Link.B.Peer->ReassemblyBytes, 0);
}
