/*
 * Turns messages into bytes for a peer and back. A message is a header byte, the structure's name
 * if the header announces one, a digest, and the payload. The sender numbers structures in order
 * of first use and sends the name only with that first message; the receiver learns the same
 * numbering into a map its caller supplies. The message that carries a name must therefore be read
 * before those that use the bare index, or they are refused.
 */
#include "Network/VoxelNetworkPeer.h"

#include "Misc/SecureHash.h"
#include "Network/VoxelNetworkMessage.h"
#include "Utilities/VoxelObjectUtilities.h"
#include "Serialization/VoxelArchive.h"
#include "Startup/VoxelCoreGlobals.h"
#include "Network/VoxelNetworkMessageRegistry.h"

namespace
{
	constexpr uint8 NameBit = 0x80;
	constexpr uint8 DigestBit = 0x40;
	// The low six bits of the header, so an index lies between 0 and 63.
	constexpr uint8 IndexMask = 0x3F;
	constexpr int32 DigestBytes = 16;

	// Keeps the first 16 of the 20 bytes that SHA-1 produces.
	void ComputeDigest(const uint8* Data, int64 Num, uint8 (&OutDigest)[DigestBytes])
	{
		const FSHAHash Hash = FSHA1::HashBuffer(Data, uint64(Num));
		FMemory::Memcpy(OutDigest, Hash.Hash, DigestBytes);
	}

	// An engine archive string: int32 count with the terminator (positive: bytes, negative:
	// UTF-16 units), then the characters. The count is checked against what is left before any
	// character is read.
	bool ReadName(const uint8* Data, int32 Num, int32& Pos, FString& OutName)
	{
		int32 Count = 0;
		if (Num - Pos < int32(sizeof(int32)))
		{
			return false;
		}
		FMemory::Memcpy(&Count, Data + Pos, sizeof(int32));
		Pos += sizeof(int32);
		// Zero would leave out even the terminator, and MIN_int32 has no positive counterpart in
		// 32 bits.
		if (Count == 0 || Count == MIN_int32)
		{
			return false;
		}
		const bool bWide = Count < 0;
		const int64 Units = bWide ? -int64(Count) : int64(Count);
		// A count of -5 means 5 UTF-16 units, or 10 bytes. The 64-bit type keeps the doubling of a
		// large count from overflowing before it is compared.
		const int64 Bytes = Units * (bWide ? 2 : 1);
		if (Bytes > Num - Pos)
		{
			return false;
		}
		TArray<TCHAR> Chars;
		Chars.SetNumUninitialized(int32(Units));
		for (int64 Index = 0; Index < Units; ++Index)
		{
			if (bWide)
			{
				uint16 Unit = 0;
				// Copied rather than read through a pointer, because the characters may start at
				// an odd offset: after the header byte and the count they begin at 5.
				FMemory::Memcpy(&Unit, Data + Pos + Index * 2, 2);
				Chars[int32(Index)] = TCHAR(Unit);
			}
			else
			{
				Chars[int32(Index)] = TCHAR(Data[Pos + Index]);
			}
		}
		Pos += int32(Bytes);
		if (Chars.Last() != 0)
		{
			return false;
		}
		// The terminator is counted on the wire but is not part of the name: a count of 4 gives a
		// name of 3 characters.
		OutName = FString::ConstructFromPtrSize(Chars.GetData(), int32(Units) - 1);
		return true;
	}
}

const TCHAR* LexToString(EVoxelNetworkRefusal Refusal)
{
	switch (Refusal)
	{
	case EVoxelNetworkRefusal::None: return TEXT("accepted");
	case EVoxelNetworkRefusal::TruncatedHeader: return TEXT("a truncated message header");
	case EVoxelNetworkRefusal::BadNameLength: return TEXT("a structure name whose length does not fit the message");
	case EVoxelNetworkRefusal::UnknownStructure: return TEXT("a structure name that is no message structure of this direction");
	case EVoxelNetworkRefusal::NameOnIndexOfAnotherStructure: return TEXT("a structure name on an index that holds another structure");
	case EVoxelNetworkRefusal::UnknownIndex: return TEXT("a structure index never announced");
	case EVoxelNetworkRefusal::DigestMismatch: return TEXT("a payload that does not match its digest");
	case EVoxelNetworkRefusal::WrongDirection: return TEXT("a message of the other direction");
	case EVoxelNetworkRefusal::PayloadNotReadExactly: return TEXT("a payload its structure does not read exactly");
	}
	return TEXT("an unknown refusal");
}

