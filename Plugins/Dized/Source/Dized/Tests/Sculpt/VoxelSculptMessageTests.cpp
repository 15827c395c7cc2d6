// The six sculpt messages of each kind on the wire: what they read back, the layout both kinds
// share, refusal of every damaged form, and no allocation beyond the input.

#include "Network/VoxelNetworkPeer.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Serialization/VoxelArchive.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "VoxelSculptHeightTestHint.h"

#include "SculptKindTestNames.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
	// Fills byte Index with Seed + 13 * Index modulo 256, so Seed 3 gives 3, 16, 29. As 13 is odd,
	// no value comes twice within 256 bytes, and a lost or shifted byte shows up in a comparison.
	TArray<uint8> Bytes(int32 Num, uint8 Seed)
	{
		TArray<uint8> Result;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Result.Add(uint8(Seed + Index * 13));
		}
		return Result;
	}

	// What the tests below need of each kind: its six messages, a root of unloaded chunks and a hint.
	struct FHeightMessages
	{
		static constexpr const char* Name = "Height";
		using FInitialLoad = FVoxelSculptHeightServerToClientMessage_InitialLoad;
		using FSetSculptData = FVoxelSculptHeightServerToClientMessage_SetSculptData;
		using FSendBulkData = FVoxelSculptHeightServerToClientMessage_SendBulkData;
		using FServerApplyModifier = FVoxelSculptHeightServerToClientMessage_ApplyModifier;
		using FRequestBulkData = FVoxelSculptHeightClientToServerMessage_RequestBulkData;
		using FClientApplyModifier = FVoxelSculptHeightClientToServerMessage_ApplyModifier;
		using FRoot = FVoxelSculptHeightData;

		// The chunks are hashes without content, so a test needs no real chunk data. Index 2 gives
		// key (2, -2) and hash {3, 0x1234}; the + 1 keeps the first hash word from being zero.
		static FVoxelBulkPtr MakeRoot(int32 NumChunks)
		{
			const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
			for (int32 Index = 0; Index < NumChunks; ++Index)
			{
				Root->FarChunks.Add(FIntPoint(Index, -Index), FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), FVoxelBulkHash{uint64(Index + 1), 0x1234}));
			}
			// The entries are put in order once, after the last Add and before the root is wrapped
			// in a bulk pointer. RootTravelsShallow compares entries by index and relies on that
			// order.
			Root->FarChunks.SortAndRebuild();
			return FVoxelBulkPtr::Create(Root);
		}
		static const FVoxelHeightFarChunkMap& GetChunks(const FRoot& Root)
		{
			return Root.FarChunks;
		}
		static TSharedRef<FVoxelBulkHintData> MakeHint()
		{
			const TSharedRef<FVoxelSculptHeightTestHint> Hint = MakeShared<FVoxelSculptHeightTestHint>();
			Hint->RootHash = {31, 32};
			// One negative and one positive key, so that the sign has to survive as well.
			Hint->KeyX = -4;
			Hint->KeyY = 9;
			return Hint;
		}
		// The kinds name the older hash differently, PreviousHash here and OldHash for volumes.
		// Tests shared by both kinds set the pair through this function instead of touching the
		// fields.
		static void SetRootHashes(FServerApplyModifier& Message, const FVoxelBulkHash& Old, const FVoxelBulkHash& New)
		{
			Message.PreviousHash = Old;
			Message.NewHash = New;
		}
	};

	struct FVolumeMessages
	{
		static constexpr const char* Name = "Volume";
		using FInitialLoad = FVoxelSculptVolumeServerToClientMessage_InitialLoad;
		using FSetSculptData = FVoxelSculptVolumeServerToClientMessage_SetSculptData;
		using FSendBulkData = FVoxelSculptVolumeServerToClientMessage_SendBulkData;
		using FServerApplyModifier = FVoxelSculptVolumeServerToClientMessage_ApplyModifier;
		using FRequestBulkData = FVoxelSculptVolumeClientToServerMessage_RequestBulkData;
		using FClientApplyModifier = FVoxelSculptVolumeClientToServerMessage_ApplyModifier;
		using FRoot = FVoxelSculptVolumeData;

		static FVoxelBulkPtr MakeRoot(int32 NumChunks)
		{
			const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
			for (int32 Index = 0; Index < NumChunks; ++Index)
			{
				Root->Chunks.Add(FIntVector(Index, -Index, 2 * Index), FVoxelBulkPtr::CreateUnloaded(FVoxelVolumeFarChunk::StaticStruct(), FVoxelBulkHash{uint64(Index + 1), 0x1234}));
			}
			Root->Chunks.SortAndRebuild();
			// The volume root also has bounds, computed once its chunks are in place. The height
			// root has no such step.
			Root->ComputeBounds();
			return FVoxelBulkPtr::Create(Root);
		}
		static const FVoxelVolumeFarChunkMap& GetChunks(const FRoot& Root)
		{
			return Root.Chunks;
		}
		static TSharedRef<FVoxelBulkHintData> MakeHint()
		{
			const TSharedRef<FVoxelVolumeNearChunkHint> Hint = MakeShared<FVoxelVolumeNearChunkHint>();
			Hint->RootHash = {31, 32};
			Hint->FarKey = FIntVector(-4, 9, 1);
			Hint->MidKey = FIntVector(7, 0, 3);
			Hint->NearKey = FIntVector(1, 2, 7);
			return Hint;
		}
		static void SetRootHashes(FServerApplyModifier& Message, const FVoxelBulkHash& Old, const FVoxelBulkHash& New)
		{
			Message.OldHash = Old;
			Message.NewHash = New;
		}
	};

	struct FCase
	{
		const char* Name;
		TSharedRef<FVoxelNetworkMessage> Message;
		// The base structure of the messages that may travel this way. ReadFramed passes it on,
		// and a message not derived from it is refused.
		const UScriptStruct* Direction;
	};

	// Builds one message of each sort, with different values in neighbouring fields so that
	// swapped fields change the bytes. The order is part of the contract: the two messages that
	// carry a root come first, and BothKindsWriteTheSameBytesForTheSameFields skips them by
	// starting at index 2.
	template <typename KindType>
	TArray<FCase> MakeCases(const TSharedRef<FVoxelBulkHintData>& Hint = KindType::MakeHint())
	{
		const auto InitialLoad = MakeShared<typename KindType::FInitialLoad>();
		InitialLoad->Data = KindType::MakeRoot(3);
		const auto SetData = MakeShared<typename KindType::FSetSculptData>();
		SetData->Data = KindType::MakeRoot(1);
		const auto SendBulk = MakeShared<typename KindType::FSendBulkData>();
		SendBulk->Hash = {7, 9};
		SendBulk->Bytes = Bytes(40, 3);
		const auto ServerApply = MakeShared<typename KindType::FServerApplyModifier>();
		ServerApply->Guid = FGuid(1, 2, 3, 4);
		ServerApply->ModifierBytes = Bytes(25, 5);
		KindType::SetRootHashes(*ServerApply, {11, 12}, {13, 14});
		const auto Request = MakeShared<typename KindType::FRequestBulkData>();
		Request->Hash = {21, 22};
		Request->Hint = Hint;
		const auto ClientApply = MakeShared<typename KindType::FClientApplyModifier>();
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

	// Returns the message's own bytes without the frame that SerializeMessage adds. Serialize is
	// one non-const function for both reading and writing, hence the const_cast. A write error
	// fails the test through EXPECT_FALSE but still returns what was written, so a message that is
	// meant to fail has to be written by hand, as EmptyRootIsNotSent does.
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
		// The concrete type is known only as a UScriptStruct at run time, so the message is built
		// from that and read through its virtual Serialize.
		const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Struct);
		FVoxelArchiveReader Reader(Payload);
		Message->Serialize(Reader);
		return Reader.IsAtCleanEnd() ? Message.ToSharedPtr() : nullptr;
	}

	// The structure map starts empty on each call, so nothing learnt from one message helps to
	// read the next: the framed bytes alone must identify their structure. OutRefusal may be left
	// null when the caller doesn't need the reason.
	TSharedPtr<FVoxelNetworkMessage> ReadFramed(const TArray<uint8>& Framed, const UScriptStruct* Direction, EVoxelNetworkRefusal* OutRefusal = nullptr)
	{
		TMap<int32, UScriptStruct*> Structs;
		return FVoxelNetworkPeer::DeserializeMessage(Framed.GetData(), Framed.Num(), Structs, Direction, OutRefusal);
	}

	// Loads Prefix, then zeroes up to Size, without holding them: a claimed count of 16 MiB is
	// backed without 16 MiB of input.
	class FZeroFilledReader : public FArchive
	{
	public:
		FZeroFilledReader(const TArray<uint8>& InPrefix, const int64 InSize, const bool bNetwork)
			: Prefix(InPrefix)
			, Size(InSize)
		{
			// The archive has to say that it loads, or Serialize would treat it as a writer. The
			// net flag is the one difference between the two sorts of archive in the claims test.
			SetIsLoading(true);
			SetIsNetArchive(bNetwork);
		}

		// Counts only bytes handed out by successful reads. The claims test uses it to show that a
		// refused count stops the message before it asks for its contents.
		int64 NumRead = 0;

		virtual void Serialize(void* Data, const int64 Length) override
		{
			if (Length <= 0)
			{
				return;
			}
			// Compared by subtraction, since Position + Length could overflow for a huge Length,
			// while Position never passes Size. Once the error is set, later reads fail too; the
			// destination is zeroed so that the caller never sees uninitialised memory.
			if (IsError() || Length > Size - Position)
			{
				FMemory::Memzero(Data, Length);
				SetError();
				return;
			}
			// Splits the read at the end of the prefix. With a prefix of 20 bytes, a read of 16 at
			// position 10 takes 10 bytes from it and 6 zeroes. Past the prefix the difference is
			// negative and the clamp makes it 0, so the whole read is zeroes.
			const int64 FromPrefix = FMath::Clamp<int64>(Prefix.Num() - Position, 0, Length);
			FMemory::Memcpy(Data, Prefix.GetData() + Position, FromPrefix);
			FMemory::Memzero(static_cast<uint8*>(Data) + FromPrefix, Length - FromPrefix);
			Position += Length;
			NumRead += Length;
		}
		virtual int64 Tell() override
		{
			return Position;
		}
		// Reports the claimed size, not the few bytes held, so code that compares a count with
		// what remains finds the count fully backed.
		virtual int64 TotalSize() override
		{
			return Size;
		}

	private:
		TArray<uint8> Prefix;
		int64 Size = 0;
		int64 Position = 0;
	};

	// The byte array of each message that carries one: 16 bytes of hash or guid come before its
	// count, NumAfter bytes after its bytes.
	struct FByteArray
	{
		const char* Name;
		UScriptStruct* Struct;
		int64 NumAfter;
		// Returns a reference to the array inside the message, so that tests can look at its
		// capacity as well as its length. The casts hold only for a message built from Struct of
		// the same entry.
		std::function<TArray<uint8>&(FVoxelNetworkMessage&)> Get;
	};

	template <typename KindType>
	TArray<FByteArray> MakeByteArrays()
	{
		using FSendBulkData = typename KindType::FSendBulkData;
		using FServerApplyModifier = typename KindType::FServerApplyModifier;
		using FClientApplyModifier = typename KindType::FClientApplyModifier;
		// Only the server's modifier message has fields after its array: two hashes of 16 bytes
		// each, 32 in all.
		return {
			{"SendBulkData", FSendBulkData::StaticStruct(), 0,
				[](FVoxelNetworkMessage& M) -> TArray<uint8>& { return static_cast<FSendBulkData&>(M).Bytes; }},
			{"ServerApplyModifier", FServerApplyModifier::StaticStruct(), 32,
				[](FVoxelNetworkMessage& M) -> TArray<uint8>& { return static_cast<FServerApplyModifier&>(M).ModifierBytes; }},
			{"ClientApplyModifier", FClientApplyModifier::StaticStruct(), 0,
				[](FVoxelNetworkMessage& M) -> TArray<uint8>& { return static_cast<FClientApplyModifier&>(M).ModifierBytes; }},
		};
	}
}

