// The six volume sculpt messages on the wire: the height twins' bytes, refusal of every damaged
// form, and no allocation beyond the input.

#include "Network/VoxelNetworkPeer.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Serialization/VoxelArchive.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <gtest/gtest.h>

namespace
{
	// Builds a root whose chunks are not loaded, each known only by its structure and hash. Index
	// 2, for example, gives key (2, -2, 4) and hash {3, 0x1234}, so keys and hashes are distinct
	// and negative coordinates are covered.
	FVoxelBulkPtr MakeRoot(int32 NumChunks)
	{
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		for (int32 Index = 0; Index < NumChunks; ++Index)
		{
			Root->Chunks.Add(FIntVector(Index, -Index, 2 * Index), FVoxelBulkPtr::CreateUnloaded(FVoxelVolumeFarChunk::StaticStruct(), FVoxelBulkHash{uint64(Index + 1), 0x1234}));
		}
		// Done once after the last Add, and before the root is wrapped and handed out as a
		// finished value.
		Root->Chunks.SortAndRebuild();
		Root->ComputeBounds();
		return FVoxelBulkPtr::Create(Root);
	}

	// A repeatable pattern that wraps at 256: with seed 3 it runs 3, 16, 29, and index 20 gives
	// 263, stored as 7. Since 13 is odd, no value repeats within 256 entries, so a shifted read
	// shows.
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
		// The base structure of the side that may receive this message, passed as the expected
		// direction when reading a frame.
		const UScriptStruct* Direction;
		// The height message with the same fields, when the kinds share a layout.
		TSharedPtr<FVoxelNetworkMessage> HeightTwin;
	};

	// Builds new messages on each call, so tests cannot affect each other through them.
	TArray<FCase> MakeCases()
	{
		const auto InitialLoad = MakeShared<FVoxelSculptVolumeServerToClientMessage_InitialLoad>();
		InitialLoad->Data = MakeRoot(3);
		const auto SetData = MakeShared<FVoxelSculptVolumeServerToClientMessage_SetSculptData>();
		SetData->Data = MakeRoot(1);

		const auto SendBulk = MakeShared<FVoxelSculptVolumeServerToClientMessage_SendBulkData>();
		SendBulk->Hash = {7, 9};
		SendBulk->Bytes = Bytes(40, 3);
		const auto HeightSendBulk = MakeShared<FVoxelSculptHeightServerToClientMessage_SendBulkData>();
		// The twins copy their fields from the volume message, so a difference between the two
		// payloads can only come from the layout.
		HeightSendBulk->Hash = SendBulk->Hash;
		HeightSendBulk->Bytes = SendBulk->Bytes;

		const auto ServerApply = MakeShared<FVoxelSculptVolumeServerToClientMessage_ApplyModifier>();
		ServerApply->Guid = FGuid(1, 2, 3, 4);
		ServerApply->ModifierBytes = Bytes(25, 5);
		ServerApply->OldHash = {11, 12};
		ServerApply->NewHash = {13, 14};
		const auto HeightServerApply = MakeShared<FVoxelSculptHeightServerToClientMessage_ApplyModifier>();
		HeightServerApply->Guid = ServerApply->Guid;
		HeightServerApply->ModifierBytes = ServerApply->ModifierBytes;
		// The field is called OldHash on the volume side and PreviousHash here; both must take the
		// same place in the payload.
		HeightServerApply->PreviousHash = ServerApply->OldHash;
		HeightServerApply->NewHash = ServerApply->NewHash;

		// Both requests point to this one hint. Its keys differ from each other and include a
		// negative coordinate, so mixed-up keys or a lost sign would change the result.
		const TSharedRef<FVoxelVolumeNearChunkHint> Hint = MakeShared<FVoxelVolumeNearChunkHint>();
		Hint->RootHash = {31, 32};
		Hint->FarKey = FIntVector(-4, 9, 1);
		Hint->MidKey = FIntVector(7, 0, 3);
		Hint->NearKey = FIntVector(1, 2, 7);
		const auto Request = MakeShared<FVoxelSculptVolumeClientToServerMessage_RequestBulkData>();
		Request->Hash = {21, 22};
		Request->Hint = Hint;
		const auto HeightRequest = MakeShared<FVoxelSculptHeightClientToServerMessage_RequestBulkData>();
		HeightRequest->Hash = Request->Hash;
		HeightRequest->Hint = Hint;

		const auto ClientApply = MakeShared<FVoxelSculptVolumeClientToServerMessage_ApplyModifier>();
		ClientApply->Guid = FGuid(5, 6, 7, 8);
		ClientApply->ModifierBytes = Bytes(17, 9);
		const auto HeightClientApply = MakeShared<FVoxelSculptHeightClientToServerMessage_ApplyModifier>();
		HeightClientApply->Guid = ClientApply->Guid;
		HeightClientApply->ModifierBytes = ClientApply->ModifierBytes;

		const UScriptStruct* ToClient = FVoxelNetworkServerToClientMessage::StaticStruct();
		const UScriptStruct* ToServer = FVoxelNetworkClientToServerMessage::StaticStruct();
		return {
			{"InitialLoad", InitialLoad, ToClient, nullptr},
			{"SetSculptData", SetData, ToClient, nullptr},
			{"SendBulkData", SendBulk, ToClient, HeightSendBulk},
			{"ServerApplyModifier", ServerApply, ToClient, HeightServerApply},
			{"RequestBulkData", Request, ToServer, HeightRequest},
			{"ClientApplyModifier", ClientApply, ToServer, HeightClientApply},
		};
	}

	// Gives the bare fields without the frame a peer adds. The cast is needed because one
	// non-const Serialize both reads and writes; with a writer it is used for output. The error
	// check is an expectation, since a fatal assertion cannot be used in a function that returns a
	// value.
	TArray<uint8> PayloadOf(const FVoxelNetworkMessage& Message)
	{
		FVoxelArchiveWriter Writer;
		const_cast<FVoxelNetworkMessage&>(Message).Serialize(Writer);
		EXPECT_FALSE(Writer.IsError());
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}

	// Reads bare fields into a new message of the given structure. Null stands for every kind of
	// refusal: a message counts as read only if the reader reports a clean end after it.
	TSharedPtr<FVoxelNetworkMessage> ReadPayload(UScriptStruct* Struct, const TArray<uint8>& Payload)
	{
		const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Struct);
		FVoxelArchiveReader Reader(Payload);
		Message->Serialize(Reader);
		return Reader.IsAtCleanEnd() ? Message.ToSharedPtr() : nullptr;
	}

	TSharedPtr<FVoxelNetworkMessage> ReadFramed(const TArray<uint8>& Framed, const UScriptStruct* Direction, EVoxelNetworkRefusal* OutRefusal = nullptr)
	{
		// Empty on every call, so a frame has to be readable with no earlier message behind it.
		// The tests match this by serializing each case with a new peer.
		TMap<int32, UScriptStruct*> Structs;
		return FVoxelNetworkPeer::DeserializeMessage(Framed.GetData(), Framed.Num(), Structs, Direction, OutRefusal);
	}
}

