#pragma once

// What the height and volume sculpt message targets share: their input is one selector byte,
// which picks the message structure in the target's table, then the payload, read as a peer reads
// it (a network archive, after the framing has checked the digest). The seeds of what a peer
// really sent are its framed messages turned into that form.

#include "KavriFuzz.h"

#include "Containers/ArrayView.h"
#include "Network/VoxelNetworkMessage.h"
#include "Network/VoxelNetworkPeer.h"
#include "Serialization/VoxelArchive.h"

namespace Kavri::Fuzz
{
	// True when the payload reads back exactly.
	inline bool ReadSculptMessage(FVoxelNetworkMessage& Message, TConstArrayView64<uint8> Payload)
	{
		FVoxelArchiveReader Reader(Payload);
		Reader.SetIsNetArchive(true);
		Message.Serialize(Reader);
		return Reader.IsAtCleanEnd();
	}

	// The payload of framed message bytes: after the header byte, the structure name when bit 7
	// is set, and the digest when bit 6 is.
	inline TArray<uint8> PayloadOfFramed(const TArray<uint8>& Framed)
	{
		FVoxelArchiveReader Reader(Framed);
		uint8 Header = 0;
		Reader << Header;
		if (Header & 0x80)
		{
			FString Name;
			Reader << Name;
		}
		const int64 Offset = Reader.Tell() + ((Header & 0x40) ? 16 : 0);
		if (Reader.IsError() || Offset > Framed.Num())
		{
			return {};
		}
		return TArray<uint8>(Framed.GetData() + Offset, Framed.Num() - int32(Offset));
	}

	// One seed per framed message a peer sent in one direction: the selector of its structure in
	// Structs, then its payload. Every message must read back through the framing.
	inline void AddSentSculptMessages(TArray<TArray<uint8>>& Seeds, const TArray<TArray<uint8>>& Sent, TConstArrayView<UScriptStruct*> Structs, const UScriptStruct* Direction)
	{
		TMap<int32, UScriptStruct*> Received;
		for (const TArray<uint8>& Framed : Sent)
		{
			const TSharedPtr<FVoxelNetworkMessage> Message = FVoxelNetworkPeer::DeserializeMessage(Framed.GetData(), Framed.Num(), Received, Direction);
			Require(Message.IsValid(), "a message a peer sent does not read back");
			const int32 Selector = Structs.IndexOfByKey(Message->GetStruct());
			Require(Selector != INDEX_NONE, "a peer sent a message the target does not read");
			TArray<uint8> Seed{uint8(Selector)};
			Seed.Append(PayloadOfFramed(Framed));
			Seeds.Add(MoveTemp(Seed));
		}
	}
}