// Empty on purpose: it only gives the typed tests a suite to run once per kind, with TypeParam as
// the bundle of names and helpers above.
template <typename KindType>
class VoxelSculptMessages : public testing::Test
{
};

using FSculptMessageKinds = testing::Types<FHeightMessages, FVolumeMessages>;
TYPED_TEST_SUITE(VoxelSculptMessages, FSculptMessageKinds, FSculptKindTestNames);

TYPED_TEST(VoxelSculptMessages, EachMessageReadsBackAsWritten)
{
	for (const FCase& Case : MakeCases<TypeParam>())
	{
		SCOPED_TRACE(Case.Name);
		FVoxelNetworkPeer Sender;
		const TArray<uint8> Framed = Sender.SerializeMessage(*Case.Message);
		const TSharedPtr<FVoxelNetworkMessage> Read = ReadFramed(Framed, Case.Direction);
		// Fatal, because the next line dereferences Read.
		ASSERT_TRUE(Read);
		ASSERT_EQ(Read->GetStruct(), Case.Message->GetStruct());
		// The same fields write the same bytes.
		EXPECT_EQ(PayloadOf(*Read), PayloadOf(*Case.Message));
	}
}

// Not a typed test, as it needs both kinds at once. It compares payloads, not framed bytes,
// because the frame also identifies the structure, which differs between the kinds.
TEST(VoxelSculptMessages, BothKindsWriteTheSameBytesForTheSameFields)
{
	// The messages without a root; one hint for both, so that the requests hold the same bytes.
	const TSharedRef<FVoxelBulkHintData> Hint = FVolumeMessages::MakeHint();
	const TArray<FCase> Height = MakeCases<FHeightMessages>(Hint);
	const TArray<FCase> Volume = MakeCases<FVolumeMessages>(Hint);
	for (int32 Index = 2; Index < Height.Num(); Index++)
	{
		SCOPED_TRACE(Height[Index].Name);
		EXPECT_EQ(PayloadOf(*Volume[Index].Message), PayloadOf(*Height[Index].Message));
	}
}

