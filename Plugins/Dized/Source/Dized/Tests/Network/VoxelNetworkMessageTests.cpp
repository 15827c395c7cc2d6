/*
 * Checks the byte form FVoxelNetworkPeer gives messages and how the reading side refuses malformed
 * ones. A sender numbers structures in the order it first sends them, and the reader learns those
 * numbers into a map the caller passes in, so a message that carries a name must be read before
 * the nameless ones that rely on it. The helpers build the same bytes by hand, which lets a test
 * spoil one field and leave the rest valid. In the header byte 0x80 marks a name, 0x40 a digest,
 * and the low six bits hold the index.
 */
#include "Misc/SecureHash.h"
#include "Network/VoxelNetworkPeer.h"
#include "TestWarningLog.h"
#include "Serialization/VoxelArchive.h"
#include "VoxelNetworkTestMessages.h"

#include <gtest/gtest.h>

namespace
{
	// The bytes step by seven from 1: five of them are 1, 8, 15, 22 and 29. From index 37 on they
	// wrap, 260 becoming 4.
	FVoxelTestServerMessage MakeServerMessage(int32 Num)
	{
		FVoxelTestServerMessage Message;
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Message.Data.Add(uint8(Index * 7 + 1));
		}
		return Message;
	}

	const UScriptStruct* ToClient()
	{
		return FVoxelNetworkServerToClientMessage::StaticStruct();
	}

	// Gives only the reason of a refusal and discards the message. The call can add to Structs, so
	// passing the same map again continues a stream, while an empty one stands for a new receiver.
	EVoxelNetworkRefusal Refusal(const TArray<uint8>& Bytes, TMap<int32, UScriptStruct*>& Structs, const UScriptStruct* Direction = ToClient())
	{
		EVoxelNetworkRefusal Result = EVoxelNetworkRefusal::None;
		FVoxelNetworkPeer::DeserializeMessage(Bytes.GetData(), Bytes.Num(), Structs, Direction, &Result);
		return Result;
	}

	// The name field as the engine archive writes it.
	TArray<uint8> NameBytes(const FString& Name, bool bWide)
	{
		FVoxelArchiveWriter Writer;
		// Forced wide, the string is written as UTF-16 with a negative count; otherwise this plain
		// ASCII name gets one byte a character and a positive count. Both counts include the
		// terminator.
		Writer.SetForceUnicode(bWide);
		FString Copy = Name;
		Writer << Copy;
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}

	// Header, name field, digest of the payload and the payload.
	TArray<uint8> Assemble(uint8 Header, const TArray<uint8>& Name, const TArray<uint8>& Payload)
	{
		TArray<uint8> Bytes{Header};
		Bytes.Append(Name);
		const FSHAHash Hash = FSHA1::HashBuffer(Payload.GetData(), Payload.Num());
		// Only the first 16 of SHA-1's 20 bytes are sent. They cover the payload alone, so a
		// changed name leaves the digest valid and has to be caught by the checks on the name
		// itself.
		Bytes.Append(Hash.Hash, 16);
		Bytes.Append(Payload);
		return Bytes;
	}

	TArray<uint8> PayloadOf(FVoxelNetworkMessage& Message)
	{
		FVoxelArchiveWriter Writer;
		Message.Serialize(Writer);
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}
}

TEST(VoxelNetworkMessageTest, TheFirstMessageOfAStructureCarriesItsName)
{
	FVoxelNetworkPeer Sender;
	const FVoxelTestServerMessage Message = MakeServerMessage(5);
	const TArray<uint8> First = Sender.SerializeMessage(Message);
	const TArray<uint8> Second = Sender.SerializeMessage(Message);
	FVoxelTestOtherServerMessage Other;
	Other.Value = 77;
	const TArray<uint8> Third = Sender.SerializeMessage(Other);

	ASSERT_FALSE(First.IsEmpty());
	EXPECT_EQ(First[0], 0xC0);
	EXPECT_EQ(Second[0], 0x40);
	EXPECT_EQ(Third[0], 0xC1);
	const TArray<uint8> Name = NameBytes(TEXT("VoxelTestServerMessage"), false);
	EXPECT_EQ(TArray<uint8>(First.GetData() + 1, Name.Num()), Name);
	// The payload is a 4-byte array count and 5 data bytes. The name field is 4 + 22 + 1 = 27
	// bytes, so the first message takes 53 bytes and the second, without the name, 26.
	EXPECT_EQ(First.Num(), 1 + Name.Num() + 16 + 4 + 5);
	EXPECT_EQ(Second.Num(), 1 + 16 + 4 + 5);

	// Another peer of the same handler numbers on its own.
	FVoxelNetworkPeer OtherPeer;
	// Sent in the opposite order, the two structures swap their numbers.
	EXPECT_EQ(OtherPeer.SerializeMessage(Other)[0], 0xC0);
	EXPECT_EQ(OtherPeer.SerializeMessage(Message)[0], 0xC1);

	// One map serves all three messages: the second has no name and is resolved only through the
	// entry the first left at index 0.
	TMap<int32, UScriptStruct*> Structs;
	for (const TArray<uint8>* Bytes : {&First, &Second, &Third})
	{
		EVoxelNetworkRefusal Result = EVoxelNetworkRefusal::None;
		const TSharedPtr<FVoxelNetworkMessage> Received = FVoxelNetworkPeer::DeserializeMessage(Bytes->GetData(), Bytes->Num(), Structs, ToClient(), &Result);
		ASSERT_TRUE(Received.IsValid()) << TCHAR_TO_UTF8(LexToString(Result));
		if (const FVoxelTestServerMessage* Typed = Received->As<FVoxelTestServerMessage>())
		{
			EXPECT_EQ(Typed->Data, Message.Data);
		}
		else
		{
			ASSERT_TRUE(Received->IsA<FVoxelTestOtherServerMessage>());
			EXPECT_EQ(Received->As<FVoxelTestOtherServerMessage>()->Value, 77);
			EXPECT_TRUE(Received->As<FVoxelTestOtherServerMessage>()->bReadFromNetwork) << "a peer's payload is read as a network archive";
		}
	}
}

