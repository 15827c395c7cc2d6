// The server runtime of a replicated height sculpt: its edit queue, whole-state replacement, the
// replaced roots it keeps, and its answers to the chunk requests of one client.

#include "HAL/IConsoleManager.h"
#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/Height/VoxelSculptHeightServer.h"
#include "Sculpt/SculptHeightTestUtilities.h"
#include "Tasks/VoxelTaskContext.h"
#include "VoxelSculptHeightTestClient.h"

#include <gtest/gtest.h>

namespace
{
	// One client's peer on the server, with what it sent read back as the client would.
	struct FTestPeer
	{
		// Declared before Peer, which the constructor makes from it.
		TSharedRef<FVoxelSculptHeightTestServer> Server = FVoxelSculptHeightTestServer::Create();
		TSharedPtr<FVoxelSculptHeightServerPeer> Peer;
		TArray<TSharedRef<FVoxelNetworkMessage>> Received;
		// Kept for the life of the peer, because every message is read with the same map, as on
		// one lasting connection.
		TMap<int32, UScriptStruct*> ClientStructs;

		FTestPeer()
		{
			Peer = StaticCastSharedRef<FVoxelSculptHeightServerPeer>(Server->MakePeer());
			// Adding the peer by hand makes the server's broadcasts reach it. OnRegistered is not
			// called here, so the initial load goes out only when a test asks for it.
			Server->Peers.Add(Peer);
			// Captures this, so a FTestPeer must not be copied or moved. Messages pass through
			// their real bytes, and one that cannot be read back fails the test and is not
			// recorded.
			Peer->SendFunction = [this](TArray<uint8>&& Bytes)
			{
				const TSharedPtr<FVoxelNetworkMessage> Message = FVoxelNetworkPeer::DeserializeMessage(Bytes.GetData(), Bytes.Num(), ClientStructs,
					FVoxelNetworkServerToClientMessage::StaticStruct());
				ASSERT_TRUE(Message);
				Received.Add(Message.ToSharedRef());
			};
		}

		// Null when nothing was received. The message belongs to Received, so the pointer must not
		// be used after that array is reset.
		template <typename T>
		const T* Last() const
		{
			return Received.Num() > 0 ? Received.Last()->As<T>() : nullptr;
		}

		void ClientEdit(const FGuid& Guid, TArray<uint8> Bytes)
		{
			const TSharedRef<FVoxelSculptHeightClientToServerMessage_ApplyModifier> Message = MakeShared<FVoxelSculptHeightClientToServerMessage_ApplyModifier>();
			Message->Guid = Guid;
			Message->ModifierBytes = MoveTemp(Bytes);
			// Hands the message straight to the peer, with no connection in between.
			Peer->OnMessage(Message);
		}

		// The bytes of the answer to a request; unset when none came.
		TOptional<TArray<uint8>> Request(const FVoxelBulkHash& Hash, const TSharedPtr<FVoxelBulkHintData>& Hint)
		{
			const int32 NumBefore = Received.Num();
			const TSharedRef<FVoxelSculptHeightClientToServerMessage_RequestBulkData> Message = MakeShared<FVoxelSculptHeightClientToServerMessage_RequestBulkData>();
			Message->Hash = Hash;
			Message->Hint = Hint;
			Peer->OnMessage(Message);
			FVoxelTaskContext::FlushGameThreadTasks();
			// Exactly one new message must have come, and it must carry the requested hash. An
			// unset result thus means no proper answer, while an empty array is the server's reply
			// that it found nothing.
			const auto* Answer = Received.Num() == NumBefore + 1 ? Last<FVoxelSculptHeightServerToClientMessage_SendBulkData>() : nullptr;
			if (!Answer || Answer->Hash != Hash)
			{
				return {};
			}
			return Answer->Bytes;
		}
	};

	const FVoxelBulkPtr& FirstChild(const FVoxelBulkPtrIndexedArray& Children)
	{
		// The children must have at least one entry.
		return Children.GetEntries()[0].Child;
	}
}