TYPED_TEST(VoxelSculptMessages, RootTravelsShallow)
{
	typename TypeParam::FInitialLoad Message;
	Message.Data = TypeParam::MakeRoot(3);
	const TSharedPtr<FVoxelNetworkMessage> Read = ReadPayload(Message.GetStruct(), PayloadOf(Message));
	ASSERT_TRUE(Read);
	const FVoxelBulkPtr& Data = static_cast<typename TypeParam::FInitialLoad&>(*Read).Data;
	ASSERT_TRUE(Data.IsLoaded());
	EXPECT_EQ(Data.GetHash(), Message.Data.GetHash());
	// The chunks come back by hash alone.
	const auto& Sent = TypeParam::GetChunks(static_cast<const typename TypeParam::FRoot&>(*Message.Data.GetValue()));
	const auto& Chunks = TypeParam::GetChunks(static_cast<const typename TypeParam::FRoot&>(*Data.GetValue()));
	ASSERT_EQ(Chunks.Num(), 3);
	// Both counts are fatal checks, since the loop uses one index for both lists.
	ASSERT_EQ(Sent.Num(), 3);
	for (int32 Index = 0; Index < Chunks.Num(); ++Index)
	{
		const auto& Entry = Chunks.GetEntries()[Index];
		EXPECT_FALSE(Entry.Chunk.IsLoaded());
		EXPECT_EQ(Entry.Chunk.GetHash(), Sent.GetEntries()[Index].Chunk.GetHash());
		EXPECT_EQ(Entry.Key, Sent.GetEntries()[Index].Key);
	}
}