TEST(VoxelSculptVolumeMessages, EachMessageReadsBackAsWrittenInTheHeightTwinsLayout)
{
	for (const FCase& Case : MakeCases())
	{
		SCOPED_TRACE(Case.Name);
		FVoxelNetworkPeer Sender;
		const TSharedPtr<FVoxelNetworkMessage> Read = ReadFramed(Sender.SerializeMessage(*Case.Message), Case.Direction);
		ASSERT_TRUE(Read);
		ASSERT_EQ(Read->GetStruct(), Case.Message->GetStruct());
		// Messages are compared by their payloads, which covers each field that is written to the
		// wire.
		EXPECT_EQ(PayloadOf(*Read), PayloadOf(*Case.Message));
		// The two messages that carry a root have no twin and skip this comparison.
		if (Case.HeightTwin)
		{
			EXPECT_EQ(PayloadOf(*Case.Message), PayloadOf(*Case.HeightTwin));
		}
	}
}

namespace
{
	// Loads Prefix, then zeroes up to Size, without holding them: a claimed count of 16 MiB is
	// backed without 16 MiB of input.
	class FZeroFilledReader : public FArchive
	{
	public:
		FZeroFilledReader(const TArray<uint8>& InPrefix, const int64 InSize, const bool bNetwork)
			: Prefix(InPrefix)
			, Size(InSize)
		{
			// Both flags are set up front, because the code under test is expected to limit byte
			// arrays only when it loads from a network archive.
			SetIsLoading(true);
			SetIsNetArchive(bNetwork);
		}