TEST(VoxelSculptHeightServerTest, AttachingSendsTheCurrentRootAndEditsGoOutWithTheirHashes)
{
	FTestPeer Test;
	const FVoxelBulkPtr Root = SculptHeightTest::MakeRoot({{3, SculptHeightTest::MakeNearPtr(1.f)}});
	Test.Server->SetSculptData(Root, MakeShared<FVoxelEmptyBulkLoader>());
	// The peer is already listed, so SetSculptData has sent it a message. Dropping that one puts
	// the initial load at index 0 and the two edits at 1 and 2.
	Test.Received.Reset();
	Test.Peer->OnRegistered();
	const auto* Initial = Test.Last<FVoxelSculptHeightServerToClientMessage_InitialLoad>();
	ASSERT_TRUE(Initial);
	EXPECT_EQ(Initial->Data.GetHash(), Root.GetHash());

	// A client's edit keeps its identifier; one that does not read back is dropped.
	const FGuid Guid = FGuid::NewGuid();
	Test.ClientEdit(Guid, TestModifierBytes(3));
	Test.ClientEdit(FGuid::NewGuid(), {1, 2, 3});
	const FVoxelFuture ServerEdit = Test.Server->ApplyModifier(TestModifier(4));
	EXPECT_TRUE(ServerEdit.IsComplete());
	EXPECT_EQ(Test.Server->GetEdits(), TArray<int32>({3, 4}));
	// The initial load and two edits: the three unreadable bytes caused no message.
	ASSERT_EQ(Test.Received.Num(), 3);
	const auto* First = Test.Received[1]->As<FVoxelSculptHeightServerToClientMessage_ApplyModifier>();
	const auto* Second = Test.Received[2]->As<FVoxelSculptHeightServerToClientMessage_ApplyModifier>();
	ASSERT_TRUE(First && Second);
	EXPECT_EQ(First->Guid, Guid);
	EXPECT_EQ(First->ModifierBytes, TestModifierBytes(3));
	EXPECT_EQ(First->PreviousHash, Root.GetHash());
	// Each edit carries the hash before and after it, forming a chain: the first leads from Root
	// to TestRoot({3}), the second from there to the server's current data. The test server builds
	// its root from the list of edits alone, so the contents of Root do not show up in it.
	EXPECT_EQ(First->NewHash, TestRoot({3}).GetHash());
	EXPECT_EQ(Second->PreviousHash, First->NewHash);
	EXPECT_EQ(Second->NewHash, Test.Server->Data.GetHash());
	EXPECT_FALSE(Test.Server->ApplyModifier(TestModifier(0)).IsValid()) << "no runtime, nothing queued";
}

TEST(VoxelSculptHeightServerTest, AModifierStaysQueuedUntilTheSculptCanBeEdited)
{
	// The server is the only authority: dropping an edit would lose it on every client too.
	FTestPeer Test;
	Test.Server->bContextValid = false;
	const FVoxelFuture First = Test.Server->ApplyModifier(TestModifier(1));
	Test.ClientEdit(FGuid::NewGuid(), TestModifierBytes(2));
	for (int32 Frame = 0; Frame < 3; ++Frame)
	{
		// Several ticks, to show that trying again neither drops nor applies an edit.
		Test.Server->Tick();
	}
	EXPECT_FALSE(First.IsComplete());
	// Both edits wait in the queue, the server's own and the client's; neither has been moved to
	// Current.
	EXPECT_EQ(Test.Server->Queue.Num(), 2);
	EXPECT_EQ(Test.Server->NumApplied, 0);
	EXPECT_TRUE(Test.Received.IsEmpty());

	Test.Server->bContextValid = true;
	// One tick works off the whole queue in order, because the test server finishes applications
	// at once unless told to hold them.
	Test.Server->Tick();
	EXPECT_TRUE(First.IsComplete());
	EXPECT_EQ(Test.Server->GetEdits(), TArray<int32>({1, 2}));
	EXPECT_EQ(Test.Received.Num(), 2);
}