TYPED_TEST(VoxelSculptMessages, WireLayoutIsPinned)
{
	// Guid as four uint32, count and bytes, then the two hashes as four uint64, little-endian.
	typename TypeParam::FServerApplyModifier Message;
	Message.Guid = FGuid(0x01020304, 2, 3, 4);
	Message.ModifierBytes = {0xAA, 0xBB};
	TypeParam::SetRootHashes(Message, {5, 6}, {7, 8});
	const TArray<uint8> Payload = PayloadOf(Message);
	// The guid fills bytes 0 to 15, the count 16 to 19, the two modifier bytes 20 and 21, and the
	// hashes 22 to 53, which makes 54.
	ASSERT_EQ(Payload.Num(), 16 + 4 + 2 + 32);
	// 0x01020304 is stored as 04 03 02 01, so bytes 0 and 3 together pin the byte order.
	EXPECT_EQ(Payload[0], 0x04);
	EXPECT_EQ(Payload[3], 0x01);
	EXPECT_EQ(Payload[16], 2);
	EXPECT_EQ(Payload[20], 0xAA);
	EXPECT_EQ(Payload[22], 5);
	// The four hash words start at 22, 30, 38 and 46. Checking the first and the last pins the old
	// hash before the new one and the order of words within a hash.
	EXPECT_EQ(Payload[46], 8);

	// An absent hint is one zero byte after the hash.
	typename TypeParam::FRequestBulkData Request;
	Request.Hash = {1, 2};
	const TArray<uint8> RequestPayload = PayloadOf(Request);
	ASSERT_EQ(RequestPayload.Num(), 17);
	EXPECT_EQ(RequestPayload[16], 0);
}