		// Counts only bytes that were delivered; a refused read leaves it unchanged, so the test
		// can tell how far a message got.
		int64 NumRead = 0;

		virtual void Serialize(void* Data, const int64 Length) override
		{
			if (Length <= 0)
			{
				return;
			}
			// Compared with the remaining size instead of adding Length to Position, which could
			// overflow for a huge claimed length.
			if (IsError() || Length > Size - Position)
			{
				// The target is cleared even on failure, so that a caller that goes on before
				// checking the error does not use uninitialized memory.
				FMemory::Memzero(Data, Length);
				SetError();
				return;
			}
			// How much of this read still comes from the prefix. With a 20-byte prefix, 4 bytes at
			// position 16 give 4; at position 20 or beyond the difference is zero or negative and
			// clamps to 0, so the read is all zeroes.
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
		// Includes the zeroes that are never stored, so code that checks a count against the
		// remaining size finds the claim covered.
		virtual int64 TotalSize() override
		{
			return Size;
		}

	private:
		// A copy of its own, so the caller's array need not outlive the reader.
		TArray<uint8> Prefix;
		int64 Size = 0;
		int64 Position = 0;
	};

	// The cast is unchecked: MessageType has to be the type the message was made from. The Kinds
	// table keeps each structure next to its matching instance, whose address serves as a plain
	// function pointer.
	template <typename MessageType>
	const TArray<uint8>& GetBytes(const FVoxelNetworkMessage& Message)
	{
		return static_cast<const MessageType&>(Message).Bytes;
	}
	// The same for messages whose array is called ModifierBytes. The reference is into the
	// message, so the message must outlive it.
	template <typename MessageType>
	const TArray<uint8>& GetModifierBytes(const FVoxelNetworkMessage& Message)
	{
		return static_cast<const MessageType&>(Message).ModifierBytes;
	}
}

TEST(VoxelSculptVolumeMessages, APeerMayClaimAtMost16MiBInOneByteArray)
{
	// Every message of both kinds that carries a byte array: 16 bytes of hash or guid, the count,
	// the bytes and what follows them.
	struct FKind
	{
		UScriptStruct* Struct;
		// Bytes that follow the array: 32 for the messages that end with two hashes of 16 bytes
		// each, 0 where the array comes last.
		int64 NumAfter;
		const TArray<uint8>& (*GetArray)(const FVoxelNetworkMessage&);
	};
	const FKind Kinds[] = {
		{FVoxelSculptVolumeServerToClientMessage_SendBulkData::StaticStruct(), 0, &GetBytes<FVoxelSculptVolumeServerToClientMessage_SendBulkData>},
		{FVoxelSculptVolumeServerToClientMessage_ApplyModifier::StaticStruct(), 32, &GetModifierBytes<FVoxelSculptVolumeServerToClientMessage_ApplyModifier>},
		{FVoxelSculptVolumeClientToServerMessage_ApplyModifier::StaticStruct(), 0, &GetModifierBytes<FVoxelSculptVolumeClientToServerMessage_ApplyModifier>},
		{FVoxelSculptHeightServerToClientMessage_SendBulkData::StaticStruct(), 0, &GetBytes<FVoxelSculptHeightServerToClientMessage_SendBulkData>},
		{FVoxelSculptHeightServerToClientMessage_ApplyModifier::StaticStruct(), 32, &GetModifierBytes<FVoxelSculptHeightServerToClientMessage_ApplyModifier>},
		{FVoxelSculptHeightClientToServerMessage_ApplyModifier::StaticStruct(), 0, &GetModifierBytes<FVoxelSculptHeightClientToServerMessage_ApplyModifier>},
	};
	struct FCase
	{
		int32 Count;
		bool bNetwork;
		bool bReads;
	};
	// 0x1000000 is 16777216, exactly 16 MiB, and still passes; one byte more is refused, but only
	// from the network. A negative count is refused by either archive.
	const FCase Cases[] = {
		{0x1000000, true, true},
		{0x1000001, true, false},
		// Any other archive keeps reading what it holds.
		{0x1000001, false, true},
		{-1, true, false},
		{-1, false, false},
	};
	for (const FKind& Kind : Kinds)
	{
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(TCHAR_TO_UTF8(*FString::Printf(TEXT("%s, %d bytes, %s"), *Kind.Struct->GetName(), Case.Count, Case.bNetwork ? TEXT("network") : TEXT("other archive"))));
			TArray<uint8> Prefix;
			Prefix.SetNumZeroed(16);
			Prefix.Append(reinterpret_cast<const uint8*>(&Case.Count), 4);
			// Large enough for the whole claim, so an oversized count is refused for its size and
			// not for lack of input. For 0x1000001 bytes with 32 after them this is 20 + 16777217
			// + 32 = 16777269. A negative count adds nothing to the size.
			FZeroFilledReader Reader(Prefix, 20 + FMath::Max(Case.Count, 0) + Kind.NumAfter, Case.bNetwork);
			const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Kind.Struct);
			Message->Serialize(Reader);
			EXPECT_EQ(!Reader.IsError(), Case.bReads);
			if (Case.bReads)
			{
				// The reader must be used up exactly, including the fields after the array.
				EXPECT_EQ(Reader.Tell(), Reader.TotalSize());
				EXPECT_EQ(Kind.GetArray(*Message).Num(), Case.Count);
			}
			else
			{
				// 16 bytes of hash or guid plus the 4 of the count.
				EXPECT_EQ(Reader.NumRead, 20) << "nothing read past the count";
				// Max is the capacity. Num could be zero even after memory had been reserved, so
				// it would not show an allocation.
				EXPECT_EQ(Kind.GetArray(*Message).Max(), 0) << "nothing allocated for the refused bytes";
			}
		}
	}
}

