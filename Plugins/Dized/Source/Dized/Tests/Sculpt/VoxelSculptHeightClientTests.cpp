/*
 * Drives a height sculpt client by hand, with no network in between. FBoundClient catches the
 * bytes the client sends and decodes them as client-to-server messages, while the tests play the
 * server by passing messages straight to OnMessage. Chunk loads go through the client's bulk
 * loader: a load turns into a request carrying a hash, and its future completes once an answer
 * with that hash comes in. Bind has to run before anything can be sent, and requests made earlier
 * wait for it.
 */
#include "Messages/VoxelMessage.h"
#include "Network/VoxelNetworkPeer.h"
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"

#include <gtest/gtest.h>

namespace
{
	// The far chunks are known by hash only: the one at key (Index, 0) has the hash {Index + 1,
	// 5}, so MakeRoot(4) holds {1, 5} to {4, 5}. Equal counts give equal root hashes, which is why
	// the tests can compare against a newly made root.
	FVoxelBulkPtr MakeRoot(int32 NumChunks)
	{
		const TSharedRef<FVoxelSculptHeightData> Root = MakeShared<FVoxelSculptHeightData>();
		for (int32 Index = 0; Index < NumChunks; ++Index)
		{
			Root->FarChunks.Add(FIntPoint(Index, 0), FVoxelBulkPtr::CreateUnloaded(FVoxelHeightFarChunk::StaticStruct(), FVoxelBulkHash{uint64(Index) + 1, 5}));
		}
		Root->FarChunks.SortAndRebuild();
		return FVoxelBulkPtr::Create(Root);
	}

	// A client bound to a slot whose sent messages the test reads back as the server would.
	struct FBoundClient
	{
		TSharedRef<FVoxelSculptHeightClient> Client = FVoxelSculptHeightClient::Create();
		TArray<TSharedRef<FVoxelNetworkMessage>> Sent;
		// Passed to every decode of this client's messages, so what one message records in it is
		// there for the next.
		TMap<int32, UScriptStruct*> ServerStructs;
		TArray<FVoxelBulkPtr> Shown;

		void Bind()
		{
			// Both callbacks capture this, so a bound FBoundClient must neither move nor die
			// before its client stops calling them. They are set before OnRegistered because
			// registration itself sends the requests that were waiting.
			Client->SendFunction = [this](TArray<uint8>&& Bytes)
			{
				const TSharedPtr<FVoxelNetworkMessage> Message = FVoxelNetworkPeer::DeserializeMessage(Bytes.GetData(), Bytes.Num(), ServerStructs,
					FVoxelNetworkClientToServerMessage::StaticStruct());
				ASSERT_TRUE(Message);
				Sent.Add(Message.ToSharedRef());
			};
			Client->OnShowData = [this](const FVoxelBulkPtr& Data) { Shown.Add(Data); };
			Client->OnRegistered();
		}

		// The cast is unchecked: Sent[Index] must be a bulk data request.
		FVoxelBulkHash RequestedHash(int32 Index) const
		{
			return static_cast<const FVoxelSculptHeightClientToServerMessage_RequestBulkData&>(*Sent[Index]).Hash;
		}
	};

	// Takes temporaries only. An lvalue would deduce MessageType as a reference, which MakeShared
	// cannot build.
	template <typename MessageType>
	TSharedRef<FVoxelNetworkMessage> Share(MessageType&& Message)
	{
		return MakeShared<MessageType>(MoveTemp(Message));
	}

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
	ASSERT_EQ(Bound.Shown.Num(), 1);
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), MakeRoot(4).GetHash());
	// Taking the root asks for none of its chunks, although all four are unloaded.
	EXPECT_TRUE(Bound.Sent.IsEmpty());

	// Loading one of the four chunks asks for that one alone.
	const FVoxelBulkHash Wanted{3, 5};
	// {3, 5} is the hash of the chunk at key (2, 0): Index 2, plus 1.
	const TVoxelFuture<TArray<uint8>> Load = Bound.Client->GetBulkLoader()->LoadBytesAsync(Wanted);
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
	const TSharedRef<FVoxelBulkLoader> Loader = Bound.Client->GetBulkLoader();
	const FVoxelBulkHash Hash{3, 4};
	// Asked before registration: they leave once the client is bound.
	const TVoxelFuture<TArray<uint8>> First = Loader->LoadBytesAsync(Hash);
	const TVoxelFuture<TArray<uint8>> Second = Loader->LoadBytesAsync(Hash);
	// Both loads wait under a single hash, yet each sends its own request, hence the two messages
	// after Bind. The first answer completes both futures.
	EXPECT_EQ(static_cast<FVoxelSculptHeightClientLoader&>(*Loader).NumAwaited(), 1);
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
	Bound.Client->OnMessage(Answer({5, 6}, {}));
	ASSERT_TRUE(Unknown.IsComplete());
	EXPECT_TRUE(Unknown.GetValueChecked()->IsEmpty());
}