FVoxelNetworkPeer::~FVoxelNetworkPeer()
{
	if (OnDestroyed)
	{
		OnDestroyed();
	}
}

void FVoxelNetworkPeer::SendMessage(const FVoxelNetworkMessage& Message)
{
	// Checked before serializing, which would otherwise use up an index for a structure whose name
	// was never sent.
	if (!SendFunction)
	{
		return;
	}
	TArray<uint8> Bytes = SerializeMessage(Message);
	// Empty can only mean that no index was left, since a serialized message holds at least its
	// header byte and digest.
	if (Bytes.Num() == 0)
	{
		UE_LOG(LogVoxel, Warning, TEXT("Handler %llu: %s not sent: this peer already numbers %d message structures"),
			(unsigned long long)HandlerId, *Message.GetCachedStruct()->GetName(), MaxStructs);
		return;
	}
	SendFunction(MoveTemp(Bytes));
}

// Sends the message and returns its bytes for further sends, or null if nothing was sent. The
// bytes carry this peer's structure index, and the name if this was its first use, so they only
// suit a receiver that knows or can learn that same numbering.
TSharedPtr<const TArray<uint8>> FVoxelNetworkPeer::SendMessageShared(const FVoxelNetworkMessage& Message)
{
	if (!SendFunction && !SendSharedFunction)
	{
		return nullptr;
	}
	TArray<uint8> Bytes = SerializeMessage(Message);
	if (Bytes.Num() == 0)
	{
		UE_LOG(LogVoxel, Warning, TEXT("Handler %llu: %s not sent: this peer already numbers %d message structures"),
			(unsigned long long)HandlerId, *Message.GetCachedStruct()->GetName(), MaxStructs);
		return nullptr;
	}
	const TSharedRef<const TArray<uint8>> Shared = MakeShared<const TArray<uint8>>(MoveTemp(Bytes));
	SendSerialized(Shared);
	return Shared;
}

void FVoxelNetworkPeer::SendSerialized(const TSharedRef<const TArray<uint8>>& Bytes)
{
	if (SendSharedFunction)
	{
		SendSharedFunction(Bytes);
	}
	else if (SendFunction)
	{
		// SendFunction takes an array of its own, so the shared bytes are copied for it.
		SendFunction(TArray<uint8>(*Bytes));
	}
}

TArray<uint8> FVoxelNetworkPeer::SerializeMessage(const FVoxelNetworkMessage& Message)
{
	UScriptStruct* Struct = Message.GetCachedStruct();
	uint8 Header = DigestBit;
	if (const int32* Index = StructIndices.Find(Struct))
	{
		Header |= uint8(*Index) & IndexMask;
	}
	else
	{
		// Only structures new to this peer are turned away when the table is full; those already
		// numbered can still be sent.
		if (StructIndices.Num() >= MaxStructs)
		{
			return {};
		}
		const int32 NewIndex = StructIndices.Num();
		// The index counts as announced from here on, so these bytes must reach the receiver: if
		// they were dropped, later messages of this structure would be refused as an unknown
		// index.
		StructIndices.Add(Struct, NewIndex);
		// The third structure, index 2, gives a header of 0xC2 with its name the first time and
		// 0x42 without it afterwards.
		Header |= NameBit | (uint8(NewIndex) & IndexMask);
	}

	// The payload is written in place behind a digest placeholder, which is filled in once the
	// payload is known: the bytes are those a fresh writer would hold, without copying them.
	FVoxelArchiveWriter Writer;
	Writer << Header;
	if (Header & NameBit)
	{
		FString Name = Struct->GetName();
		Writer << Name;
	}
	// Offsets are kept instead of pointers because the buffer may move as the payload grows.
	const int64 DigestOffset = Writer.Bytes.Num();
	uint8 Digest[DigestBytes] = {};
	Writer.Serialize(Digest, DigestBytes);
	const int64 PayloadOffset = Writer.Bytes.Num();
	// Serialize is not const, as the same method also fills a message when reading.
	const_cast<FVoxelNetworkMessage&>(Message).Serialize(Writer);
	ComputeDigest(Writer.Bytes.GetData() + PayloadOffset, Writer.Bytes.Num() - PayloadOffset, Digest);
	FMemory::Memcpy(Writer.Bytes.GetData() + DigestOffset, Digest, DigestBytes);
	return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
}