// A sent root carries its chunks' keys and hashes but not their contents: the receiver gets a
// loaded root with the same hash whose chunks are still unloaded.
TEST(VoxelSculptVolumeMessages, RootTravelsShallow)
{
	FVoxelSculptVolumeServerToClientMessage_InitialLoad Message;
	Message.Data = MakeRoot(3);
	const TSharedPtr<FVoxelNetworkMessage> Read = ReadPayload(Message.GetStruct(), PayloadOf(Message));
	ASSERT_TRUE(Read);
	// The cast holds because ReadPayload made the message from this very structure. Data refers
	// into Read, which has to stay alive for the checks below.
	const FVoxelBulkPtr& Data = static_cast<FVoxelSculptVolumeServerToClientMessage_InitialLoad&>(*Read).Data;
	ASSERT_TRUE(Data.IsLoaded());
	EXPECT_EQ(Data.GetHash(), Message.Data.GetHash());
	const FVoxelSculptVolumeData& Root = static_cast<const FVoxelSculptVolumeData&>(*Data.GetValue());
	ASSERT_EQ(Root.Chunks.Num(), 3);
	for (const auto& Entry : Root.Chunks)
	{
		EXPECT_FALSE(Entry.Chunk.IsLoaded());
	}

	// Sending no root would make every client show an empty one in its place.
	FVoxelSculptVolumeServerToClientMessage_SetSculptData Empty;
	// Written directly and not through PayloadOf, which would report the expected error as a test
	// failure.
	FVoxelArchiveWriter Writer;
	Empty.Serialize(Writer);
	EXPECT_TRUE(Writer.IsError());
}

