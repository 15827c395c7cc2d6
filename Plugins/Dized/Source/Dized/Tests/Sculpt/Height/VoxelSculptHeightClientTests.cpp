/*
 * Drives a height sculpt client through its server messages and checks which state it holds, which
 * it shows and what it sends. FBoundClient captures outgoing bytes, reads them back into messages
 * and plays the server's part by calling OnMessage. The client keeps a server state beside its own
 * pending predictions, and Data is what is shown. Server edits are matched by guid and checked by
 * the hashes before and after. Bulk requests are matched to answers by hash, and those made before
 * Bind wait for it.
 */
#include "Messages/VoxelMessage.h"
#include "Network/VoxelNetworkPeer.h"
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"

#include "Sculpt/VoxelEmptyBulkLoader.h"
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightServer.h"
#include "UObject/Package.h"
#include "VoxelSculptHeightClientTestTypes.h"
#include "VoxelSculptHeightTestClient.h"
#include "Sculpt/VoxelSculptHeightTestHint.h"

#include "Tasks/VoxelTaskContext.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	// A state told apart by its number.
	FVoxelBulkPtr MakeRoot(int32 Number)
	{
		// Negative ids keep these roots apart from the positive edit ids used with TestModifier:
		// MakeRoot(3) followed by edit 4 is TestRoot({-3, 4}).
		return TestRoot({-Number});
	}

	// A client bound to a slot whose sent messages the test reads back as the server would.
	struct FBoundClient
	{
		TSharedRef<FVoxelSculptHeightTestClient> Client = FVoxelSculptHeightTestClient::Create();
		TArray<TSharedRef<FVoxelNetworkMessage>> Sent;
		// One map serves all messages of this client, so it has to live as long as Sent keeps
		// growing.
		TMap<int32, UScriptStruct*> ServerStructs;

		// The lambda holds this, so an FBoundClient must not be copied or moved after Bind.
		// SendFunction is set before OnRegistered because registration sends the requests that
		// were waiting.
		void Bind()
		{
			Client->SendFunction = [this](TArray<uint8>&& Bytes)
			{
				const TSharedPtr<FVoxelNetworkMessage> Message = FVoxelNetworkPeer::DeserializeMessage(Bytes.GetData(), Bytes.Num(), ServerStructs,
					FVoxelNetworkClientToServerMessage::StaticStruct());
				// A failed ASSERT returns from the lambda only. The test itself runs on with one
				// message fewer in Sent, which is why the tests check Sent.Num() before indexing
				// into it in most places.
				ASSERT_TRUE(Message);
				Sent.Add(Message.ToSharedRef());
			};
			Client->OnRegistered();
		}

		// The cast is unchecked: the caller must know that the message at Index is a bulk data
		// request.
		FVoxelBulkHash RequestedHash(int32 Index) const
		{
			return static_cast<const FVoxelSculptHeightClientToServerMessage_RequestBulkData&>(*Sent[Index]).Hash;
		}

		void InitialLoad(const FVoxelBulkPtr& Data)
		{
			FVoxelSculptHeightServerToClientMessage_InitialLoad Message;
			Message.Data = Data;
			Client->OnMessage(MakeShared<FVoxelSculptHeightServerToClientMessage_InitialLoad>(MoveTemp(Message)));
		}

		// What the server sends once it applied an edit: the modifier bytes as a client sent them.
		void ServerApplied(const FGuid& Guid, int32 Id, const FVoxelBulkPtr& Before, const FVoxelBulkPtr& After)
		{
			// The modifier goes through its byte form, so the client has to deserialize it as it
			// would a real edit. Of the two roots only the hashes travel; the client must work out
			// the new state itself.
			FVoxelHeightSerializedModifier Serialized;
			Serialized.Modifier = ConstCastSharedRef<FVoxelHeightModifier>(TestModifier(Id));
			const auto Message = MakeShared<FVoxelSculptHeightServerToClientMessage_ApplyModifier>();
			Message->Guid = Guid;
			Message->ModifierBytes = Serialized.ToBytes();
			Message->PreviousHash = Before.GetHash();
			Message->NewHash = After.GetHash();
			Client->OnMessage(Message);
		}

		// The guid of an own edit, needed to answer it as its confirmation. Like RequestedHash, it
		// trusts Index to point at a message of the right type.
		FGuid SentEditGuid(int32 Index) const
		{
			return static_cast<const FVoxelSculptHeightClientToServerMessage_ApplyModifier&>(*Sent[Index]).Guid;
		}
	};

	// Takes temporaries or MoveTemp results only: with an lvalue MessageType would deduce to a
	// reference, which MakeShared cannot create.
	template <typename MessageType>
	TSharedRef<FVoxelNetworkMessage> Share(MessageType&& Message)
	{
		return MakeShared<MessageType>(MoveTemp(Message));
	}

	// Empty Bytes stand for a hash the server does not know.
	TSharedRef<FVoxelNetworkMessage> Answer(const FVoxelBulkHash& Hash, TArray<uint8> Bytes)
	{
		FVoxelSculptHeightServerToClientMessage_SendBulkData Message;
		Message.Hash = Hash;
		Message.Bytes = MoveTemp(Bytes);
		return Share(MoveTemp(Message));
	}
}

