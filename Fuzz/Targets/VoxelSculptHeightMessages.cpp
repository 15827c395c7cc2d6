// The payloads of the six height sculpt messages, as a peer reads them after the framing has
// checked the digest. The first byte picks the message; the rest is its payload. A payload that
// reads back exactly must write the same bytes again (a root: the same bytes on a second round,
// since older layouts are converted on reading).

#include "KavriFuzz.h"
#include "KavriFuzzVoxel.h"

#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Serialization/VoxelArchive.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	UScriptStruct* GetMessageStruct(uint8 Selector)
	{
		UScriptStruct* Structs[] = {
			FVoxelSculptHeightServerToClientMessage_InitialLoad::StaticStruct(),
			FVoxelSculptHeightServerToClientMessage_SendBulkData::StaticStruct(),
			FVoxelSculptHeightServerToClientMessage_ApplyModifier::StaticStruct(),
			FVoxelSculptHeightServerToClientMessage_SetSculptData::StaticStruct(),
			FVoxelSculptHeightClientToServerMessage_RequestBulkData::StaticStruct(),
			FVoxelSculptHeightClientToServerMessage_ApplyModifier::StaticStruct(),
		};
		return Structs[Selector % UE_ARRAY_COUNT(Structs)];
	}

	TArray<uint8> Write(FVoxelNetworkMessage& Message)
	{
		FVoxelArchiveWriter Writer;
		Message.Serialize(Writer);
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}

	TArray<uint8> Seed(uint8 Selector, FVoxelNetworkMessage&& Message)
	{
		TArray<uint8> Bytes{Selector};
		Bytes.Append(Write(Message));
		return Bytes;
	}

	FVoxelBulkPtr MakeRoot(int32 NumChunks)
	{
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		for (int32 Index = 0; Index < NumChunks; ++Index)
		{
			Root->FarChunks.Add(FIntPoint(Index, 1 - Index), FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), FVoxelBulkHash{uint64(Index) + 1, 77}));
		}
		Root->FarChunks.SortAndRebuild();
		return FVoxelBulkPtr::Create(Root);
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	if (Size < 1 || Size > (1 << 24))
	{
		return;
	}
	UScriptStruct* Struct = GetMessageStruct(Data[0]);
	const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Struct);
	FVoxelArchiveReader Reader(TConstArrayView64<uint8>(Data + 1, int64(Size - 1)));
	Message->Serialize(Reader);
	if (!Reader.IsAtCleanEnd())
	{
		return;
	}
	const TArray<uint8> Again = Write(*Message);
	if (Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_InitialLoad::StaticStruct()) ||
		Struct->IsChildOf(FVoxelSculptHeightServerToClientMessage_SetSculptData::StaticStruct()))
	{
		// An older root layout is converted on reading and written in the current one: what must
		// hold is that it reads back as the same root.
		const TSharedRef<FVoxelNetworkMessage> Reread = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Struct);
		FVoxelArchiveReader AgainReader(Again);
		Reread->Serialize(AgainReader);
		Kavri::Fuzz::Require(AgainReader.IsAtCleanEnd(), "a root read back does not read again");
		Kavri::Fuzz::Require(Write(*Reread) == Again, "a root read back writes other bytes the second time");
		return;
	}
	Kavri::Fuzz::Require(Again.Num() == int32(Size - 1), "a payload read back writes another length");
	Kavri::Fuzz::Require(FMemory::Memcmp(Again.GetData(), Data + 1, Size - 1) == 0, "a payload read back writes other bytes");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What the server sends a joining client, a chunk answer (found and not found), an edit and a
	// whole-state replacement; what a client sends for a chunk and for its own edit.
	FVoxelSculptHeightServerToClientMessage_InitialLoad InitialLoad;
	InitialLoad.Data = MakeRoot(2);
	Seeds.Add(Seed(0, MoveTemp(InitialLoad)));

	FVoxelSculptHeightServerToClientMessage_SendBulkData Found;
	Found.Hash = {3, 4};
	Found.Bytes = {1, 2, 3, 4, 5, 6, 7, 8};
	Seeds.Add(Seed(1, MoveTemp(Found)));
	FVoxelSculptHeightServerToClientMessage_SendBulkData Missing;
	Missing.Hash = {5, 6};
	Seeds.Add(Seed(1, MoveTemp(Missing)));

	FVoxelSculptHeightServerToClientMessage_ApplyModifier ServerApply;
	ServerApply.Guid = FGuid(1, 2, 3, 4);
	ServerApply.ModifierBytes = {9, 8, 7, 6, 5};
	ServerApply.PreviousHash = MakeRoot(1).GetHash();
	ServerApply.NewHash = MakeRoot(2).GetHash();
	Seeds.Add(Seed(2, MoveTemp(ServerApply)));

	FVoxelSculptHeightServerToClientMessage_SetSculptData SetData;
	SetData.Data = MakeRoot(0);
	Seeds.Add(Seed(3, MoveTemp(SetData)));

	FVoxelSculptHeightClientToServerMessage_RequestBulkData Request;
	Request.Hash = {7, 8};
	Seeds.Add(Seed(4, MoveTemp(Request)));

	FVoxelSculptHeightClientToServerMessage_ApplyModifier ClientApply;
	ClientApply.Guid = FGuid(5, 6, 7, 8);
	ClientApply.ModifierBytes = {1, 1, 2, 3, 5, 8};
	Seeds.Add(Seed(5, MoveTemp(ClientApply)));
}