TEST(VoxelSculptVolumeMessages, EveryPrefixAndFlippedByteIsRefused)
{
	for (const FCase& Case : MakeCases())
	{
		SCOPED_TRACE(Case.Name);
		UScriptStruct* Struct = Case.Message->GetStruct();
		const TArray<uint8> Payload = PayloadOf(*Case.Message);
		// Stops one byte short of the whole payload, which would be accepted. Bare payloads test
		// the fields' own reading; the framed loops below test what the peer adds around them.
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
		for (int32 Index = 0; Index < Framed.Num(); ++Index)
		{
			TArray<uint8> Flipped = Framed;
			// Inverts all eight bits, so the byte changes whatever it was: 0x00 becomes 0xFF. One
			// byte is damaged at a time, so no position in the frame may go unchecked.
			Flipped[Index] ^= 0xFF;
			EXPECT_FALSE(ReadFramed(Flipped, Case.Direction)) << "flipped " << Index;
		}
		// The opposite direction. The undamaged frame must also be refused when the receiver
		// expects messages of the other side.
		const UScriptStruct* Other = Case.Direction == FVoxelNetworkServerToClientMessage::StaticStruct()
			? FVoxelNetworkClientToServerMessage::StaticStruct()
			: FVoxelNetworkServerToClientMessage::StaticStruct();
		EXPECT_FALSE(ReadFramed(Framed, Other));
	}
}

TEST(VoxelSculptVolumeMessages, ClaimedSizesAllocateNothingBeyondTheInput)
{
	for (UScriptStruct* Struct : {
		FVoxelSculptVolumeServerToClientMessage_SendBulkData::StaticStruct(),
		FVoxelSculptVolumeServerToClientMessage_ApplyModifier::StaticStruct(),
		FVoxelSculptVolumeClientToServerMessage_ApplyModifier::StaticStruct()})
	{
		// Only 40 bytes follow the count, so 64 is a plausible size that is still 24 too many,
		// next to a negative count and two huge ones.
		for (const int32 Count : {-1, 64, 1 << 30, MAX_int32})
		{
			// Hash or Guid, then the claimed count.
			TArray<uint8> Payload;
			Payload.SetNumZeroed(16);
			Payload.Append(reinterpret_cast<const uint8*>(&Count), 4);
			Payload.Append(Bytes(40, 1));
			EXPECT_FALSE(ReadPayload(Struct, Payload)) << TCHAR_TO_UTF8(*Struct->GetName()) << " " << Count;
		}
	}
	for (const int32 Count : {-1, 1000, MAX_int32})
	{
		TArray<uint8> Payload;
		// Here the claimed count comes first, with no hash or guid before it, and 24 bytes follow;
		// 1000 is the modest claim that still exceeds them.
		Payload.Append(reinterpret_cast<const uint8*>(&Count), 4);
		Payload.Append(Bytes(24, 2));
		EXPECT_FALSE(ReadPayload(FVoxelSculptVolumeServerToClientMessage_SetSculptData::StaticStruct(), Payload)) << Count;
	}
	// A hint index that is no hint structure.
	TArray<uint8> Request;
	// Sixteen bytes for the hash, then 255 as the hint index, then filler, so that the refusal
	// comes from the index and not from input that ends right after it.
	Request.SetNumZeroed(16);
	Request.Add(255);
	Request.Append(Bytes(24, 3));
	EXPECT_FALSE(ReadPayload(FVoxelSculptVolumeClientToServerMessage_RequestBulkData::StaticStruct(), Request));
}
