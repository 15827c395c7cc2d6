// The client loader that fetches a volume sculpt's chunks from the server, and the server's
// answers from the data versions it keeps in memory.

#include "TestGameThread.h"
#include "TestWarningLog.h"
#include "Memory/VoxelTestProcessHeap.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Network/VoxelNetworkConnection.h"
#include "Network/VoxelNetworkDatagram.h"
#include "Network/VoxelNetworkTransport.h"
#include "Network/VoxelNetworkTransportPeer.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelSculptVolumeReplication.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Serialization/VoxelArchive.h"
#include "Tasks/VoxelTaskContext.h"
#include "Utilities/VoxelObjectUtilities.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	// A client end that keeps what it sends.
	class FRecordingClient : public FVoxelNetworkClientHandler
	{
	public:
		TArray<TArray<uint8>> Sent;

		FRecordingClient()
		{
			SendFunction = [this](TArray<uint8>&& Bytes) { Sent.Add(MoveTemp(Bytes)); };
		}

		// The hashes of the chunk requests sent so far, in order.
		TArray<FVoxelBulkHash> RequestedHashes() const
		{
			TArray<FVoxelBulkHash> Hashes;
			TMap<int32, UScriptStruct*> Structs;
			for (const TArray<uint8>& Bytes : Sent)
			{
				const TSharedPtr<FVoxelNetworkMessage> Message = FVoxelNetworkPeer::DeserializeMessage(Bytes.GetData(), Bytes.Num(), Structs, FVoxelNetworkClientToServerMessage::StaticStruct());
				if (const auto* Request = Message ? Message->As<FVoxelSculptVolumeClientToServerMessage_RequestBulkData>() : nullptr)
				{
					Hashes.Add(Request->Hash);
				}
			}
			return Hashes;
		}
	};

	FVoxelSculptVolumeServerToClientMessage_SendBulkData Answer(const FVoxelBulkHash& Hash, TArray<uint8> Bytes)
	{
		FVoxelSculptVolumeServerToClientMessage_SendBulkData Message;
		Message.Hash = Hash;
		Message.Bytes = MoveTemp(Bytes);
		return Message;
	}

	template <typename ChunkType>
	TSharedRef<ChunkType> MakeChunk()
	{
		return FVoxelUtilities::MakeSharedStruct<ChunkType>(ChunkType::StaticStruct());
	}

	// Far chunk (1, 0, -1) holding mid child (7, 0, 3) holding near child (1, 2, 7).
	struct FTree
	{
		FVoxelBulkPtr Root;
		FVoxelBulkPtr Far;
		FVoxelBulkPtr Mid;
		FVoxelBulkPtr Near;
	};

	FTree MakeTree(const bool bUnloadedMid = false)
	{
		FTree Tree;
		Tree.Near = FVoxelBulkPtr::Create(MakeChunk<FVoxelVolumeNearChunk>());
		const TSharedRef<FVoxelVolumeMidChunk> Mid = MakeChunk<FVoxelVolumeMidChunk>();
		Mid->Children.Add(Tree.Near, FVoxelVolumeChunk::GetChildIndex(FIntVector(1, 2, 7)));
		EXPECT_TRUE(Mid->Children.Rebuild());
		Tree.Mid = FVoxelBulkPtr::Create(Mid);
		const TSharedRef<FVoxelVolumeFarChunk> Far = MakeChunk<FVoxelVolumeFarChunk>();
		Far->Children.Add(bUnloadedMid ? FVoxelBulkPtr::CreateUnloaded(FVoxelVolumeMidChunk::StaticStruct(), Tree.Mid.GetHash()) : Tree.Mid,
			FVoxelVolumeChunk::GetChildIndex(FIntVector(7, 0, 3)));
		EXPECT_TRUE(Far->Children.Rebuild());
		Tree.Far = FVoxelBulkPtr::Create(Far);
		const TSharedRef<FVoxelSculptVolumeData> Root = MakeChunk<FVoxelSculptVolumeData>();
		Root->Chunks.Add(FIntVector(1, 0, -1), Tree.Far);
		EXPECT_TRUE(Root->Chunks.SortAndRebuild());
		Root->ComputeBounds();
		Tree.Root = FVoxelBulkPtr::Create(Root);
		return Tree;
	}
}

