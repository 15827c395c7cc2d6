/*
 * Checks how the height sculpt messages are written and read, in both directions between client
 * and server. MakeCases supplies a filled message of each type, and the tests use it in two forms:
 * the bare payload, which is just the message's own fields, and the framed bytes that
 * FVoxelNetworkPeer produces and reads back. Round trips and fixed offsets hold the layout in
 * place. The other tests feed in input that is cut, altered, sent the wrong way or claims too
 * large a size, and expect it to be refused.
 */
#include "Network/VoxelNetworkPeer.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Serialization/VoxelArchive.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "VoxelSculptHeightTestHint.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
	// Chunks lie at (0, 0), (1, -1), (2, -2) and so on, and exist by hash only. A message that
	// needed their contents could not be written from such a root.
	FVoxelBulkPtr MakeRoot(int32 NumChunks)
	{
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		for (int32 Index = 0; Index < NumChunks; ++Index)
		{
			Root->FarChunks.Add(FIntPoint(Index, -Index), FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), FVoxelBulkHash{uint64(Index + 1), 0x1234}));
		}
		Root->FarChunks.SortAndRebuild();
		return FVoxelBulkPtr::Create(Root);
	}

	// Repeatable filler that wraps at 256: Bytes(40, 3) begins 3, 16, 29, and its element 20 is 3
	// + 260 = 263, stored as 7.
	TArray<uint8> Bytes(int32 Num, uint8 Seed)
	{
		TArray<uint8> Result;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Result.Add(uint8(Seed + Index * 13));
		}
		return Result;
	}

	struct FCase
	{
		const char* Name;
		TSharedRef<FVoxelNetworkMessage> Message;
		// Base structure of the messages the receiving side accepts. Reading with the other base
		// must fail.
		const UScriptStruct* Direction;
	};

	// Fields get values that differ from each other, so a value read into the wrong field shows up
	// when the message is written again.
	TArray<FCase> MakeCases()
	{
		const auto InitialLoad = MakeShared<FVoxelSculptHeightServerToClientMessage_InitialLoad>();
		InitialLoad->Data = MakeRoot(3);
		const auto SetData = MakeShared<FVoxelSculptHeightServerToClientMessage_SetSculptData>();
		SetData->Data = MakeRoot(1);
		const auto SendBulk = MakeShared<FVoxelSculptHeightServerToClientMessage_SendBulkData>();
		SendBulk->Hash = {7, 9};
		SendBulk->Bytes = Bytes(40, 3);
		const auto ServerApply = MakeShared<FVoxelSculptHeightServerToClientMessage_ApplyModifier>();
		ServerApply->Guid = FGuid(1, 2, 3, 4);
		ServerApply->ModifierBytes = Bytes(25, 5);
		ServerApply->PreviousHash = {11, 12};
		ServerApply->NewHash = {13, 14};
		const auto Request = MakeShared<FVoxelSculptHeightClientToServerMessage_RequestBulkData>();
		Request->Hash = {21, 22};
		const auto Hint = MakeShared<FVoxelSculptHeightTestHint>();
		Hint->RootHash = {31, 32};
		Hint->KeyX = -4;
		Hint->KeyY = 9;
		// Covers a request with a hint; the request without one is checked in WireLayoutIsPinned.
		Request->Hint = Hint;
		const auto ClientApply = MakeShared<FVoxelSculptHeightClientToServerMessage_ApplyModifier>();
		ClientApply->Guid = FGuid(5, 6, 7, 8);
		ClientApply->ModifierBytes = Bytes(17, 9);

		const UScriptStruct* ToClient = FVoxelNetworkServerToClientMessage::StaticStruct();
		const UScriptStruct* ToServer = FVoxelNetworkClientToServerMessage::StaticStruct();
		return {
			{"InitialLoad", InitialLoad, ToClient},
			{"SetSculptData", SetData, ToClient},
			{"SendBulkData", SendBulk, ToClient},
			{"ServerApplyModifier", ServerApply, ToClient},
			{"RequestBulkData", Request, ToServer},
			{"ClientApplyModifier", ClientApply, ToServer},
		};
	}

	// Serialize both reads and writes and is therefore not const. The cast lets a const message be
	// written.
	TArray<uint8> PayloadOf(const FVoxelNetworkMessage& Message)
	{
		FVoxelArchiveWriter Writer;
		const_cast<FVoxelNetworkMessage&>(Message).Serialize(Writer);
		EXPECT_FALSE(Writer.IsError());
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}

	// Reads a payload into a new message of the structure; null unless it reads back exactly.
	TSharedPtr<FVoxelNetworkMessage> ReadPayload(UScriptStruct* Struct, const TArray<uint8>& Payload)
	{
		const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Struct);
		FVoxelArchiveReader Reader(Payload);
		Message->Serialize(Reader);
		// A clean end means no error and no bytes left over, so a payload that is too long is
		// refused like one that is too short.
		return Reader.IsAtCleanEnd() ? Message.ToSharedPtr() : nullptr;
	}

	TSharedPtr<FVoxelNetworkMessage> ReadFramed(const TArray<uint8>& Framed, const UScriptStruct* Direction, EVoxelNetworkRefusal* OutRefusal = nullptr)
	{
		// The map starts out empty on each call, so the frame itself has to tell which structure
		// it holds. That is why the tests pair it with a Sender that has sent nothing before.
		TMap<int32, UScriptStruct*> Structs;
		return FVoxelNetworkPeer::DeserializeMessage(Framed.GetData(), Framed.Num(), Structs, Direction, OutRefusal);
	}
}

