// The payloads of the six height sculpt messages, as a peer reads them after the framing has
// checked the digest (a network archive: a byte array claims at most 16 MiB). The first byte picks
// the message; the rest is its payload. A payload that reads back exactly must write the same
// bytes again (a root: the same bytes on a second round, since older layouts are converted on
// reading).

#include "KavriFuzz.h"
#include "KavriFuzzSculptMessages.h"
#include "KavriFuzzVoxel.h"

#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/Height/VoxelSculptHeightServer.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Serialization/VoxelArchive.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/Package.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	TConstArrayView<UScriptStruct*> GetMessageStructs()
	{
		static UScriptStruct* const Structs[] = {
			FVoxelSculptHeightServerToClientMessage_InitialLoad::StaticStruct(),
			FVoxelSculptHeightServerToClientMessage_SendBulkData::StaticStruct(),
			FVoxelSculptHeightServerToClientMessage_ApplyModifier::StaticStruct(),
			FVoxelSculptHeightServerToClientMessage_SetSculptData::StaticStruct(),
			FVoxelSculptHeightClientToServerMessage_RequestBulkData::StaticStruct(),
			FVoxelSculptHeightClientToServerMessage_ApplyModifier::StaticStruct(),
		};
		return Structs;
	}

	UScriptStruct* GetMessageStruct(uint8 Selector)
	{
		return GetMessageStructs()[Selector % GetMessageStructs().Num()];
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
	if (!Kavri::Fuzz::ReadSculptMessage(*Message, TConstArrayView64<uint8>(Data + 1, int64(Size - 1))))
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
		Kavri::Fuzz::Require(Kavri::Fuzz::ReadSculptMessage(*Reread, Again), "a root read back does not read again");
		Kavri::Fuzz::Require(Write(*Reread) == Again, "a root read back writes other bytes the second time");
		return;
	}
	Kavri::Fuzz::Require(Again.Num() == int32(Size - 1), "a payload read back writes another length");
	Kavri::Fuzz::Require(FMemory::Memcmp(Again.GetData(), Data + 1, Size - 1) == 0, "a payload read back writes other bytes");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	// What the server sends a joining client, a chunk answer (found and not found), an edit and a
	// whole-state replacement.
	FVoxelSculptHeightServerToClientMessage_InitialLoad InitialLoad;
	InitialLoad.Data = MakeRoot(2);
	Seeds.Add(Seed(0, MoveTemp(InitialLoad)));

	FVoxelSculptHeightServerToClientMessage_SendBulkData Found;
	Found.Hash = {3, 4};
	Found.Bytes = {1, 2, 3, 4, 5, 6, 7, 8};
	Seeds.Add(Seed(1, MoveTemp(Found)));
	// A megabyte and more: a joining client's root of many chunks, and a long chunk answer.
	FVoxelSculptHeightServerToClientMessage_InitialLoad LargeLoad;
	LargeLoad.Data = MakeRoot(45000);
	Seeds.Add(Seed(0, MoveTemp(LargeLoad)));
	FVoxelSculptHeightServerToClientMessage_SendBulkData LargeFound;
	LargeFound.Hash = {3, 4};
	LargeFound.Bytes.Init(7, 1100000);
	Seeds.Add(Seed(1, MoveTemp(LargeFound)));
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

	// The client's own send paths: a chunk request with a near-chunk hint and one without, and an
	// edit.
	const TSharedRef<FVoxelSculptHeightClient> Client = FVoxelSculptHeightClient::Create(*NewObject<AVoxelSculptHeight>(GetTransientPackage()));
	TArray<TArray<uint8>> Sent;
	Client->SendFunction = [&](TArray<uint8>&& Bytes) { Sent.Add(MoveTemp(Bytes)); };
	Client->OnRegistered();
	const TSharedRef<FVoxelHeightNearChunkHint> Hint = MakeShared<FVoxelHeightNearChunkHint>();
	Hint->RootHash = MakeRoot(2).GetHash();
	Hint->FarKey = FIntPoint(1, -1);
	Hint->MidKey = FIntPoint(3, 4);
	Hint->NearKey = FIntPoint(15, 0);
	(void)Client->GetClientLoader().RequestBytes({7, 8}, Hint);
	(void)Client->GetClientLoader().RequestBytes({9, 10}, nullptr);
	const TSharedRef<FVoxelFlattenHeightModifier> Flatten = MakeShared<FVoxelFlattenHeightModifier>();
	Flatten->Center = FVector2D(120, -40);
	Flatten->Radius = 300.f;
	(void)Client->ApplyModifier(Flatten);
	Kavri::Fuzz::Require(Sent.Num() == 3, "the client sent fewer messages than its seeds");
	Kavri::Fuzz::AddSentSculptMessages(Seeds, Sent, GetMessageStructs(), FVoxelNetworkClientToServerMessage::StaticStruct());

	// The server's own send paths: a replacement of the whole state, the root a joining client
	// gets, and chunk answers (the root asked for by its hash, and a hash it does not know).
	const TSharedRef<FVoxelSculptHeightServer> Server = FVoxelSculptHeightServer::Create(*NewObject<AVoxelSculptHeight>(GetTransientPackage()));
	const TSharedRef<FVoxelNetworkPeer> Peer = Server->MakePeer();
	Server->Peers.Add(Peer);
	TArray<TArray<uint8>> ServerSent;
	Peer->SendFunction = [&](TArray<uint8>&& Bytes) { ServerSent.Add(MoveTemp(Bytes)); };
	Server->SetSculptData(MakeRoot(3), MakeShared<FVoxelEmptyBulkLoader>());
	Peer->OnRegistered();
	for (const FVoxelBulkHash& Hash : {MakeRoot(3).GetHash(), FVoxelBulkHash{11, 12}})
	{
		const TSharedRef<FVoxelSculptHeightClientToServerMessage_RequestBulkData> Request = MakeShared<FVoxelSculptHeightClientToServerMessage_RequestBulkData>();
		Request->Hash = Hash;
		Peer->OnMessage(Request);
	}
	FVoxelTaskContext::FlushGameThreadTasks();
	Kavri::Fuzz::Require(ServerSent.Num() == 4, "the server sent fewer messages than its seeds");
	Kavri::Fuzz::AddSentSculptMessages(Seeds, ServerSent, GetMessageStructs(), FVoxelNetworkServerToClientMessage::StaticStruct());

	// The server sends the same edit back to every client.
	FVoxelHeightSerializedModifier Serialized;
	Serialized.Modifier = Flatten;
	FVoxelSculptHeightServerToClientMessage_ApplyModifier Echo;
	Echo.Guid = FGuid(4, 3, 2, 1);
	Echo.ModifierBytes = Serialized.ToBytes();
	Echo.PreviousHash = MakeRoot(2).GetHash();
	Echo.NewHash = MakeRoot(3).GetHash();
	Seeds.Add(Seed(2, MoveTemp(Echo)));

	// Chunk answers that claim the most a peer may send and one byte more, without the bytes.
	for (const int32 Count : {FVoxelSculptMessageSerialization::MaxNetworkBytes, FVoxelSculptMessageSerialization::MaxNetworkBytes + 1})
	{
		TArray<uint8> Claim = Seed(1, FVoxelSculptHeightServerToClientMessage_SendBulkData());
		FMemory::Memcpy(Claim.GetData() + 1 + 16, &Count, sizeof(Count));
		Claim.Append({1, 2, 3, 4});
		Seeds.Add(MoveTemp(Claim));
	}
}
