// The payloads of the six volume sculpt messages, as a peer reads them after the framing has
// checked the digest (a network archive: a byte array claims at most 16 MiB). The first byte picks
// the message; the rest is its payload. A payload that reads back exactly must write the same
// bytes again (a root: the same bytes on a second round, since older layouts are converted on
// reading).

#include "KavriFuzz.h"
#include "KavriFuzzSculptMessages.h"
#include "KavriFuzzVoxel.h"

#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeClientOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelSculptVolumeReplication.h"
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Sculpt/Volume/VoxelVolumeSerializedModifier.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Serialization/VoxelArchive.h"
#include "Tasks/VoxelTaskContext.h"
#include "UObject/Package.h"
#include "Utilities/VoxelObjectUtilities.h"

namespace
{
	// The position of a struct in this table is its selector byte, and the literal selectors in
	// the seeds (0 for an initial load up to 5 for a client's edit) rely on it. Reordering the
	// table would give those seeds, and every stored input, another message type.
	TConstArrayView<UScriptStruct*> GetMessageStructs()
	{
		// Static storage keeps the returned view valid after the call.
		static UScriptStruct* const Structs[] = {
			FVoxelSculptVolumeServerToClientMessage_InitialLoad::StaticStruct(),
			FVoxelSculptVolumeServerToClientMessage_SendBulkData::StaticStruct(),
			FVoxelSculptVolumeServerToClientMessage_ApplyModifier::StaticStruct(),
			FVoxelSculptVolumeServerToClientMessage_SetSculptData::StaticStruct(),
			FVoxelSculptVolumeClientToServerMessage_RequestBulkData::StaticStruct(),
			FVoxelSculptVolumeClientToServerMessage_ApplyModifier::StaticStruct(),
		};
		return Structs;
	}

	UScriptStruct* GetMessageStruct(uint8 Selector)
	{
		// The remainder lets any byte pick a message: with six entries, 8 picks index 2, the
		// server's ApplyModifier.
		return GetMessageStructs()[Selector % GetMessageStructs().Num()];
	}

	// Takes a mutable reference because Serialize is one function for reading and writing. The
	// cast to int32 holds only while the payload stays below 2 GiB.
	TArray<uint8> Write(FVoxelNetworkMessage& Message)
	{
		FVoxelArchiveWriter Writer;
		Message.Serialize(Writer);
		return TArray<uint8>(Writer.Bytes.GetData(), int32(Writer.Bytes.Num()));
	}

	// Builds the layout the target takes apart: the selector at offset 0, the payload from offset
	// 1. The message is only serialized, not moved from; the rvalue reference lets callers pass
	// temporaries.
	TArray<uint8> Seed(uint8 Selector, FVoxelNetworkMessage&& Message)
	{
		TArray<uint8> Bytes{Selector};
		Bytes.Append(Write(Message));
		return Bytes;
	}

	// Makes a root whose far chunks are known by hash alone, so no chunk data has to exist. Index
	// feeds both key and hash, which keeps them distinct: index 2 gives key (2, -1, 4) and hash
	// {3, 77}. The content depends only on NumChunks.
	FVoxelBulkPtr MakeRoot(int32 NumChunks)
	{
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeShared<FVoxelSculptVolumeData>();
		for (int32 Index = 0; Index < NumChunks; ++Index)
		{
			Root->Chunks.Add(FIntVector(Index, 1 - Index, 2 * Index), FVoxelBulkPtr::CreateUnloaded(FVoxelVolumeFarChunk::StaticStruct(), FVoxelBulkHash{uint64(Index) + 1, 77}));
		}
		// Sorting and bounds come before Create, so the pointer wraps a finished root.
		Root->Chunks.SortAndRebuild();
		Root->ComputeBounds();
		return FVoxelBulkPtr::Create(Root);
	}
}

KAVRI_FUZZ_INIT()
{
	Kavri::Fuzz::StartVoxelCore();
}