TEST(VoxelSculptHeightServerTest, SetSculptDataCompletesQueuedAndRunningEditsWithoutApplyingThem)
{
	FTestPeer Test;
	// Holding the application leaves the first edit in Current and the second in Queue, so the
	// replacement below meets both states.
	Test.Server->bHoldApplications = true;
	const FVoxelFuture Running = Test.Server->ApplyModifier(TestModifier(1));
	const FVoxelFuture Queued = Test.Server->ApplyModifier(TestModifier(2));
	ASSERT_TRUE(Test.Server->Current.IsSet());
	ASSERT_EQ(Test.Server->Queue.Num(), 1);

	const TSharedRef<FVoxelBulkLoader> Loader = MakeShared<FVoxelEmptyBulkLoader>();
	const FVoxelBulkPtr Root = SculptHeightTest::MakeRoot({{3, SculptHeightTest::MakeNearPtr(1.f)}});
	Test.Server->SetSculptData(Root, Loader);
	EXPECT_TRUE(Running.IsComplete());
	EXPECT_TRUE(Queued.IsComplete());
	EXPECT_EQ(Test.Server->GetBulkLoader(), Loader);
	const auto* Replaced = Test.Last<FVoxelSculptHeightServerToClientMessage_SetSculptData>();
	ASSERT_TRUE(Replaced);
	EXPECT_EQ(Replaced->Data.GetHash(), Root.GetHash());

	// The held result of the cancelled edit arrives late and is ignored.
	Test.Server->CompleteHeld();
	FVoxelTaskContext::FlushGameThreadTasks();
	EXPECT_EQ(Test.Server->Data.GetHash(), Root.GetHash());
	// The first edit had been handed to its application before the replacement, which accounts for
	// the 1; the queued one never got that far.
	EXPECT_EQ(Test.Server->NumApplied, 1);
	EXPECT_EQ(Test.Received.Num(), 1);

	// The same root and loader again: nothing is sent.
	Test.Server->SetSculptData(Root, Loader);
	EXPECT_EQ(Test.Received.Num(), 1);
}

TEST(VoxelSculptHeightServerTest, ReplacedRootsStayAnswerableForTheConsoleVariablesDuration)
{
	IConsoleVariable* Duration = IConsoleManager::Get().FindConsoleVariable(TEXT("voxel.height.sculpt.OldBulkDataDuration"));
	ASSERT_TRUE(Duration);
	EXPECT_EQ(Duration->GetFloat(), 60.f);
	// The variable belongs to the whole process, so 60 is put back at the end. The chunk request
	// test below counts on that value when it lets a root expire after 61 seconds.
	Duration->Set(5.f);

	FTestPeer Test;
	const FVoxelBulkHash Empty = Test.Server->Data.GetHash();
	(void)Test.Server->ApplyModifier(TestModifier(1));
	// The empty root is replaced at 0 seconds and root One at 3. At 5.5 the empty root is 5.5
	// seconds old and gone, while One is 2.5 and kept. At 8.5 One is 5.5 seconds old and gone too.
	Test.Server->Time += 3.0;
	(void)Test.Server->ApplyModifier(TestModifier(2));
	const FVoxelBulkHash One = TestRoot({1}).GetHash();
	EXPECT_FALSE(Test.Server->FindData(Empty).IsNull());
	EXPECT_FALSE(Test.Server->FindData(One).IsNull());

	Test.Server->Time += 2.5;
	// Moving the time forward is followed by a tick, in which the server drops expired roots.
	Test.Server->Tick();
	EXPECT_TRUE(Test.Server->FindData(Empty).IsNull()) << "kept 5 seconds";
	EXPECT_FALSE(Test.Server->FindData(One).IsNull());
	Test.Server->Time += 3.0;
	Test.Server->Tick();
	EXPECT_TRUE(Test.Server->FindData(One).IsNull());
	EXPECT_FALSE(Test.Server->FindData(Test.Server->Data.GetHash()).IsNull()) << "the current root is never dropped";
	Duration->Set(60.f);
}