TEST(VoxelSculptVolumeClientLoader, LoadsShareAnswersAndFailWithoutBytes)
{
	const TSharedRef<FRecordingClient> Client = MakeShared<FRecordingClient>();
	const TSharedRef<FVoxelSculptVolumeClientLoader> Loader = MakeShared<FVoxelSculptVolumeClientLoader>();
	Loader->Owner = Client;

	// On the game thread a request leaves at once; a second load of the hash sends again but
	// shares the first one's answer.
	const TVoxelFuture<TArray<uint8>> First = Loader->LoadBytesAsync({1, 1}, nullptr);
	const TVoxelFuture<TArray<uint8>> Second = Loader->LoadBytesAsync({1, 1}, nullptr);
	const TVoxelFuture<TArray<uint8>> Other = Loader->LoadBytesAsync({2, 2}, nullptr);
	EXPECT_EQ(Client->RequestedHashes(), (TArray<FVoxelBulkHash>{{1, 1}, {1, 1}, {2, 2}}));
	EXPECT_EQ(Loader->NumAwaited(), 2);
	EXPECT_EQ(Loader->LoadBytesSync({1, 1}, nullptr), nullptr);

	auto Found = Answer({1, 1}, {4, 5, 6});
	Loader->OnSendBulkData(Found);
	ASSERT_TRUE(First.IsComplete() && Second.IsComplete());
	EXPECT_EQ(*First.GetValueChecked(), (TArray<uint8>{4, 5, 6}));
	EXPECT_EQ(*Second.GetValueChecked(), (TArray<uint8>{4, 5, 6}));
	// The second answer of the same hash, and one nobody asked for, change nothing.
	auto Again = Answer({1, 1}, {9});
	Loader->OnSendBulkData(Again);
	auto Unknown = Answer({3, 3}, {9});
	Loader->OnSendBulkData(Unknown);
	EXPECT_EQ(Loader->NumAwaited(), 1);

	// Zero bytes: the server does not know the hash, and the load fails.
	auto Missing = Answer({2, 2}, {});
	Loader->OnSendBulkData(Missing);
	ASSERT_TRUE(Other.IsComplete());
	EXPECT_EQ(Other.GetValueChecked()->Num(), 0);
	EXPECT_EQ(Loader->NumAwaited(), 0);
}

TEST(VoxelSculptVolumeClientLoader, RequestsWaitForTheOwnerAndWorkersAreGathered)
{
	TVoxelFuture<TArray<uint8>> Orphan;
	{
		const TSharedRef<FVoxelSculptVolumeClientLoader> Loader = MakeShared<FVoxelSculptVolumeClientLoader>();
		// No owner yet: the request stays until one can send it.
		Orphan = Loader->LoadBytesAsync({1, 1}, nullptr);
		const TSharedRef<FRecordingClient> Client = MakeShared<FRecordingClient>();
		Loader->Owner = Client;
		Loader->FlushRequests();
		EXPECT_EQ(Client->RequestedHashes(), (TArray<FVoxelBulkHash>{{1, 1}}));

		// Loads asked on workers leave from the game thread, all in the first flush.
		std::thread Worker([&]
		{
			for (uint64 Index = 2; Index < 6; Index++)
			{
				(void)Loader->LoadBytesAsync({Index, Index}, nullptr);
			}
		});
		Worker.join();
		EXPECT_TRUE(FTestGameThread::PumpUntil([&] { FVoxelTaskContext::FlushGameThreadTasks(); return Client->RequestedHashes().Num() == 5; }));
		EXPECT_EQ(Client->Sent.Num(), 5);
		EXPECT_FALSE(Orphan.IsComplete());
	}
	// A destroyed loader completes what still waits, without bytes.
	ASSERT_TRUE(Orphan.IsComplete());
	EXPECT_EQ(Orphan.GetValueChecked()->Num(), 0);
}