KAVRI_FUZZ_TARGET(Data, Size)
{
	// The lower limit protects the read of Data[0]. The upper one counts the selector too, so a
	// payload has at most 16777215 bytes, and the int32 casts of the size below cannot overflow.
	if (Size < 1 || Size > (1 << 24))
	{
		return;
	}
	UScriptStruct* Struct = GetMessageStruct(Data[0]);
	const TSharedRef<FVoxelNetworkMessage> Message = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Struct);
	// Refusing a payload is a normal result, so nothing is checked for it; only a payload that was
	// read has to survive the round trip.
	if (!Kavri::Fuzz::ReadSculptMessage(*Message, TConstArrayView64<uint8>(Data + 1, int64(Size - 1))))
	{
		return;
	}
	const TArray<uint8> Again = Write(*Message);
	// For messages that carry a root, the first rewrite is the baseline instead of the input: it
	// must read again, and writing that second message must reproduce it byte for byte.
	if (Struct == FVoxelSculptVolumeServerToClientMessage_InitialLoad::StaticStruct() ||
		Struct == FVoxelSculptVolumeServerToClientMessage_SetSculptData::StaticStruct())
	{
		const TSharedRef<FVoxelNetworkMessage> Reread = FVoxelUtilities::MakeSharedStruct<FVoxelNetworkMessage>(Struct);
		Kavri::Fuzz::Require(Kavri::Fuzz::ReadSculptMessage(*Reread, Again), "a root read back does not read again");
		Kavri::Fuzz::Require(Write(*Reread) == Again, "a root read back writes other bytes the second time");
		return;
	}
	// The length is compared first because the Memcmp below reads Size - 1 bytes from Again.
	Kavri::Fuzz::Require(Again.Num() == int32(Size - 1), "a payload read back writes another length");
	Kavri::Fuzz::Require(FMemory::Memcmp(Again.GetData(), Data + 1, Size - 1) == 0, "a payload read back writes other bytes");
}