TEST(VoxelSculptHeightClient, RequestsCarryTheirHint)
{
	FBoundClient Bound;
	Bound.Bind();
	const TSharedRef<FVoxelSculptHeightClientLoader> Loader = StaticCastSharedRef<FVoxelSculptHeightClientLoader>(Bound.Client->GetBulkLoader());
	(void)Loader->RequestBytes({1, 1}, nullptr);
	// The null hint goes through serialization and comes back as null.
	ASSERT_EQ(Bound.Sent.Num(), 1);
	EXPECT_FALSE(static_cast<const FVoxelSculptHeightClientToServerMessage_RequestBulkData&>(*Bound.Sent[0]).Hint);
}

TEST(VoxelSculptHeightClient, DestroyedLoaderCompletesWhatItAwaits)
{
	TSharedPtr<FVoxelSculptHeightClientLoader> Loader = MakeShared<FVoxelSculptHeightClientLoader>();
	const TVoxelFuture<TArray<uint8>> Load = Loader->LoadBytesAsync({1, 2});
	EXPECT_FALSE(Load.IsComplete());
	// This drops the last reference. The destructor must complete the open futures with no bytes,
	// or whoever waits on them would wait forever.
	Loader.Reset();
	ASSERT_TRUE(Load.IsComplete());
	EXPECT_TRUE(Load.GetValueChecked()->IsEmpty());
}

TEST(VoxelSculptHeightClient, ServerReplacementDropsStalePredictions)
{
	FBoundClient Bound;
	Bound.Bind();
	FVoxelSculptHeightServerToClientMessage_InitialLoad Initial;
	Initial.Data = MakeRoot(1);
	Bound.Client->OnMessage(Share(MoveTemp(Initial)));
	// Placed in the list directly, as if the client had predicted root 2 on top of the server's
	// root 1. The shown data follows the prediction, not the server data.
	Bound.Client->PendingEdits.Add({FGuid::NewGuid(), MakeRoot(2)});
	Bound.Client->ReceivedModifiers.Add(MakeShared<FVoxelSculptHeightServerToClientMessage_ApplyModifier>());
	EXPECT_EQ(Bound.Client->GetShownData().GetHash(), MakeRoot(2).GetHash());

	// An empty replacement is ignored.
	Bound.Client->OnMessage(MakeShared<FVoxelSculptHeightServerToClientMessage_SetSculptData>());
	EXPECT_EQ(Bound.Client->PendingEdits.Num(), 1);

	FVoxelSculptHeightServerToClientMessage_SetSculptData SetData;
	SetData.Data = MakeRoot(3);
	Bound.Client->OnMessage(Share(MoveTemp(SetData)));
	// Predictions and received modifiers were based on the replaced root, so both lists are
	// emptied and the shown data falls back to the new server root.
	EXPECT_TRUE(Bound.Client->PendingEdits.IsEmpty());
	EXPECT_TRUE(Bound.Client->ReceivedModifiers.IsEmpty());
	EXPECT_EQ(Bound.Client->GetShownData().GetHash(), MakeRoot(3).GetHash());
	EXPECT_EQ(Bound.Shown.Last().GetHash(), MakeRoot(3).GetHash());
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
		// Collects the messages raised inside this scope, so the refusal can be checked by its
		// text.
		FVoxelScopedMessageConsumer Consumer([&](const TSharedRef<FVoxelMessage>& Message) { Errors.Add(Message->ToString()); });
		Bound.Client->SetSculptData(MakeRoot(5), MakeShared<FVoxelSculptHeightClientLoader>());
	}
	ASSERT_EQ(Errors.Num(), 1);
	EXPECT_EQ(Errors[0], TEXT("Cannot use SetSculptData on a client"));
	EXPECT_EQ(Bound.Client->GetServerData().GetHash(), MakeRoot(1).GetHash());
	EXPECT_TRUE(Bound.Sent.IsEmpty());
}