TEST(VoxelSculptVolumeServerPeer, ServesChunksOfAKnownRootFromMemory)
{
	const FTree Tree = MakeTree();
	const auto FarHint = MakeShared<FVoxelVolumeFarChunkHint>();
	FarHint->RootHash = Tree.Root.GetHash();
	FarHint->FarKey = FIntVector(1, 0, -1);
	const auto MidHint = MakeShared<FVoxelVolumeMidChunkHint>();
	MidHint->RootHash = Tree.Root.GetHash();
	MidHint->FarKey = FarHint->FarKey;
	MidHint->MidKey = FIntVector(7, 0, 3);
	const auto NearHint = MakeShared<FVoxelVolumeNearChunkHint>();
	NearHint->RootHash = Tree.Root.GetHash();
	NearHint->FarKey = FarHint->FarKey;
	NearHint->MidKey = MidHint->MidKey;
	NearHint->NearKey = FIntVector(1, 2, 7);

	EXPECT_EQ(FVoxelSculptVolumeServerPeer::FindChunkBytes(Tree.Root, Tree.Far.GetHash(), *FarHint), FVoxelBulkPtr::SerializeToBytes(Tree.Far));
	EXPECT_EQ(FVoxelSculptVolumeServerPeer::FindChunkBytes(Tree.Root, Tree.Mid.GetHash(), *MidHint), FVoxelBulkPtr::SerializeToBytes(Tree.Mid));
	EXPECT_EQ(FVoxelSculptVolumeServerPeer::FindChunkBytes(Tree.Root, Tree.Near.GetHash(), *NearHint), FVoxelBulkPtr::SerializeToBytes(Tree.Near));

	// Not served, so the loader is asked instead: a hash that is not the chunk's, a far key that
	// is not in the root, a mid chunk on the way that is not loaded.
	EXPECT_EQ(FVoxelSculptVolumeServerPeer::FindChunkBytes(Tree.Root, Tree.Far.GetHash(), *NearHint).Num(), 0);
	FarHint->FarKey = FIntVector(0, 0, 0);
	EXPECT_EQ(FVoxelSculptVolumeServerPeer::FindChunkBytes(Tree.Root, Tree.Far.GetHash(), *FarHint).Num(), 0);
	const FTree Unloaded = MakeTree(true);
	EXPECT_EQ(FVoxelSculptVolumeServerPeer::FindChunkBytes(Unloaded.Root, Unloaded.Near.GetHash(), *NearHint).Num(), 0);
}