TEST(VoxelSculptHeightServerTest, ChunkRequestsAreAnsweredThroughTheirHintsOrEmpty)
{
	using namespace SculptHeightTest;
	FTestPeer Test;
	// The two indices place the chunks for the hints below: mid index 17 is key (1, 1), as 17 = 1
	// * 16 + 1, and near index 3 is key (3, 0).
	const FVoxelBulkPtr Old = MakeRoot({{3, MakeNearPtr(1.f)}}, FIntPoint(1, -1), 17);
	const FVoxelBulkPtr Current = MakeRoot({{5, MakeNearPtr(2.f)}}, FIntPoint(0, 0), 0);
	Test.Server->SetSculptData(Old, MakeShared<FVoxelEmptyBulkLoader>());
	// Replacing Old moves it among the kept roots, so requests for its chunks have to be answered
	// from there.
	Test.Server->SetSculptData(Current, MakeShared<FVoxelEmptyBulkLoader>());

	const FVoxelBulkPtr Far = *GetRoot(Old).FarChunks.Find(FIntPoint(1, -1));
	const FVoxelBulkPtr Mid = FirstChild(static_cast<const FVoxelHeightFarChunk&>(*Far.GetValue()).Children);
	const FVoxelBulkPtr Near = FirstChild(static_cast<const FVoxelHeightMidChunk&>(*Mid.GetValue()).Children);
	const auto MakeFarHint = [&](const FIntPoint& FarKey)
	{
		const TSharedRef<FVoxelHeightFarChunkHint> Hint = MakeShared<FVoxelHeightFarChunkHint>();
		Hint->RootHash = Old.GetHash();
		Hint->FarKey = FarKey;
		return Hint;
	};
	// The far key is fixed to the real one, so a case can go wrong at the mid key alone.
	// MakeNearHint likewise fixes the far and mid keys and varies the near key and the root.
	const auto MakeMidHint = [&](const FIntPoint& MidKey)
	{
		const TSharedRef<FVoxelHeightMidChunkHint> Hint = MakeShared<FVoxelHeightMidChunkHint>();
		Hint->RootHash = Old.GetHash();
		Hint->FarKey = FIntPoint(1, -1);
		Hint->MidKey = MidKey;
		return Hint;
	};
	const auto MakeNearHint = [&](const FIntPoint& NearKey, const FVoxelBulkHash& RootHash)
	{
		const TSharedRef<FVoxelHeightNearChunkHint> Hint = MakeShared<FVoxelHeightNearChunkHint>();
		Hint->RootHash = RootHash;
		Hint->FarKey = FIntPoint(1, -1);
		Hint->MidKey = FIntPoint(1, 1);
		Hint->NearKey = NearKey;
		return Hint;
	};
	FVoxelBulkHash Unknown;
	// Any non-null value that matches no data will do; the null hash is a case of its own.
	Unknown.Word0 = 42;

	struct FCase
	{
		const char* Name;
		FVoxelBulkHash Hash;
		TSharedPtr<FVoxelBulkHintData> Hint;
		// Empty where the server should find nothing.
		TArray<uint8> Expected;
	};
	// The first four requests can be met, the third with three keys to follow. In the case naming
	// another chunk, the hint leads to a real near chunk whose hash differs from the requested
	// one, so the server must compare hashes and not send whatever the hint reaches.
	const TArray<FCase> Cases = {
		{"far chunk of a replaced root", Far.GetHash(), MakeFarHint(FIntPoint(1, -1)), FVoxelBulkPtr::SerializeToBytes(Far)},
		{"mid chunk", Mid.GetHash(), MakeMidHint(FIntPoint(1, 1)), FVoxelBulkPtr::SerializeToBytes(Mid)},
		{"near chunk", Near.GetHash(), MakeNearHint(FIntPoint(3, 0), Old.GetHash()), FVoxelBulkPtr::SerializeToBytes(Near)},
		{"current root by hash", Current.GetHash(), nullptr, FVoxelBulkPtr::SerializeToBytes(Current)},
		{"unknown hash", Unknown, nullptr, {}},
		{"null hash", FVoxelBulkHash(), nullptr, {}},
		{"hint of a root the server never had", Near.GetHash(), MakeNearHint(FIntPoint(3, 0), Unknown), {}},
		{"hint naming a missing far key", Far.GetHash(), MakeFarHint(FIntPoint(9, 9)), {}},
		{"hint naming a missing mid key", Mid.GetHash(), MakeMidHint(FIntPoint(0, 0)), {}},
		{"hint naming another chunk than the hash", Unknown, MakeNearHint(FIntPoint(3, 0), Old.GetHash()), {}},
		{"hint that is not a sculpt hint", Unknown, MakeShared<FVoxelBulkHintData>(), {}},
	};
	for (const FCase& Case : Cases)
	{
		const TOptional<TArray<uint8>> Answer = Test.Request(Case.Hash, Case.Hint);
		// Even a request that cannot be met must get a reply, so that the client does not wait for
		// ever.
		ASSERT_TRUE(Answer.IsSet()) << Case.Name;
		EXPECT_EQ(*Answer, Case.Expected) << Case.Name;
	}

	// Once the replaced root expired, its chunks are no longer found.
	Test.Server->Time += 61.0;
	Test.Server->Tick();
	// The same request as the near chunk case above, which was answered with bytes while the root
	// was still kept.
	const TOptional<TArray<uint8>> Expired = Test.Request(Near.GetHash(), MakeNearHint(FIntPoint(3, 0), Old.GetHash()));
	ASSERT_TRUE(Expired.IsSet());
	EXPECT_TRUE(Expired->IsEmpty());
}