TEST(VoxelSculptHeightClient, JoiningClientTakesTheShallowRootAndPullsOnlyWhatItLoads)
{
	FBoundClient Bound;
	Bound.Bind();
	EXPECT_TRUE(Bound.Client->GetServerData().IsNull());

	FVoxelSculptHeightServerToClientMessage_InitialLoad Initial;
	Initial.Data = MakeRoot(4);
	Bound.Client->OnMessage(Share(MoveTemp(Initial)));
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), MakeRoot(4).GetHash());
	EXPECT_EQ(Bound.Client->Data.GetHash(), MakeRoot(4).GetHash());
	// Taking over the root must not request anything by itself; chunks are asked for on load.
	EXPECT_TRUE(Bound.Sent.IsEmpty());

	// Loading one of the four chunks asks for that one alone.
	const FVoxelBulkHash Wanted{3, 5};
	const TVoxelFuture<TArray<uint8>> Load = Bound.Client->GetClientLoader().LoadBytesAsync(Wanted);
	ASSERT_EQ(Bound.Sent.Num(), 1);
	EXPECT_EQ(Bound.RequestedHash(0), Wanted);
	EXPECT_FALSE(Load.IsComplete());

	Bound.Client->OnMessage(Answer(Wanted, {1, 2, 3}));
	ASSERT_TRUE(Load.IsComplete());
	EXPECT_EQ(*Load.GetValueChecked(), (TArray<uint8>{1, 2, 3}));
}

TEST(VoxelSculptHeightClient, LoadsOfOneHashShareTheFirstAnswer)
{
	FBoundClient Bound;
	// The raw pointer stays valid because Bound keeps the client, and with it the loader, alive to
	// the end of the test.
	FVoxelSculptHeightClientLoader* Loader = &Bound.Client->GetClientLoader();
	const FVoxelBulkHash Hash{3, 4};
	// Asked before registration: they leave once the client is bound.
	const TVoxelFuture<TArray<uint8>> First = Loader->LoadBytesAsync(Hash);
	const TVoxelFuture<TArray<uint8>> Second = Loader->LoadBytesAsync(Hash);
	// Counts hashes, not loads: two loads of one hash are 1 awaited entry, though each still sends
	// its own request, hence the 2 messages after Bind.
	EXPECT_EQ(Loader->NumAwaited(), 1);
	Bound.Bind();
	ASSERT_EQ(Bound.Sent.Num(), 2);

	Bound.Client->OnMessage(Answer(Hash, {9}));
	ASSERT_TRUE(First.IsComplete());
	ASSERT_TRUE(Second.IsComplete());
	EXPECT_EQ(*Second.GetValueChecked(), TArray<uint8>{9});
	// A late answer for the same hash finds nothing waiting.
	Bound.Client->OnMessage(Answer(Hash, {7}));
	EXPECT_EQ(*First.GetValueChecked(), TArray<uint8>{9});

	// A hash the server does not know completes empty.
	const TVoxelFuture<TArray<uint8>> Unknown = Loader->LoadBytesAsync({5, 6});
	// The empty answer must complete the future, or whoever waits on an unknown hash would wait
	// for good.
	Bound.Client->OnMessage(Answer({5, 6}, {}));
	ASSERT_TRUE(Unknown.IsComplete());
	EXPECT_TRUE(Unknown.GetValueChecked()->IsEmpty());
}