TEST(VoxelNetworkMessageTest, BytesThatCannotBeTrustedAreRefused)
{
	FVoxelNetworkPeer Sender;
	FVoxelTestServerMessage Message = MakeServerMessage(6);
	const TArray<uint8> Valid = Sender.SerializeMessage(Message);
	const TArray<uint8> Payload = PayloadOf(Message);
	const TArray<uint8> Name = NameBytes(TEXT("VoxelTestServerMessage"), false);
	// Ties Assemble to the real sender, so that a case built with it differs from a valid message
	// only in the part it changes.
	ASSERT_EQ(Assemble(0xC0, Name, Payload), Valid);

	auto WithCount = [&](int32 Count)
	{
		TArray<uint8> Field;
		// The count is the first 4 bytes of the field. The characters after it stay as they were,
		// so nothing but the count is wrong.
		Field.Append(reinterpret_cast<const uint8*>(&Count), 4);
		Field.Append(TArray<uint8>(Name.GetData() + 4, Name.Num() - 4));
		return Assemble(0xC0, Field, Payload);
	};
	TArray<uint8> Flipped = Valid;
	Flipped.Last() ^= 0x10;
	TArray<uint8> Trailing = Valid;
	Trailing.Add(0);
	// Given a digest of its own, this payload gets as far as being read, and one byte is left
	// over. Trailing has the same extra byte but already fails at the digest.
	TArray<uint8> LongerPayload = Payload;
	LongerPayload.Add(0);
	TArray<uint8> Unterminated = Name;
	// The count still matches the length of the field, so only the missing zero at its end gives
	// this case away.
	Unterminated.Last() = 'x';

	struct FCase
	{
		const char* What;
		TArray<uint8> Bytes;
		EVoxelNetworkRefusal Expected;
	};
	const FCase Cases[] = {
		{"as sent", Valid, EVoxelNetworkRefusal::None},
		{"the name in UTF-16", Assemble(0xC0, NameBytes(TEXT("VoxelTestServerMessage"), true), Payload), EVoxelNetworkRefusal::None},
		{"no digest", [&] { TArray<uint8> Bytes{0x80}; Bytes.Append(Name); Bytes.Append(Payload); return Bytes; }(), EVoxelNetworkRefusal::None},
		{"a payload byte flipped", Flipped, EVoxelNetworkRefusal::DigestMismatch},
		{"a trailing byte", Trailing, EVoxelNetworkRefusal::DigestMismatch},
		{"a trailing byte under its digest", Assemble(0xC0, Name, LongerPayload), EVoxelNetworkRefusal::PayloadNotReadExactly},
		{"a name count beyond the bytes", WithCount(1 << 30), EVoxelNetworkRefusal::BadNameLength},
		{"a UTF-16 count beyond the bytes", WithCount(-(1 << 30)), EVoxelNetworkRefusal::BadNameLength},
		{"the most negative count", WithCount(MIN_int32), EVoxelNetworkRefusal::BadNameLength},
		{"an empty name", WithCount(0), EVoxelNetworkRefusal::BadNameLength},
		{"a name without its terminator", Assemble(0xC0, Unterminated, Payload), EVoxelNetworkRefusal::BadNameLength},
		{"a name that is no message", Assemble(0xC0, NameBytes(TEXT("VoxelVirtualStruct"), false), Payload), EVoxelNetworkRefusal::UnknownStructure},
		{"a structure of the other direction", Assemble(0xC0, NameBytes(TEXT("VoxelTestClientMessage"), false), Payload), EVoxelNetworkRefusal::UnknownStructure},
		{"an index never announced", Assemble(0x45, {}, Payload), EVoxelNetworkRefusal::UnknownIndex},
	};
	for (const FCase& Case : Cases)
	{
		// A new map for each case, so that a name learned in one cannot help a later one through.
		TMap<int32, UScriptStruct*> Structs;
		const int32 ConstructedBefore = FVoxelTestClientMessage::NumConstructed;
		EXPECT_EQ(Refusal(Case.Bytes, Structs), Case.Expected) << Case.What;
		EXPECT_EQ(FVoxelTestClientMessage::NumConstructed, ConstructedBefore) << Case.What << ": nothing of the other direction is built";
		// The structure is recorded once its name and the digest have passed, but before the
		// payload is found to be too long. That refusal therefore leaves one entry, and a digest
		// mismatch none.
		EXPECT_EQ(Structs.Num(), Case.Expected == EVoxelNetworkRefusal::None || Case.Expected == EVoxelNetworkRefusal::PayloadNotReadExactly ? 1 : 0) << Case.What;
	}

	// Every prefix of a valid message is refused.
	for (int32 Num = 0; Num < Valid.Num(); ++Num)
	{
		TMap<int32, UScriptStruct*> Structs;
		// Zero bytes lack even the header, and the longest prefix, one byte short, has a payload
		// that no longer fits its digest.
		EXPECT_NE(Refusal(TArray<uint8>(Valid.GetData(), Num), Structs), EVoxelNetworkRefusal::None) << Num << " bytes";
	}
}