TEST(VoxelSculptHeightMessages, EachMessageReadsBackAsWritten)
{
	for (const FCase& Case : MakeCases())
	{
		SCOPED_TRACE(Case.Name);
		FVoxelNetworkPeer Sender;
		const TArray<uint8> Framed = Sender.SerializeMessage(*Case.Message);
		const TSharedPtr<FVoxelNetworkMessage> Read = ReadFramed(Framed, Case.Direction);
		ASSERT_TRUE(Read);
		// Compared before the payloads, since those hold the fields but not the type.
		ASSERT_EQ(Read->GetStruct(), Case.Message->GetStruct());
		// The same fields write the same bytes.
		EXPECT_EQ(PayloadOf(*Read), PayloadOf(*Case.Message));
	}
}

TEST(VoxelSculptHeightMessages, RootTravelsShallow)
{
	FVoxelSculptHeightServerToClientMessage_InitialLoad Message;
	Message.Data = MakeRoot(3);
	const TSharedPtr<FVoxelNetworkMessage> Read = ReadPayload(Message.GetStruct(), PayloadOf(Message));
	ASSERT_TRUE(Read);
	const FVoxelBulkPtr& Data = static_cast<FVoxelSculptHeightServerToClientMessage_InitialLoad&>(*Read).Data;
	ASSERT_TRUE(Data.IsLoaded());
	// The hashes agree although no far chunk is loaded on either side: the root's hash depends on
	// the hashes of its chunks, not on their contents being present.
	EXPECT_EQ(Data.GetHash(), Message.Data.GetHash());
	// The far chunks come back by hash alone.
	const FVoxelSculptHeightData& Sent = static_cast<const FVoxelSculptHeightData&>(*Message.Data.GetValue());
	const FVoxelSculptHeightData& Root = static_cast<const FVoxelSculptHeightData&>(*Data.GetValue());
	ASSERT_EQ(Root.FarChunks.Num(), Sent.FarChunks.Num());
	for (int32 Index = 0; Index < Root.FarChunks.Num(); ++Index)
	{
		const FVoxelHeightFarChunkMap::FEntry& Entry = Root.FarChunks.GetEntries()[Index];
		EXPECT_FALSE(Entry.Chunk.IsLoaded());
		EXPECT_EQ(Entry.Chunk.GetHash(), Sent.FarChunks.GetEntries()[Index].Chunk.GetHash());
		EXPECT_EQ(Entry.Key, Sent.FarChunks.GetEntries()[Index].Key);
	}
}