TEST(VoxelSculptHeightClient, RequestsCarryTheirHint)
{
	FBoundClient Bound;
	Bound.Bind();
	// RequestBytes is called directly here since it takes the hint as an argument, which
	// LoadBytesAsync is not given in these tests.
	const TSharedRef<FVoxelSculptHeightClientLoader> Loader = StaticCastSharedRef<FVoxelSculptHeightClientLoader>(Bound.Client->GetBulkLoader());
	const TSharedRef<FVoxelSculptHeightTestHint> Hint = MakeShared<FVoxelSculptHeightTestHint>();
	Hint->RootHash = {8, 9};
	Hint->KeyX = 3;
	(void)Loader->RequestBytes({1, 1}, Hint);
	(void)Loader->RequestBytes({2, 2}, nullptr);
	ASSERT_EQ(Bound.Sent.Num(), 2);
	// Sent holds messages rebuilt from bytes, so finding the hint with its own type and values
	// shows that it survived serialization.
	const auto& WithHint = static_cast<const FVoxelSculptHeightClientToServerMessage_RequestBulkData&>(*Bound.Sent[0]);
	ASSERT_TRUE(WithHint.Hint && WithHint.Hint->As<FVoxelSculptHeightTestHint>());
	EXPECT_EQ(WithHint.Hint->As<FVoxelSculptHeightTestHint>()->RootHash, (FVoxelBulkHash{8, 9}));
	EXPECT_EQ(WithHint.Hint->As<FVoxelSculptHeightTestHint>()->KeyX, 3);
	EXPECT_FALSE(static_cast<const FVoxelSculptHeightClientToServerMessage_RequestBulkData&>(*Bound.Sent[1]).Hint);
}

TEST(VoxelSculptHeightClient, DestroyedLoaderCompletesWhatItAwaits)
{
	// This loader has no client, so no answer can ever arrive. Its destruction has to complete the
	// future, with empty bytes as for an unknown hash.
	TSharedPtr<FVoxelSculptHeightClientLoader> Loader = MakeShared<FVoxelSculptHeightClientLoader>();
	const TVoxelFuture<TArray<uint8>> Load = Loader->LoadBytesAsync({1, 2});
	EXPECT_FALSE(Load.IsComplete());
	Loader.Reset();
	ASSERT_TRUE(Load.IsComplete());
	EXPECT_TRUE(Load.GetValueChecked()->IsEmpty());
}

TEST(VoxelSculptHeightClient, ServerReplacementKeepsPredictionsUntilTheNextRebase)
{
	FBoundClient Bound;
	Bound.Bind();
	FVoxelSculptHeightServerToClientMessage_InitialLoad Initial;
	Initial.Data = MakeRoot(1);
	Bound.Client->OnMessage(Share(MoveTemp(Initial)));
	// The second field, the diff, is null, so this prediction can be shown but cannot be rebased.
	// The test relies on that at its end.
	Bound.Client->PendingEdits.Add({FGuid::NewGuid(), nullptr, MakeRoot(2)});
	Bound.Client->ReceivedModifiers.Add(MakeShared<FVoxelSculptHeightServerToClientMessage_ApplyModifier>());
	// With an edit pending, the shown state is its predicted root 2 and not the server's root 1.
	EXPECT_EQ(Bound.Client->GetShownData().GetHash(), MakeRoot(2).GetHash());

	// An empty replacement is ignored.
	Bound.Client->OnMessage(MakeShared<FVoxelSculptHeightServerToClientMessage_SetSculptData>());
	EXPECT_EQ(Bound.Client->PendingEdits.Num(), 1);

	FVoxelSculptHeightServerToClientMessage_SetSculptData SetData;
	SetData.Data = MakeRoot(3);
	Bound.Client->OnMessage(Share(MoveTemp(SetData)));
	EXPECT_EQ(Bound.Client->PendingEdits.Num(), 1) << "the server may still apply it on the new state";
	// Modifiers received before the replacement belong to the state it replaces, so applying them
	// on root 3 would be wrong.
	EXPECT_TRUE(Bound.Client->ReceivedModifiers.IsEmpty());
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), MakeRoot(3).GetHash());
	EXPECT_EQ(Bound.Client->Data.GetHash(), MakeRoot(2).GetHash()) << "the last prediction stays shown";

	// The next server modifier rebases it: a prediction without a diff does not apply and goes.
	Bound.ServerApplied(FGuid::NewGuid(), 4, MakeRoot(3), TestRoot({-3, 4}));
	EXPECT_TRUE(Bound.Client->PendingEdits.IsEmpty());
	EXPECT_EQ(Bound.Client->Data.GetHash(), TestRoot({-3, 4}).GetHash());
}