TYPED_TEST(VoxelSculptMessages, EveryPrefixAndFlippedByteIsRefused)
{
	for (const FCase& Case : MakeCases<TypeParam>())
	{
		SCOPED_TRACE(Case.Name);
		UScriptStruct* Struct = Case.Message->GetStruct();
		const TArray<uint8> Payload = PayloadOf(*Case.Message);
		// Starts with no bytes at all and stops one short of the whole payload, which would read
		// back.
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
		// Flips are tried on framed bytes only. A bare payload can't tell a changed hash or guid
		// from another valid one, so that check belongs to the frame.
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
		EVoxelNetworkRefusal Refusal = EVoxelNetworkRefusal::None;
		// The bytes are undamaged here, so the direction alone causes the refusal. Refusal starts
		// as None, which lets the next check show that a reason was reported.
		EXPECT_FALSE(ReadFramed(Framed, Other, &Refusal));
		EXPECT_NE(Refusal, EVoxelNetworkRefusal::None);
	}
}

TYPED_TEST(VoxelSculptMessages, ClaimedSizesAllocateNothingBeyondTheInput)
{
	// A count far beyond the bytes: refused before the array grows.
	for (const FByteArray& Array : MakeByteArrays<TypeParam>())
	{
		SCOPED_TRACE(Array.Name);
		// Only 40 bytes follow the count. 64 is just beyond them, 1 << 30 and MAX_int32 are far
		// beyond, and -1 covers a negative count.
		for (const int32 Count : {-1, 64, 1 << 30, MAX_int32})
		{
			TArray<uint8> Payload;
			Payload.SetNumZeroed(16);
			Payload.Append(reinterpret_cast<const uint8*>(&Count), 4);
			Payload.Append(Bytes(40, 1));
			const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Array.Struct);
			FVoxelArchiveReader Reader(Payload);
			Message->Serialize(Reader);
			EXPECT_TRUE(Reader.IsError()) << Count;
			// Max is the capacity. Num would also be 0 for an array that had been allocated and
			// then emptied, so only Max shows that nothing was allocated.
			EXPECT_EQ(Array.Get(*Message).Max(), 0) << Count;
			EXPECT_FALSE(ReadPayload(Array.Struct, Payload)) << Count;
		}
	}

	// A root claiming more chunks than its bytes hold.
	for (const int32 Count : {-1, 1000, MAX_int32})
	{
		TArray<uint8> Payload;
		// The root's count is the first thing in this payload; no hash or guid precedes it.
		Payload.Append(reinterpret_cast<const uint8*>(&Count), 4);
		Payload.Append(Bytes(24, 2));
		EXPECT_FALSE(ReadPayload(TypeParam::FSetSculptData::StaticStruct(), Payload)) << Count;
	}
}