TEST(VoxelSculptHeightMessages, WireLayoutIsPinned)
{
	// Guid as four uint32, count and bytes, then the two hashes as four uint64, little-endian.
	FVoxelSculptHeightServerToClientMessage_ApplyModifier Message;
	Message.Guid = FGuid(0x01020304, 2, 3, 4);
	Message.ModifierBytes = {0xAA, 0xBB};
	Message.PreviousHash = {5, 6};
	Message.NewHash = {7, 8};
	const TArray<uint8> Payload = PayloadOf(Message);
	// 54 bytes: the guid, the count, the two modifier bytes and both hashes.
	ASSERT_EQ(Payload.Num(), 16 + 4 + 2 + 32);
	// 0x01020304 is stored as 04 03 02 01.
	EXPECT_EQ(Payload[0], 0x04);
	EXPECT_EQ(Payload[3], 0x01);
	EXPECT_EQ(Payload[16], 2);
	EXPECT_EQ(Payload[20], 0xAA);
	// The hashes start right after the modifier bytes, at 16 + 4 + 2 = 22. Their four halves lie
	// at 22, 30, 38 and 46, so the last one is the second half of NewHash.
	EXPECT_EQ(Payload[22], 5);
	EXPECT_EQ(Payload[46], 8);

	// An absent hint is one zero byte after the hash.
	FVoxelSculptHeightClientToServerMessage_RequestBulkData Request;
	Request.Hash = {1, 2};
	const TArray<uint8> RequestPayload = PayloadOf(Request);
	ASSERT_EQ(RequestPayload.Num(), 17);
	EXPECT_EQ(RequestPayload[16], 0);
}

TEST(VoxelSculptHeightMessages, EveryPrefixAndFlippedByteIsRefused)
{
	for (const FCase& Case : MakeCases())
	{
		SCOPED_TRACE(Case.Name);
		UScriptStruct* Struct = Case.Message->GetStruct();
		const TArray<uint8> Payload = PayloadOf(*Case.Message);
		// Stops one short of the full payload, which would read back correctly.
		for (int32 Num = 0; Num < Payload.Num(); ++Num)
		{
			EXPECT_FALSE(ReadPayload(Struct, TArray<uint8>(Payload.GetData(), Num))) << "payload prefix " << Num;
		}

		FVoxelNetworkPeer Sender;
		const TArray<uint8> Framed = Sender.SerializeMessage(*Case.Message);
		for (int32 Num = 0; Num < Framed.Num(); ++Num)
		{
			EXPECT_FALSE(ReadFramed(TArray<uint8>(Framed.GetData(), Num), Case.Direction)) << "prefix " << Num;
		}
		// Bytes are flipped in the framed form only. In a bare payload a changed guid or hash is
		// still a well-formed one, so its reader has nothing to object to.
		for (int32 Index = 0; Index < Framed.Num(); ++Index)
		{
			TArray<uint8> Flipped = Framed;
			Flipped[Index] ^= 0xFF;
			EXPECT_FALSE(ReadFramed(Flipped, Case.Direction)) << "flipped " << Index;
		}
		// A message of the other direction is never built.
		const UScriptStruct* Other = Case.Direction == FVoxelNetworkServerToClientMessage::StaticStruct()
			? FVoxelNetworkClientToServerMessage::StaticStruct()
			: FVoxelNetworkServerToClientMessage::StaticStruct();
		// Starts as None so that the last check proves a reason was written.
		EVoxelNetworkRefusal Refusal = EVoxelNetworkRefusal::None;
		EXPECT_FALSE(ReadFramed(Framed, Other, &Refusal));
		EXPECT_NE(Refusal, EVoxelNetworkRefusal::None);
	}
}