TEST(VoxelSculptVolumeServerPeer, UnacknowledgedChunkRequestsShareOneAnswerAndDropTheirClient)
{
	// A far chunk with a mid child at each of its 512 places: its bytes are mostly child hashes.
	const TSharedRef<FVoxelVolumeFarChunk> Far = MakeChunk<FVoxelVolumeFarChunk>();
	const FVoxelBulkPtr Mid = FVoxelBulkPtr::Create(MakeChunk<FVoxelVolumeMidChunk>());
	for (int32 Index = 0; Index < 512; ++Index)
	{
		Far->Children.Add(Mid, Index);
	}
	ASSERT_TRUE(Far->Children.Rebuild());
	const FVoxelBulkPtr FarPtr = FVoxelBulkPtr::Create(Far);
	const TSharedRef<FVoxelSculptVolumeData> Root = MakeChunk<FVoxelSculptVolumeData>();
	Root->Chunks.Add(FIntVector(1, 0, -1), FarPtr);
	ASSERT_TRUE(Root->Chunks.SortAndRebuild());
	Root->ComputeBounds();
	const FVoxelBulkPtr RootPtr = FVoxelBulkPtr::Create(Root);
	const int32 ChunkBytes = FVoxelBulkPtr::SerializeToBytes(FarPtr).Num();
	ASSERT_GT(ChunkBytes, 8000) << "an answer large enough that copies would show";

	int32 Now = 100000000;
	FVoxelNetworkTransport::SetClockForTesting([&Now] { return Now; });
	{
		FTestWarningLog Log;
		// A server connection whose datagrams go nowhere: the client never acknowledges.
		const TSharedRef<FVoxelNetworkTransportSettings> Settings = MakeShared<FVoxelNetworkTransportSettings>();
		Settings->MaxDatagramSize = 1000;
		const TSharedRef<FVoxelNetworkTransport> Transport = MakeShared<FVoxelNetworkTransport>(TEXT("Server"), Settings);
		const TSharedRef<FVoxelNetworkConnection> Connection = MakeShared<FVoxelNetworkConnection>(Transport, nullptr, TEXT("hostile client"), true);
		Connection->Initialize();
		const TSharedRef<FVoxelSculptVolumeServerOwner> Owner = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeServerOwner>(FVoxelObjectPtr(NewObject<AVoxelSculptVolume>()));
		Owner->Data = RootPtr;
		Owner->HandlerId = 7;
		Connection->AttachServerHandler(Owner);
		const TSharedPtr<FVoxelNetworkTransportPeer> Peer = Connection->GetTransportPeer();

		// The same request, 20,000 times, each a one-fragment message on the handler's slot.
		FVoxelNetworkPeer Writer;
		FVoxelSculptVolumeClientToServerMessage_RequestBulkData Request;
		Request.Hash = FarPtr.GetHash();
		const auto Hint = MakeShared<FVoxelVolumeFarChunkHint>();
		Hint->RootHash = RootPtr.GetHash();
		Hint->FarKey = FIntVector(1, 0, -1);
		Request.Hint = Hint;
		const TArray<uint8> First = Writer.SerializeMessage(Request);
		const TArray<uint8> Again = Writer.SerializeMessage(Request);
		ASSERT_LE(First.Num(), 978);
		const int32 NumRequests = 20000;
		const int64 Before = FVoxelTestProcessHeap::GetAllocatedBytes();
		int64 MaxGrowth = 0;
		int32 NumSentBeforeDrop = 0;
		for (int32 Batch = 0; Batch < NumRequests / 1000; ++Batch)
		{
			TArray<FVoxelNetworkTransport::FReceivedDatagram> Datagrams;
			for (int32 Index = Batch * 1000; Index < (Batch + 1) * 1000; Index += 10)
			{
				TArray<uint8> Datagram;
				VoxelNetworkDatagram::Write(Datagram, uint16(Now));
				for (int32 Message = Index; Message < Index + 10; ++Message)
				{
					const TArray<uint8>& Bytes = Message == 0 ? First : Again;
					const uint16 Sequence = uint16(Message + 1);
					VoxelNetworkDatagram::Write(Datagram, uint8(VoxelNetworkDatagram::ERecordKind::Data));
					VoxelNetworkDatagram::Write(Datagram, uint8(0));
					VoxelNetworkDatagram::Write(Datagram, Sequence);
					VoxelNetworkDatagram::Write(Datagram, VoxelNetworkDatagram::FMessageWord{Sequence, Bytes.Num(), 1}.Pack());
					VoxelNetworkDatagram::Write(Datagram, VoxelNetworkDatagram::FFragmentWord{0, 0, Bytes.Num()}.Pack());
					Datagram.Append(Bytes);
				}
				Datagrams.Add({Peer, MoveTemp(Datagram)});
			}
			Now += 10;
			Transport->Tick(MoveTemp(Datagrams));
			MaxGrowth = FMath::Max(MaxGrowth, FVoxelTestProcessHeap::GetAllocatedBytes() - Before);
			NumSentBeforeDrop = Peer->bDropped ? NumSentBeforeDrop : (Batch + 1) * 1000;
		}
		const int64 After = FVoxelTestProcessHeap::GetAllocatedBytes() - Before;

		EXPECT_TRUE(Peer->bDropped);
		EXPECT_EQ(Log.Count(TEXT("queued and not acknowledged past")), 1);
		EXPECT_LE(MaxGrowth, FVoxelNetworkTransport::MaxUnacknowledgedBytes + 4 * 1024 * 1024) << "real heap growth, in bytes";
		// Each send is counted with the answer's bytes whole; what it really holds is its packets
		// and the one answer they share.
		EXPECT_LT(MaxGrowth, FVoxelNetworkTransport::MaxUnacknowledgedBytes / 2) << "the answers share their bytes";
		EXPECT_LT(After, 2 * 1024 * 1024) << "a dropped client's queue is freed";
		printf("%d chunk requests of %d bytes for a %d-byte chunk: heap grew by %lld bytes at most, %lld after the drop (after %d requests or fewer)\n",
			NumRequests, Again.Num(), ChunkBytes, (long long)MaxGrowth, (long long)After, NumSentBeforeDrop + 1000);
	}
	FVoxelNetworkTransport::SetClockForTesting(nullptr);
}