// Checks the header, name, index and direction, then the digest, and only then builds the message.
// ReceivedStructs is the numbering learned from one sender and must persist between its messages.
// A refusal returns null and gives its reason through OutRefusal, if that is supplied.
TSharedPtr<FVoxelNetworkMessage> FVoxelNetworkPeer::DeserializeMessage(const uint8* Data, int32 Num, TMap<int32, UScriptStruct*>& ReceivedStructs,
	const UScriptStruct* DirectionBase, EVoxelNetworkRefusal* OutRefusal)
{
	auto Refuse = [&](EVoxelNetworkRefusal Refusal) -> TSharedPtr<FVoxelNetworkMessage>
	{
		if (OutRefusal)
		{
			*OutRefusal = Refusal;
		}
		return nullptr;
	};
	if (OutRefusal)
	{
		*OutRefusal = EVoxelNetworkRefusal::None;
	}
	if (!Data || Num < 1)
	{
		return Refuse(EVoxelNetworkRefusal::TruncatedHeader);
	}
	const uint8 Header = Data[0];
	const int32 Index = Header & IndexMask;
	int32 Pos = 1;

	UScriptStruct* Named = nullptr;
	if (Header & NameBit)
	{
		FString Name;
		if (Num - Pos < int32(sizeof(int32)))
		{
			return Refuse(EVoxelNetworkRefusal::TruncatedHeader);
		}
		if (!ReadName(Data, Num, Pos, Name))
		{
			return Refuse(EVoxelNetworkRefusal::BadNameLength);
		}
		Named = VoxelNetworkMessageRegistry::FindStruct(Name);
		// A structure of the other direction is never numbered nor built here.
		if (!Named || !Named->IsChildOf(DirectionBase))
		{
			return Refuse(EVoxelNetworkRefusal::UnknownStructure);
		}
	}
	uint8 Digest[DigestBytes];
	const bool bHasDigest = (Header & DigestBit) != 0;
	if (bHasDigest)
	{
		if (Num - Pos < DigestBytes)
		{
			return Refuse(EVoxelNetworkRefusal::TruncatedHeader);
		}
		FMemory::Memcpy(Digest, Data + Pos, DigestBytes);
		Pos += DigestBytes;
	}

	UScriptStruct* const* Known = ReceivedStructs.Find(Index);
	// Repeating a name on the index it already holds is accepted; only a different structure is
	// refused, so an index never changes its meaning.
	if (Named && Known && *Known != Named)
	{
		return Refuse(EVoxelNetworkRefusal::NameOnIndexOfAnotherStructure);
	}
	UScriptStruct* Struct = Known ? *Known : Named;
	if (!Struct)
	{
		return Refuse(EVoxelNetworkRefusal::UnknownIndex);
	}
	// A structure named in this message has passed this test already, so this one matters for
	// those taken from ReceivedStructs.
	if (!Struct->IsChildOf(DirectionBase))
	{
		return Refuse(EVoxelNetworkRefusal::WrongDirection);
	}

	const uint8* Payload = Data + Pos;
	const int32 PayloadNum = Num - Pos;
	if (bHasDigest)
	{
		uint8 Actual[DigestBytes];
		// The digest covers the payload alone, not the header byte or the name.
		ComputeDigest(Payload, PayloadNum, Actual);
		if (FMemory::Memcmp(Actual, Digest, DigestBytes) != 0)
		{
			return Refuse(EVoxelNetworkRefusal::DigestMismatch);
		}
	}
	// The name only takes the index once the message is known to be whole.
	if (Named && !Known)
	{
		// The index stays learned even if the payload is refused below, so later messages that use
		// it alone can still be read.
		ReceivedStructs.Add(Index, Named);
	}

	const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Struct);
	FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Payload, PayloadNum));
	// A peer's bytes: readers that bound what one message may claim apply their network limits.
	Reader.SetIsNetArchive(true);
	Message->Serialize(Reader);
	// Bytes left over or a failed read mean that the payload does not fit this structure, so the
	// partly filled message is discarded.
	if (!Reader.IsAtCleanEnd())
	{
		return Refuse(EVoxelNetworkRefusal::PayloadNotReadExactly);
	}
	return Message;
}