KAVRI_FUZZ_SEEDS(Seeds)
{
	FVoxelSculptVolumeServerToClientMessage_InitialLoad InitialLoad;
	InitialLoad.Data = MakeRoot(2);
	Seeds.Add(Seed(0, MoveTemp(InitialLoad)));

	FVoxelSculptVolumeServerToClientMessage_SendBulkData Found;
	Found.Hash = {3, 4};
	Found.Bytes = {1, 2, 3, 4, 5, 6, 7, 8};
	Seeds.Add(Seed(1, MoveTemp(Found)));
	// A megabyte and more: a joining client's root of many chunks, and a long chunk answer.
	FVoxelSculptVolumeServerToClientMessage_InitialLoad LargeLoad;
	LargeLoad.Data = MakeRoot(40000);
	Seeds.Add(Seed(0, MoveTemp(LargeLoad)));
	FVoxelSculptVolumeServerToClientMessage_SendBulkData LargeFound;
	LargeFound.Hash = {3, 4};
	LargeFound.Bytes.Init(7, 1100000);
	Seeds.Add(Seed(1, MoveTemp(LargeFound)));
	// Bytes stays empty here, the shortest form of a chunk answer.
	FVoxelSculptVolumeServerToClientMessage_SendBulkData Missing;
	Missing.Hash = {5, 6};
	Seeds.Add(Seed(1, MoveTemp(Missing)));

	const TSharedRef<FVoxelSphereVolumeModifier> Sphere = MakeShared<FVoxelSphereVolumeModifier>();
	FVoxelVolumeSerializedModifier Serialized;
	// The same serialized sphere, with its default settings, serves the server's and the client's
	// edit seeds.
	Serialized.Modifier = Sphere;

	FVoxelSculptVolumeServerToClientMessage_ApplyModifier ServerApply;
	ServerApply.Guid = FGuid(1, 2, 3, 4);
	ServerApply.ModifierBytes = Serialized.ToBytes();
	ServerApply.OldHash = MakeRoot(1).GetHash();
	ServerApply.NewHash = MakeRoot(2).GetHash();
	Seeds.Add(Seed(2, MoveTemp(ServerApply)));

	FVoxelSculptVolumeServerToClientMessage_SetSculptData SetData;
	// Zero chunks covers the root without any far chunk.
	SetData.Data = MakeRoot(0);
	Seeds.Add(Seed(3, MoveTemp(SetData)));

	// Chunk requests with each hint the stamp runtime sends, and one without.
	const TSharedRef<FVoxelVolumeFarChunkHint> Far = MakeShared<FVoxelVolumeFarChunkHint>();
	Far->RootHash = MakeRoot(2).GetHash();
	Far->FarKey = FIntVector(1, -1, 0);
	const TSharedRef<FVoxelVolumeMidChunkHint> Mid = MakeShared<FVoxelVolumeMidChunkHint>();
	Mid->RootHash = Far->RootHash;
	Mid->FarKey = FIntVector(-3, 0, 2);
	Mid->MidKey = FIntVector(7, 0, 3);
	const TSharedRef<FVoxelVolumeNearChunkHint> Near = MakeShared<FVoxelVolumeNearChunkHint>();
	Near->RootHash = Far->RootHash;
	Near->FarKey = FIntVector(0, 0, 0);
	Near->MidKey = FIntVector(1, 2, 3);
	Near->NearKey = FIntVector(7, 7, 0);
	// The element type is spelled out because three different hint types and a null pointer share
	// no type that a plain braced list could deduce. Hash is the same in each request, so these
	// seeds differ only in their hint.
	for (const TSharedPtr<FVoxelBulkHintData>& Hint : TArray<TSharedPtr<FVoxelBulkHintData>>{Far, Mid, Near, nullptr})
	{
		FVoxelSculptVolumeClientToServerMessage_RequestBulkData Request;
		Request.Hash = {7, 8};
		Request.Hint = Hint;
		Seeds.Add(Seed(4, MoveTemp(Request)));
	}

	FVoxelSculptVolumeClientToServerMessage_ApplyModifier ClientApply;
	ClientApply.Guid = FGuid(4, 3, 2, 1);
	ClientApply.ModifierBytes = Serialized.ToBytes();
	Seeds.Add(Seed(5, MoveTemp(ClientApply)));

	// The server owner's own send paths: a replacement of the whole data, the root a joining
	// client gets, and the answer to a chunk request its loader cannot serve.
	AVoxelSculptVolume* const Actor = NewObject<AVoxelSculptVolume>(GetTransientPackage());
	const TSharedRef<FVoxelSculptVolumeServerOwner> Server = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeServerOwner>(FVoxelObjectPtr(Actor));
	const TSharedRef<FVoxelNetworkPeer> Peer = Server->MakePeer();
	// The peer joins Peers, and gets its SendFunction, before SetSculptData runs; otherwise the
	// replacement would have no recipient whose bytes are captured.
	Server->Peers.Add(Peer);
	TArray<TArray<uint8>> ServerSent;
	Peer->SendFunction = [&](TArray<uint8>&& Bytes) { ServerSent.Add(MoveTemp(Bytes)); };
	Server->SetSculptData(MakeRoot(3), Server->Loader);
	Peer->OnRegistered();
	const TSharedRef<FVoxelSculptVolumeClientToServerMessage_RequestBulkData> Unknown = MakeShared<FVoxelSculptVolumeClientToServerMessage_RequestBulkData>();
	// MakeRoot(3) names only the chunk hashes {1, 77}, {2, 77} and {3, 77}, so this hash belongs
	// to none of its chunks.
	Unknown->Hash = {11, 12};
	Unknown->Hint = Near;
	Peer->OnMessage(Unknown);
	// Runs the queued game thread tasks, so that answers sent from them are captured before the
	// count is checked.
	FVoxelTaskContext::FlushGameThreadTasks();
	// One message for each step above: replacement, joining root, chunk answer. The comparison is
	// exact, so a fourth message fails as well.
	Kavri::Fuzz::Require(ServerSent.Num() == 3, "the server sent fewer messages than its seeds");
	Kavri::Fuzz::AddSentSculptMessages(Seeds, ServerSent, GetMessageStructs(), FVoxelNetworkServerToClientMessage::StaticStruct());

	// The client owner's: a chunk request through its loader, and an edit.
	const TSharedRef<FVoxelSculptVolumeClientOwner> Client = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeClientOwner>(FVoxelObjectPtr(Actor));
	TArray<TArray<uint8>> ClientSent;
	// Set before OnRegistered, so that whatever the client sends from then on is captured. The
	// count below expects just the chunk request and the edit, which leaves no room for a message
	// from registering.
	Client->SendFunction = [&](TArray<uint8>&& Bytes) { ClientSent.Add(MoveTemp(Bytes)); };
	Client->OnRegistered();
	(void)Client->GetBulkLoader()->LoadBytesAsync({7, 8}, Mid);
	(void)Client->ApplyModifier(Sphere);
	FVoxelTaskContext::FlushGameThreadTasks();
	Kavri::Fuzz::Require(ClientSent.Num() == 2, "the client sent fewer messages than its seeds");
	Kavri::Fuzz::AddSentSculptMessages(Seeds, ClientSent, GetMessageStructs(), FVoxelNetworkClientToServerMessage::StaticStruct());

	// Chunk answers that claim the most a peer may send and one byte more, without the bytes.
	for (const int32 Count : {FVoxelSculptMessageSerialization::MaxNetworkBytes, FVoxelSculptMessageSerialization::MaxNetworkBytes + 1})
	{
		// A default answer has an empty byte array, so its count is a zero that can be overwritten
		// in place.
		TArray<uint8> Claim = Seed(1, FVoxelSculptVolumeServerToClientMessage_SendBulkData());
		// The count sits at offset 17, after one selector byte and the 16 bytes of the hash. This
		// offset must follow any change to the order or size of the fields in the message's
		// Serialize.
		FMemory::Memcpy(Claim.GetData() + 1 + 16, &Count, sizeof(Count));
		// Only four bytes follow a count of 16777216 or 16777217, so a reader that trusted the
		// count would run far past the end.
		Claim.Append({1, 2, 3, 4});
		Seeds.Add(MoveTemp(Claim));
	}
}