// The states run as follows: both sides start at {}, the client predicts {1}, the server moves to
// {9}, then applies the late edit to get {9, 1}. The client must drop its {1} and end on {9, 1}
// too.
TEST(VoxelSculptHeightClient, EditOnItsWayWhenTheServerReplacesTheStateEndsOnTheServersResult)
{
	// A server whose messages reach the client when the test delivers them; the roots of these
	// tests only travel in edits (by hash), so the replacement is handed over as the server holds it.
	FBoundClient Bound;
	Bound.Bind();
	const TSharedRef<FVoxelSculptHeightTestServer> Server = FVoxelSculptHeightTestServer::Create();
	const TSharedRef<FVoxelSculptHeightServerPeer> Peer = StaticCastSharedRef<FVoxelSculptHeightServerPeer>(Server->MakePeer());
	Server->Peers.Add(Peer);
	TArray<TSharedRef<FVoxelNetworkMessage>> ToClient;
	TMap<int32, UScriptStruct*> ClientStructs;
	// Messages that do not read back are passed over instead of failing the test, unlike in
	// FBoundClient::Bind.
	Peer->SendFunction = [&](TArray<uint8>&& Bytes)
	{
		if (const TSharedPtr<FVoxelNetworkMessage> Message = FVoxelNetworkPeer::DeserializeMessage(Bytes.GetData(), Bytes.Num(), ClientStructs,
			FVoxelNetworkServerToClientMessage::StaticStruct()))
		{
			ToClient.Add(Message.ToSharedRef());
		}
	};
	Server->SetSculptData(TestRoot({}), MakeShared<FVoxelEmptyBulkLoader>());
	Bound.InitialLoad(Server->Data);

	// The client edits; its message is still on the way when the server replaces its state.
	const FVoxelFuture Edit = Bound.Client->ApplyModifier(TestModifier(1));
	ASSERT_TRUE(Edit.IsComplete());
	ASSERT_EQ(Bound.Sent.Num(), 1);
	Server->SetSculptData(TestRoot({9}), MakeShared<FVoxelEmptyBulkLoader>());
	FVoxelSculptHeightServerToClientMessage_SetSculptData Replacement;
	Replacement.Data = Server->Data;
	Bound.Client->OnMessage(Share(MoveTemp(Replacement)));
	ASSERT_EQ(Bound.Client->PendingEdits.Num(), 1);
	EXPECT_EQ(Bound.Client->Data.GetHash(), TestRoot({1}).GetHash());

	// The server applies the edit on its new state and tells every client.
	ToClient.Reset();
	// Sent[0] was captured before the replacement and is delivered only now, which makes it the
	// edit that was on its way.
	Peer->OnMessage(Bound.Sent[0]);
	EXPECT_EQ(Server->GetEdits(), TArray<int32>({9, 1}));
	// ToClient was emptied just before, so the single message is the server's report of this edit.
	ASSERT_EQ(ToClient.Num(), 1);
	Bound.Client->OnMessage(ToClient[0]);
	EXPECT_TRUE(Bound.Client->PendingEdits.IsEmpty());
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), Server->Data.GetHash());
	EXPECT_EQ(Bound.Client->Data.GetHash(), Server->Data.GetHash());
}