TEST(VoxelSculptHeightMessages, ClaimedSizesAllocateNothingBeyondTheInput)
{
	// A count far beyond the bytes: refused before the array grows.
	struct FClaim
	{
		const char* Name;
		UScriptStruct* Struct;
		// Bytes before the count: a hash in SendBulkData, a guid in the two ApplyModifier
		// messages, 16 either way.
		int32 Offset;
		// Gives access to the array the claimed count would size, so its capacity can be checked
		// after the failed read.
		std::function<TArray<uint8>*(FVoxelNetworkMessage&)> Array;
	};
	const TArray<FClaim> Claims = {
		{"SendBulkData", FVoxelSculptHeightServerToClientMessage_SendBulkData::StaticStruct(), 16,
			[](FVoxelNetworkMessage& M) { return &static_cast<FVoxelSculptHeightServerToClientMessage_SendBulkData&>(M).Bytes; }},
		{"ServerApplyModifier", FVoxelSculptHeightServerToClientMessage_ApplyModifier::StaticStruct(), 16,
			[](FVoxelNetworkMessage& M) { return &static_cast<FVoxelSculptHeightServerToClientMessage_ApplyModifier&>(M).ModifierBytes; }},
		{"ClientApplyModifier", FVoxelSculptHeightClientToServerMessage_ApplyModifier::StaticStruct(), 16,
			[](FVoxelNetworkMessage& M) { return &static_cast<FVoxelSculptHeightClientToServerMessage_ApplyModifier&>(M).ModifierBytes; }},
	};
	for (const FClaim& Claim : Claims)
	{
		SCOPED_TRACE(Claim.Name);
		// Only 40 bytes follow the count, so 64 is a believable size that still asks for too much.
		// The others cover a negative count and the top of the range.
		for (const int32 Count : {-1, 64, 1 << 30, MAX_int32})
		{
			TArray<uint8> Payload;
			Payload.SetNumZeroed(Claim.Offset);
			Payload.Append(reinterpret_cast<const uint8*>(&Count), 4);
			Payload.Append(Bytes(40, 1));
			const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Claim.Struct);
			FVoxelArchiveReader Reader(Payload);
			Message->Serialize(Reader);
			EXPECT_TRUE(Reader.IsError()) << Count;
			// Max is the capacity, not the number of elements, so it would also reveal an array
			// that was grown and then emptied.
			EXPECT_EQ(Claim.Array(*Message)->Max(), 0) << Count;
		}
	}

	// A root claiming more far chunks than its bytes hold.
	for (const int32 Count : {-1, 1000, MAX_int32})
	{
		TArray<uint8> Payload;
		Payload.Append(reinterpret_cast<const uint8*>(&Count), 4);
		Payload.Append(Bytes(24, 2));
		EXPECT_FALSE(ReadPayload(FVoxelSculptHeightServerToClientMessage_SetSculptData::StaticStruct(), Payload)) << Count;
	}
}

TEST(VoxelSculptHeightMessages, RequestRefusesAnIndexThatIsNoHint)
{
	TArray<uint8> Payload;
	Payload.SetNumZeroed(16);
	// This is the byte after the hash, where 0 means no hint. More bytes follow it, so the input
	// does not simply end at the index.
	Payload.Add(255);
	Payload.Append(Bytes(24, 3));
	EXPECT_FALSE(ReadPayload(FVoxelSculptHeightClientToServerMessage_RequestBulkData::StaticStruct(), Payload));
}

TEST(VoxelSculptHeightMessages, EmptyRootIsNotSent)
{
	// Sending no root would make every client show an empty one in its place.
	FVoxelSculptHeightServerToClientMessage_SetSculptData Message;
	FVoxelArchiveWriter Writer;
	Message.Serialize(Writer);
	// The refusal happens on the writing side, as an error on the writer, before a receiver is
	// involved.
	EXPECT_TRUE(Writer.IsError());
}

// The id is what pairs the server's handler with those of the clients, so it comes from the path
// alone and ignores case.
TEST(VoxelSculptHeightMessages, HandlerIdIsAStableHashOfThePath)
{
	const FString Path = TEXT("/Game/Maps/Island.Island:PersistentLevel.VoxelSculptHeight_2");
	const uint64 Id = FVoxelSculptHeightNetwork::GetHandlerId(Path);
	EXPECT_NE(Id, 0u);
	// Every process computes the same value from the same path, whatever its name table holds.
	EXPECT_EQ(Id, FVoxelSculptHeightNetwork::GetHandlerId(Path.ToUpper()));
	// Pinned: peers of different builds must keep pairing.
	EXPECT_EQ(Id, uint64(7466389685322934116ull));
	// Two sculpts in one level may differ only in the last digit of their paths and still need
	// separate ids.
	EXPECT_NE(Id, FVoxelSculptHeightNetwork::GetHandlerId(TEXT("/Game/Maps/Island.Island:PersistentLevel.VoxelSculptHeight_3")));
}