TYPED_TEST(VoxelSculptMessages, APeerMayClaimAtMost16MiBInOneByteArray)
{
	struct FClaim
	{
		int32 Count;
		bool bNetwork;
		bool bReads;
	};
	// 0x1000000 is 16,777,216 bytes, exactly 16 MiB, and still reads. One byte more is refused
	// from the network only, while a negative count is refused from either sort of archive.
	const FClaim Claims[] = {
		{0x1000000, true, true},
		{0x1000001, true, false},
		// Any other archive keeps reading what it holds.
		{0x1000001, false, true},
		{-1, true, false},
		{-1, false, false},
	};
	for (const FByteArray& Array : MakeByteArrays<TypeParam>())
	{
		for (const FClaim& Claim : Claims)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(*FString::Printf(TEXT("%s, %d bytes, %s"), *Array.Struct->GetName(), Claim.Count, Claim.bNetwork ? TEXT("network") : TEXT("other archive"))));
			TArray<uint8> Prefix;
			Prefix.SetNumZeroed(16);
			Prefix.Append(reinterpret_cast<const uint8*>(&Claim.Count), 4);
			// The 20 bytes are the hash or guid and the count. The reader backs the whole claim,
			// so a refusal can't be put down to input running out: the server's modifier at the
			// limit gets 20 + 16777216 + 32 bytes. FMath::Max keeps a count of -1 from cutting the
			// size to 19, which would make the count itself unreadable.
			FZeroFilledReader Reader(Prefix, 20 + FMath::Max(Claim.Count, 0) + Array.NumAfter, Claim.bNetwork);
			const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Array.Struct);
			Message->Serialize(Reader);
			EXPECT_EQ(!Reader.IsError(), Claim.bReads);
			if (Claim.bReads)
			{
				// Reaching the exact end shows that the fields after the array were read too.
				EXPECT_EQ(Reader.Tell(), Reader.TotalSize());
				EXPECT_EQ(Array.Get(*Message).Num(), Claim.Count);
			}
			else
			{
				EXPECT_EQ(Reader.NumRead, 20) << "nothing read past the count";
				EXPECT_EQ(Array.Get(*Message).Max(), 0) << "nothing allocated for the refused bytes";
			}
		}
	}
}

TYPED_TEST(VoxelSculptMessages, RequestRefusesAnIndexThatIsNoHint)
{
	TArray<uint8> Payload;
	Payload.SetNumZeroed(16);
	// The byte after the hash selects the hint, and 0 there means none. The 24 bytes that follow
	// would fill a height test hint (16 + 4 + 4), so the input isn't simply too short for one.
	Payload.Add(255);
	Payload.Append(Bytes(24, 3));
	EXPECT_FALSE(ReadPayload(TypeParam::FRequestBulkData::StaticStruct(), Payload));
}

TYPED_TEST(VoxelSculptMessages, EmptyRootIsNotSent)
{
	// Sending no root would make every client show an empty one in its place.
	typename TypeParam::FSetSculptData Message;
	// Written without PayloadOf, which would fail the test on the very error expected here.
	FVoxelArchiveWriter Writer;
	Message.Serialize(Writer);
	EXPECT_TRUE(Writer.IsError());
}

TEST(VoxelSculptMessages, HeightHandlerIdIsAStableHashOfThePath)
{
	const FString Path = TEXT("/Game/Maps/Island.Island:PersistentLevel.VoxelSculptHeight_2");
	const uint64 Id = FVoxelSculptNetwork::GetHandlerId(Path);
	EXPECT_NE(Id, 0u);
	// Every process computes the same value from the same path, whatever its name table holds.
	EXPECT_EQ(Id, FVoxelSculptNetwork::GetHandlerId(Path.ToUpper()));
	// Pinned: peers of different builds must keep pairing.
	EXPECT_EQ(Id, uint64(7466389685322934116ull));
	// The paths differ only in their last digit: two sculpt actors of one level must not end up
	// with the same handler.
	EXPECT_NE(Id, FVoxelSculptNetwork::GetHandlerId(TEXT("/Game/Maps/Island.Island:PersistentLevel.VoxelSculptHeight_3")));
}