TEST(VoxelSculptHeightClient, RefusesToReplaceTheWholeState)
{
	FBoundClient Bound;
	Bound.Bind();
	FVoxelSculptHeightServerToClientMessage_InitialLoad Initial;
	Initial.Data = MakeRoot(1);
	Bound.Client->OnMessage(Share(MoveTemp(Initial)));

	TArray<FString> Errors;
	{
		// The consumer collects messages only while it lives, so the inner scope limits it to the
		// one call under test.
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Errors.Add(Message->ToString()); });
		Bound.Client->SetSculptData(MakeRoot(5), MakeShared<FVoxelSculptHeightClientLoader>());
	}
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_EQ(Errors[0], TEXT("Cannot use SetSculptData on a client"));
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), MakeRoot(1).GetHash());
	EXPECT_TRUE(Bound.Sent.IsEmpty());
}

// The server's hashes before and after equal those of the prediction, {} to {1}. The client can
// then adopt the predicted root, and NumApplied stays at 1 instead of rising to 2.
TEST(VoxelSculptHeightClient, ExactPredictionIsConfirmedWithoutApplyingAgain)
{
	FBoundClient Bound;
	Bound.Bind();
	Bound.InitialLoad(TestRoot({}));
	const FVoxelFuture Edit = Bound.Client->ApplyModifier(TestModifier(1));
	ASSERT_TRUE(Edit.IsComplete());
	ASSERT_EQ(Bound.Sent.Num(), 1);
	EXPECT_EQ(Bound.Client->NumApplied, 1);
	ASSERT_EQ(Bound.Client->PendingEdits.Num(), 1);
	EXPECT_EQ(Bound.Client->Data.GetHash(), TestRoot({1}).GetHash());

	Bound.ServerApplied(Bound.SentEditGuid(0), 1, TestRoot({}), TestRoot({1}));
	EXPECT_EQ(Bound.Client->NumApplied, 1);
	EXPECT_TRUE(Bound.Client->PendingEdits.IsEmpty());
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), TestRoot({1}).GetHash());
}

TEST(VoxelSculptHeightClient, EditOrderedBehindAnotherIsAppliedOnTheServerState)
{
	// Two clients edit one spot; the server takes the other client's edit first.
	FBoundClient Bound;
	Bound.Bind();
	Bound.InitialLoad(TestRoot({}));
	(void)Bound.Client->ApplyModifier(TestModifier(1));
	const FGuid Own = Bound.SentEditGuid(0);

	// An unknown guid marks another client's edit, so it moves the server state to {2} while the
	// own edit is still pending.
	Bound.ServerApplied(FGuid::NewGuid(), 2, TestRoot({}), TestRoot({2}));
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), TestRoot({2}).GetHash());
	// The own edit was predicted from {} to {1}, but the server applied it on {2}. The hashes no
	// longer match, so the prediction cannot be confirmed and the edit has to give {2, 1}.
	Bound.ServerApplied(Own, 1, TestRoot({2}), TestRoot({2, 1}));
	EXPECT_TRUE(Bound.Client->PendingEdits.IsEmpty());
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), TestRoot({2, 1}).GetHash());
	EXPECT_EQ(Bound.Client->Data.GetHash(), TestRoot({2, 1}).GetHash());
}

TEST(VoxelSculptHeightClient, ResultOtherThanTheServersIsReported)
{
	FBoundClient Bound;
	Bound.Bind();
	Bound.InitialLoad(TestRoot({}));
	TArray<FString> Errors;
	{
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Errors.Add(Message->ToString()); });
		// Edit 3 on {} gives {3}, while the message claims {3, 3}. The differing hash is what
		// triggers the one error.
		Bound.ServerApplied(FGuid::NewGuid(), 3, TestRoot({}), TestRoot({3, 3}));
	}
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_TRUE(Errors[0].Contains(TEXT("diverged")));
	// It goes on from its own result; the next replacement of the whole state mends it.
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), TestRoot({3}).GetHash());
}

TEST(VoxelSculptHeightClient, ServerEditWaitsWhileTheActorCannotApplyIt)
{
	FBoundClient Bound;
	Bound.Bind();
	Bound.InitialLoad(TestRoot({}));
	// With an invalid context the edits are kept in ReceivedModifiers. Their order matters: edit 5
	// names {4} as its previous state, so it only fits once edit 4 is applied.
	Bound.Client->bContextValid = false;
	Bound.ServerApplied(FGuid::NewGuid(), 4, TestRoot({}), TestRoot({4}));
	Bound.ServerApplied(FGuid::NewGuid(), 5, TestRoot({4}), TestRoot({4, 5}));
	EXPECT_EQ(Bound.Client->ReceivedModifiers.Num(), 2);
	EXPECT_EQ(Bound.Client->NumApplied, 0);

	Bound.Client->bContextValid = true;
	Bound.Client->StepAll();
	EXPECT_TRUE(Bound.Client->ReceivedModifiers.IsEmpty());
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), TestRoot({4, 5}).GetHash());
}