TEST(VoxelNetworkMessageTest, AnIndexKeepsItsStructure)
{
	FVoxelNetworkPeer Sender;
	const TArray<uint8> First = Sender.SerializeMessage(MakeServerMessage(3));
	TMap<int32, UScriptStruct*> Structs;
	ASSERT_EQ(Refusal(First, Structs), EVoxelNetworkRefusal::None);

	// Another structure's name on index 0 does not take it over.
	FVoxelTestOtherServerMessage Other;
	FVoxelNetworkPeer OtherSender;
	const TArray<uint8> Clash = OtherSender.SerializeMessage(Other);
	ASSERT_EQ(Clash[0], 0xC0);
	EXPECT_EQ(Refusal(Clash, Structs), EVoxelNetworkRefusal::NameOnIndexOfAnotherStructure);
	EXPECT_EQ(Structs[0], FVoxelTestServerMessage::StaticStruct());
	// This second message of the sender carries index 0 without a name, so it is read only if the
	// refused clash left the map entry alone.
	EXPECT_EQ(Refusal(Sender.SerializeMessage(MakeServerMessage(3)), Structs), EVoxelNetworkRefusal::None);

	// An index that holds a structure of the other direction is not read at this end.
	TMap<int32, UScriptStruct*> Crossed{{0, FVoxelTestClientMessage::StaticStruct()}};
	FVoxelTestClientMessage ClientMessage;
	FVoxelNetworkPeer ClientSender;
	// Uses up the message that carries the name. The next one has only index 0, so the reader must
	// go by what the map holds there.
	ClientSender.SerializeMessage(ClientMessage);
	// Taken after ClientMessage is made, so that its own construction does not count.
	const int32 ConstructedBefore = FVoxelTestClientMessage::NumConstructed;
	EXPECT_EQ(Refusal(ClientSender.SerializeMessage(ClientMessage), Crossed), EVoxelNetworkRefusal::WrongDirection);
	EXPECT_EQ(FVoxelTestClientMessage::NumConstructed, ConstructedBefore);
}

TEST(VoxelNetworkMessageTest, ASixtyFifthStructureIsNotSent)
{
	FVoxelNetworkPeer Peer;
	int32 NumSent = 0;
	Peer.SendFunction = [&](TArray<uint8>&&) { ++NumSent; };
	// 63 other structures numbered already (the keys are never looked into).
	for (int32 Index = 0; Index < 63; ++Index)
	{
		// The step of 64 keeps the keys distinct. Indices 0 to 62 are taken, which leaves 63, the
		// largest that six bits hold.
		Peer.StructIndices.Add(reinterpret_cast<UScriptStruct*>(UPTRINT(0x10000 + Index * 64)), Index);
	}
	Peer.SendMessage(MakeServerMessage(1));
	EXPECT_EQ(NumSent, 1) << "the 64th structure takes index 63";
	EXPECT_EQ(Peer.StructIndices[FVoxelTestServerMessage::StaticStruct()], 63);

	// Starts after the send that succeeds and is checked before SerializeMessage is called
	// directly, so the one warning belongs to the refused send.
	FTestWarningLog Log;
	Peer.SendMessage(FVoxelTestOtherServerMessage());
	EXPECT_EQ(NumSent, 1) << "a 65th would wrap onto index 0";
	EXPECT_EQ(Log.Warnings.Num(), 1);
	EXPECT_TRUE(Peer.SerializeMessage(FVoxelTestOtherServerMessage()).IsEmpty());
	Peer.SendMessage(MakeServerMessage(2));
	EXPECT_EQ(NumSent, 2) << "structures already numbered still go";
}