TEST(VoxelSculptHeightClient, EditsBeforeTheInitialLoad)
{
	FBoundClient Bound;
	Bound.Bind();
	// A server edit before the initial load is already part of it.
	Bound.ServerApplied(FGuid::NewGuid(), 6, TestRoot({}), TestRoot({6}));
	// Without a state there is nothing to apply on, and keeping the edit would apply it a second
	// time after the load.
	EXPECT_TRUE(Bound.Client->ReceivedModifiers.IsEmpty());
	EXPECT_EQ(Bound.Client->NumApplied, 0);

	// An own edit leaves at once and is predicted once there is a state to predict on.
	const FVoxelFuture Edit = Bound.Client->ApplyModifier(TestModifier(7));
	EXPECT_EQ(Bound.Sent.Num(), 1);
	EXPECT_FALSE(Edit.IsComplete());
	// The loaded state already holds 6; the queued edit 7 is predicted on top of it, and only then
	// does its future complete.
	Bound.InitialLoad(TestRoot({6}));
	EXPECT_TRUE(Edit.IsComplete());
	EXPECT_EQ(Bound.Client->Data.GetHash(), TestRoot({6, 7}).GetHash());
}

// A replacement arriving as the first state treats queued edits differently from an initial load:
// their futures complete, but no prediction is made, so Data is {9} and not {9, 8}.
TEST(VoxelSculptHeightClient, ReplacementCompletesQueuedEditsWithoutApplyingThem)
{
	FBoundClient Bound;
	Bound.Bind();
	const FVoxelFuture Edit = Bound.Client->ApplyModifier(TestModifier(8));
	EXPECT_FALSE(Edit.IsComplete());
	FVoxelSculptHeightServerToClientMessage_SetSculptData SetData;
	SetData.Data = TestRoot({9});
	Bound.Client->OnMessage(MakeShared<FVoxelSculptHeightServerToClientMessage_SetSculptData>(MoveTemp(SetData)));
	EXPECT_TRUE(Edit.IsComplete());
	EXPECT_TRUE(Bound.Client->QueuedEdits.IsEmpty());
	EXPECT_EQ(Bound.Client->NumApplied, 0);
	EXPECT_EQ(Bound.Client->Data.GetHash(), TestRoot({9}).GetHash());
}

// An edit that cannot run must leave no trace: neither a message to the server nor a queued entry
// that would be retried later.
TEST(VoxelSculptHeightClient, ModifierWithoutRuntimeIsNotSent)
{
	FBoundClient Bound;
	Bound.Bind();
	const FVoxelFuture Edit = Bound.Client->ApplyModifier(TestModifier(0));
	EXPECT_TRUE(Bound.Sent.IsEmpty());
	EXPECT_TRUE(Bound.Client->QueuedEdits.IsEmpty());
}

TEST(VoxelSculptHeightClient, LoadFromAWorkerLeavesOnTheGameThread)
{
	FBoundClient Bound;
	Bound.Bind();
	TVoxelFuture<TArray<uint8>> Load;
	// Load is written on the worker and captured by reference, so the join has to come before the
	// first read of it.
	std::thread Worker([&] { Load = Bound.Client->GetClientLoader().LoadBytesAsync({4, 4}); });
	Worker.join();
	// Sending is left to the game thread. The request exists after the join but goes out only when
	// the game thread's tasks are flushed.
	EXPECT_TRUE(Bound.Sent.IsEmpty());
	FVoxelTaskContext::FlushGameThreadTasks();
	ASSERT_EQ(Bound.Sent.Num(), 1);
	EXPECT_EQ(Bound.RequestedHash(0), (FVoxelBulkHash{4, 4}));
	Bound.Client->OnMessage(Answer({4, 4}, {1}));
	EXPECT_TRUE(Load.IsComplete());
}
