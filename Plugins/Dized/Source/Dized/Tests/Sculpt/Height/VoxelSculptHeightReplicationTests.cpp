/*
 * Drives height sculpt replication between a server world and client worlds, over pipe and UDP
 * drivers with and without packet loss, and checks that clients end on the server's root. The
 * first suite registers bare test runtimes under a shared handler id; the later tests place sculpt
 * actors in the worlds and let them pick their own runtimes. In both, the server and clients must
 * be connected before edits start, frames have to be run by hand for messages to travel, and
 * results are compared after a wait for the edits to settle. The actor tests also pump game thread
 * tasks in those waits.
 */
#include "Engine/GameInstance.h"
#include "Engine/NetDriver.h"
#include "Engine/PipeNetDriver.h"
#include "Engine/UdpNetDriver.h"
#include "Engine/World.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Sculpt/Height/VoxelHeightSculptBlueprintLibrary.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightServer.h"
#include "Sculpt/Height/VoxelHeightSculptTileList.h"
#include "Tasks/VoxelTaskContext.h"
#include "TestGameThread.h"
#include "Network/VoxelNetworkManager.h"
#include "Network/VoxelNetworkServerHandler.h"
#include "Network/VoxelNetworkTransport.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Tasks/VoxelTicker.h"
#include "Templates/Casts.h"
#include "UObject/UObjectGlobals.h"
#include "Sculpt/SculptHeightActorTestUtilities.h"
#include "SculptHeightTerrainTestUtilities.h"
#include "Sculpt/SculptNetworkTestWorlds.h"
#include "VoxelSculptHeightTestClient.h"

#include <gtest/gtest.h>

#include <chrono>

using SculptNetworkTest::EDriver;
using SculptNetworkTest::FSculptWorlds;

namespace
{
	struct FReplicationCase
	{
		// A loss rate of 0 is a lossless link; above 0 the test name gets the suffix Lossy.
		EDriver Kind;
		float LossRate;
	};

	class FVoxelSculptHeightReplicationTest : public testing::TestWithParam<FReplicationCase>
	{
	};

	// Equal hashes alone are not enough: a client may still hold predictions, unapplied messages
	// or a running application that would change its data next. The null test comes first, so a
	// client without a server root never counts as settled. An edit still travelling to the server
	// is invisible here, so the caller counts the server's edits as well.
	bool IsSettled(const FVoxelSculptHeightTestClient& Client, const FVoxelSculptHeightTestServer& Server)
	{
		return Client.GetServerData() && Client.GetServerData().GetHash() == Server.Data.GetHash() && Client.PendingEdits.IsEmpty() &&
			Client.QueuedEdits.IsEmpty() && Client.ReceivedModifiers.IsEmpty() && !Client.ServerApply && !Client.LocalApply;
	}
}

TEST_P(FVoxelSculptHeightReplicationTest, ServerAndClientEditsLeaveEveryPeerOnTheServersState)
{
	const FReplicationCase Case = GetParam();
	FSculptWorlds Worlds(Case.Kind);
	// Both sides register under this one id, which is what pairs the server's handler with those
	// of the clients.
	const uint64 HandlerId = FVoxelSculptNetwork::GetHandlerId(TEXT("/Game/Maps/Test.Test:PersistentLevel.VoxelSculptHeight_0"));

	const TSharedRef<FVoxelSculptHeightTestServer> Server = FVoxelSculptHeightTestServer::Create();
	FVoxelNetworkManager::RegisterServerHandler(Server, Worlds.ServerWorld, HandlerId);
	TArray<TSharedRef<FVoxelSculptHeightTestClient>> Clients;
	// With two clients, an edit by one also has to reach a peer that never predicted it.
	for (int32 Index = 0; Index < 2; ++Index)
	{
		UWorld* World = Worlds.AddClient(Case.LossRate);
		Clients.Add(FVoxelSculptHeightTestClient::Create());
		FVoxelNetworkManager::RegisterClientHandler(Clients.Last(), World, HandlerId);
	}
	// Edits start after both clients have a root, so the loop below tests edits on top of a known
	// state and not the initial load.
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Clients[0]->GetServerData() && Clients[1]->GetServerData(); }));

	// 20 server edits and 5 client edits, interleaved; edits 3 and 4 of the clients hit the
	// server in the same frames as server edits, so their predictions are reordered.
	int32 ClientEdit = 0;
	for (int32 Index = 0; Index < 20; ++Index)
	{
		(void)Server->ApplyModifier(TestModifier(1 + Index));
		// True for Index 1, 5, 9, 13 and 17. The edits alternate between clients 0 and 1 and use
		// the numbers 100 to 104, apart from the server's 1 to 20, so no two edits share a number.
		if (Index % 4 == 1)
		{
			(void)Clients[ClientEdit % 2]->ApplyModifier(TestModifier(100 + ClientEdit));
			++ClientEdit;
		}
		// Three frames per round, without waiting for anything to settle, let new edits overlap
		// with messages that are still under way.
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			Worlds.Frame();
		}
	}
	ASSERT_EQ(ClientEdit, 5);
	// A client whose prediction was dropped by a rebase looks settled while its edit is still on
	// the way: wait for the server to have all of them.
	const auto NumServerEdits = [&] { return Server->GetEdits().Num(); };
	// The server must hold 20 of its own edits plus 5 from clients. On a timeout the printed count
	// tells lost edits from clients that failed to settle.
	ASSERT_TRUE(Worlds.FrameUntil([&] { return NumServerEdits() == 25 && IsSettled(*Clients[0], *Server) && IsSettled(*Clients[1], *Server); }))
		<< NumServerEdits();
	for (const TSharedRef<FVoxelSculptHeightTestClient>& Client : Clients)
	{
		// IsSettled compared the root received from the server; this compares the client's own
		// data, where its predictions are applied.
		EXPECT_EQ(Client->Data.GetHash(), Server->Data.GetHash());
	}

	// A request for a root by hash travels too: the server answers with its bytes.
	const TVoxelFuture<TArray<uint8>> Load = Clients[1]->GetClientLoader().LoadBytesAsync(Server->Data.GetHash());
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Load.IsComplete(); }));
	// Comparing the bytes checks the transferred content itself, beyond the hash it was requested
	// by.
	EXPECT_EQ(*Load.GetValueChecked(), FVoxelBulkPtr::SerializeToBytes(Server->Data));
}

INSTANTIATE_TEST_SUITE_P(Drivers, FVoxelSculptHeightReplicationTest,
	testing::Values(FReplicationCase{EDriver::Pipe, 0.f}, FReplicationCase{EDriver::Pipe, 0.2f}, FReplicationCase{EDriver::Udp, 0.f},
		FReplicationCase{EDriver::Udp, 0.2f}),
	[](const testing::TestParamInfo<FReplicationCase>& Info)
	{
		// Gives Pipe, PipeLossy, Udp and UdpLossy. GoogleTest needs these names to be unique
		// within the suite and free of spaces and punctuation.
		return std::string(Info.param.Kind == EDriver::Pipe ? "Pipe" : "Udp") + (Info.param.LossRate > 0.f ? "Lossy" : "");
	});

namespace
{
	// A level-placed replicated sculpt in every world, on flat ground at 0, storing world heights as
	// they are.
	struct FPlacedSculpts
	{
		// Filled by Place and looked up by world. The raw pointers do not keep the actors from
		// garbage collection; their worlds do.
		TMap<UWorld*, AVoxelSculptHeight*> Sculpts;

		// A failed ASSERT_TRUE leaves this function but not the calling test. The sculpt is then
		// absent from the map and FindRef returns null for its world.
		void Place(UWorld& World)
		{
			FActorSpawnParameters Parameters;
			// The same name in each world lets the separate actors stand for one actor of a shared
			// level.
			Parameters.Name = FName(TEXT("VoxelSculptHeight_0"));
			AVoxelSculptHeight* Sculpt = World.SpawnActor<AVoxelSculptHeight>(AVoxelSculptHeight::StaticClass(), Parameters);
			ASSERT_TRUE(Sculpt);
			// SpawnActor makes a dynamic actor, and a replicated sculpt spawned that way stays
			// local with an error. Marking it as net startup makes it count as loaded with the
			// level. Both flags have to be set before the sculpt begins play.
			Sculpt->SetNetStartup(true);
			Sculpt->bReplicateSculptData = true;
			FVoxelHeightSculptStamp* Stamp = Sculpt->Component->GetSculptStamp().GetStamp<FVoxelHeightSculptStamp>();
			ASSERT_TRUE(Stamp);
			// The stamp, its stack and the flat terrain have to share this one layer, so that the
			// sculpt edits the ground registered below.
			UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();
			UVoxelHeightLayer* Layer = NewObject<UVoxelHeightLayer>();
			Stack->HeightLayers.Add(Layer);
			Stamp->Layer = Layer;
			Stamp->StackOverride = Stack;
			Stamp->bStoreRelativeHeights = false;
			SculptHeightTest::RegisterFlatTerrain(World, Layer);
			Sculpts.Add(&World, Sculpt);
		}
	};

	// Has to run inside the wait conditions of the actor tests: the futures they wait for depend
	// on game thread work, which running world frames alone is not relied on to do.
	void PumpTasks()
	{
		FTestGameThread::Pump();
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	// The stored height at a sculpt cell, loading the chunks on the way through Loader; NaN where
	// there is none.
	float ReadHeight(FSculptWorlds& Worlds, const FVoxelBulkPtr& Root, FVoxelBulkLoader& Loader, const int32 X, const int32 Y)
	{
		using namespace FVoxelSculptHeightUtilities;
		// Returns a loaded chunk at once. Otherwise it starts the load and keeps running frames,
		// since a client's chunk may have to come over the network. A timeout gives null, which
		// the code below turns into NaN.
		const auto Load = [&](const FVoxelBulkPtr& Ptr, const TSharedRef<FVoxelBulkHintData>& Hint) -> TSharedPtr<FVoxelBulkData>
		{
			if (Ptr.IsLoaded())
			{
				return Ptr.GetValue();
			}
			const TVoxelFuture<FVoxelBulkData> Future = Ptr.LoadAsync(Loader, Hint);
			if (!Worlds.FrameUntil([&] { PumpTasks(); return Future.IsComplete(); }))
			{
				return nullptr;
			}
			return Future.GetValueChecked();
		};
		// The shift divides by 16 rounding down, also for negative cells: cell 17 lies in near
		// chunk 1, cell -1 in near chunk -1.
		const FIntPoint NearKey(X >> 4, Y >> 4);
		const FIntPoint MidKey = GetParentKey(NearKey);
		const FIntPoint FarKey = GetParentKey(MidKey);
		// The root itself must already be loaded, as its value is dereferenced here; loading on
		// demand starts with the far chunk.
		const FVoxelBulkPtr* FarPtr = static_cast<const FVoxelSculptHeightData&>(*Root.GetValue()).FarChunks.Find(FarKey);
		if (!FarPtr)
		{
			return NAN;
		}
		const TSharedRef<FVoxelHeightFarChunkHint> FarHint = MakeShared<FVoxelHeightFarChunkHint>();
		// A hint names the root and the keys leading down to the chunk, so the server can find it
		// by walking from that root. The hash is therefore the root's, not the chunk's.
		FarHint->RootHash = Root.GetHash();
		FarHint->FarKey = FarKey;
		const TSharedPtr<FVoxelBulkData> Far = Load(*FarPtr, FarHint);
		const FVoxelBulkPtr* MidPtr = Far ? static_cast<const FVoxelHeightFarChunk&>(*Far).Children.Find(GetChildIndex(MidKey)) : nullptr;
		if (!MidPtr)
		{
			return NAN;
		}
		const TSharedRef<FVoxelHeightMidChunkHint> MidHint = MakeShared<FVoxelHeightMidChunkHint>();
		MidHint->RootHash = Root.GetHash();
		MidHint->FarKey = FarKey;
		// Unlike the far key, this key is relative to its parent and lies in 0 to 15: 17 becomes 1
		// and -1 becomes 15.
		MidHint->MidKey = FIntPoint(MidKey.X & 15, MidKey.Y & 15);
		const TSharedPtr<FVoxelBulkData> Mid = Load(*MidPtr, MidHint);
		const FVoxelBulkPtr* NearPtr = Mid ? static_cast<const FVoxelHeightMidChunk&>(*Mid).Children.Find(GetChildIndex(NearKey)) : nullptr;
		if (!NearPtr)
		{
			return NAN;
		}
		const TSharedRef<FVoxelHeightNearChunkHint> NearHint = MakeShared<FVoxelHeightNearChunkHint>();
		NearHint->RootHash = Root.GetHash();
		NearHint->FarKey = FarKey;
		NearHint->MidKey = MidHint->MidKey;
		NearHint->NearKey = FIntPoint(NearKey.X & 15, NearKey.Y & 15);
		const TSharedPtr<FVoxelBulkData> Near = Load(*NearPtr, NearHint);
		const FVoxelHeightNearChunk* Chunk = static_cast<const FVoxelHeightNearChunk*>(Near.Get());
		// Heights are stored row by row, 16 to a row: cell (17, 7) is entry 7 * 16 + 1 = 113 of
		// its chunk. A failed load or a tile without heights gives NaN.
		return Chunk && Chunk->Tile.Heights ? DecodeHeight(*Chunk->Tile.Heights, (Y & 15) * 16 + (X & 15)) : NAN;
	}

	class FVoxelSculptHeightEndToEndTest : public testing::TestWithParam<FReplicationCase>
	{
	};
}

TEST_P(FVoxelSculptHeightEndToEndTest, PlacedSculptsEndOnTheServersHeights)
{
	const FReplicationCase Case = GetParam();
	FPlacedSculpts Placed;
	// The callback runs again for each world that AddClient makes and holds Placed by reference,
	// so Placed must be declared first and outlive Worlds.
	FSculptWorlds Worlds(Case.Kind, [&](UWorld& World) { Placed.Place(World); });
	AVoxelSculptHeight* ServerSculpt = Placed.Sculpts.FindRef(Worlds.ServerWorld);
	ASSERT_TRUE(ServerSculpt);
	const TSharedPtr<FVoxelSculptHeightServer> Server = StaticCastSharedPtr<FVoxelSculptHeightServer>(ServerSculpt->Runtime);
	// The static cast above checks nothing. Ruling out a local runtime here guards the reads of
	// server members that follow.
	ASSERT_TRUE(Server && !Server->GetLocal());
	EXPECT_EQ(Server->HandlerId, FVoxelSculptNetwork::GetHandlerId(*ServerSculpt));

	// Edited before the client joins: the client gets the root alone.
	const FVoxelFuture Before = UVoxelHeightSculptBlueprintLibrary::Flatten(ServerSculpt, FVector2D(1200, 1200), 400.f, 0.f, EVoxelLevelToolType::Both, 5.f, FVoxelToolBrush());
	ASSERT_TRUE(Worlds.FrameUntil([&] { PumpTasks(); return Before.IsComplete(); }));

	UWorld* ClientWorld = Worlds.AddClient(Case.LossRate);
	AVoxelSculptHeight* ClientSculpt = Placed.Sculpts.FindRef(ClientWorld);
	ASSERT_TRUE(ClientSculpt);
	const TSharedPtr<FVoxelSculptHeightClient> Client = StaticCastSharedPtr<FVoxelSculptHeightClient>(ClientSculpt->Runtime);
	// Both worlds live in one process, so this also makes sure that the client has a runtime of
	// its own and does not share the server's.
	ASSERT_TRUE(Client && !Client->GetLocal() && ClientSculpt->Runtime != ServerSculpt->Runtime);
	ASSERT_TRUE(Worlds.FrameUntil([&] { PumpTasks(); return !Client->GetServerData().IsNull(); }));
	EXPECT_EQ(Client->GetServerData().GetHash(), Server->Data.GetHash());
	for (const auto& Entry : static_cast<const FVoxelSculptHeightData&>(*Client->GetServerData().GetValue()).FarChunks)
	{
		EXPECT_FALSE(Entry.Chunk.IsLoaded()) << "a joining client pulls only what it samples";
	}
	// No chunk request is under way either, so the unloaded chunks above are not merely late.
	EXPECT_EQ(Client->GetClientLoader().NumAwaited(), 0);

	// 20 server edits and 5 client edits; the first client edit hits the spot of a server edit
	// in the same frame.
	FVoxelToolBrush Hard;
	Hard.CircularBrushData.Falloff.Amount = 0.f;
	int32 ClientEdits = 0;
	TArray<FVoxelFuture> ClientFutures;
	for (int32 Index = 0; Index < 20; ++Index)
	{
		// The column repeats after 7 edits and the row after 5, so 20 edits have 20 different
		// centres, with X from 200 to 2000 and Y from 200 to 1600.
		const FVector2D Center(200.0 + 300.0 * (Index % 7), 200.0 + 350.0 * (Index % 5));
		(void)UVoxelHeightSculptBlueprintLibrary::Flatten(ServerSculpt, Center, 300.f, 0.f, EVoxelLevelToolType::Both, 3.f * float(Index % 4), FVoxelToolBrush());
		if (Index % 4 == 1)
		{
			// Client edit 0 takes the server's centre for Index 1, which is (500, 550). The others
			// go to (1700, 750), (1300, 1200), (900, 1650) and (500, 2100).
			const FVector2D ClientCenter = ClientEdits == 0 ? Center : FVector2D(2100.0 - 400.0 * ClientEdits, 300.0 + 450.0 * ClientEdits);
			ClientFutures.Add(UVoxelHeightSculptBlueprintLibrary::SculptHeight(ClientSculpt, ClientCenter, 300.f, 2.f, EVoxelSculptMode::Add, Hard));
			++ClientEdits;
		}
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			PumpTasks();
			Worlds.Frame();
		}
	}
	ASSERT_EQ(ClientEdits, 5);

	// Settled for two seconds: a client edit still on the way keeps the client's prediction
	// pending, and a lost datagram is sent again well within that.
	int32 SettledFrames = 0;
	ASSERT_TRUE(Worlds.FrameUntil([&]
	{
		PumpTasks();
		// Asks more than IsSettled does: the server must be idle too, since its applications take
		// time here and a running or queued one would soon change the hash being compared.
		const bool bSettled = !Server->Current && Server->Queue.IsEmpty() && !Client->GetServerData().IsNull() &&
			Client->GetServerData().GetHash() == Server->Data.GetHash() && Client->PendingEdits.IsEmpty() && Client->QueuedEdits.IsEmpty() &&
			Client->ReceivedModifiers.IsEmpty() && !Client->ServerApply && !Client->LocalApply;
		// One unsettled frame starts the count again, so the 200 frames have to be consecutive.
		SettledFrames = bSettled ? SettledFrames + 1 : 0;
		return SettledFrames >= 200;
	}, 20000));
	EXPECT_EQ(Client->Data.GetHash(), Server->Data.GetHash());
	for (const FVoxelFuture& Future : ClientFutures)
	{
		// Whoever waits for a client edit depends on its future completing, even when the
		// prediction had to be redone on a newer root.
		EXPECT_TRUE(Future.IsValid() && Future.IsComplete());
	}
	// The server has the second client edit, centred on cell (17, 7.5).
	const float ClientSpot = ReadHeight(Worlds, Server->Data, *Server->GetBulkLoader(), 17, 7);
	EXPECT_FALSE(FMath::IsNaN(ClientSpot));

	int32 NumSculpted = 0;
	for (int32 Y = 0; Y < 4; ++Y)
	{
		for (int32 X = 0; X < 4; ++X)
		{
			// Samples columns 2, 8, 14 and 20 and rows 2, 7, 12 and 17, which spreads the 16
			// points over four near chunks.
			const int32 CellX = 2 + 6 * X;
			const int32 CellY = 2 + 5 * Y;
			const float ServerHeight = ReadHeight(Worlds, Server->Data, *Server->GetBulkLoader(), CellX, CellY);
			// Chunks the client has not loaded yet are fetched through its own loader, so the
			// comparison covers chunk loading as well as the root.
			const float ClientHeight = ReadHeight(Worlds, Client->Data, *Client->GetBulkLoader(), CellX, CellY);
			EXPECT_EQ(FMath::IsNaN(ServerHeight), FMath::IsNaN(ClientHeight)) << CellX << ", " << CellY;
			if (!FMath::IsNaN(ServerHeight))
			{
				EXPECT_NEAR(ServerHeight, ClientHeight, 1e-3f) << CellX << ", " << CellY;
				++NumSculpted;
			}
		}
	}
	// Without this, NaN on both sides at every point would pass as agreement.
	EXPECT_GE(NumSculpted, 8) << "the points lie in the sculpted area";
}

INSTANTIATE_TEST_SUITE_P(Drivers, FVoxelSculptHeightEndToEndTest,
	testing::Values(FReplicationCase{EDriver::Pipe, 0.f}, FReplicationCase{EDriver::Pipe, 0.2f}, FReplicationCase{EDriver::Udp, 0.f},
		FReplicationCase{EDriver::Udp, 0.2f}),
	[](const testing::TestParamInfo<FReplicationCase>& Info)
	{
		return std::string(Info.param.Kind == EDriver::Pipe ? "Pipe" : "Udp") + (Info.param.LossRate > 0.f ? "Lossy" : "");
	});

// The sections share one server world, and the last destroys its sculpt, so that one has to stay
// at the end.
TEST(VoxelSculptHeightBeginPlayTest, OnlyPlacedReplicatedSculptsInNetworkedWorldsReplicate)
{
	FPlacedSculpts Placed;
	FSculptWorlds Worlds(EDriver::Pipe, [&](UWorld& World) { Placed.Place(World); });
	UWorld* ClientWorld = Worlds.AddClient(0.f);
	AVoxelSculptHeight* ServerSculpt = Placed.Sculpts.FindRef(Worlds.ServerWorld);
	AVoxelSculptHeight* ClientSculpt = Placed.Sculpts.FindRef(ClientWorld);
	ASSERT_TRUE(ServerSculpt && ClientSculpt);
	EXPECT_FALSE(ServerSculpt->Runtime->GetLocal());
	EXPECT_FALSE(ClientSculpt->Runtime->GetLocal());
	EXPECT_TRUE(ServerSculpt->ShutdownAction);
	EXPECT_FALSE(ClientSculpt->ShutdownAction);

	// A client cannot replace the whole state.
	{
		SculptHeightTest::FMessageLog Log;
		// Taken beforehand to show that the refused call also left the data alone, besides logging
		// its message.
		const FVoxelBulkHash Before = ClientSculpt->Runtime->Data.GetHash();
		ClientSculpt->Runtime->SetSculptData(FVoxelBulkPtr::Create(MakeShared<FVoxelSculptHeightData>()), MakeShared<FVoxelEmptyBulkLoader>());
		EXPECT_TRUE(Log.Contains(TEXT("Cannot use SetSculptData on a client")));
		EXPECT_EQ(ClientSculpt->Runtime->Data.GetHash(), Before);
	}

	// Spawned at run time: an error, and the sculpt stays local.
	AVoxelSculptHeight* Template = NewObject<AVoxelSculptHeight>(GetTransientPackage());
	// The server world is already playing, so a spawned sculpt picks its runtime during
	// SpawnActor. Setting the flag afterwards would be too late, hence the template.
	Template->bReplicateSculptData = true;
	FActorSpawnParameters Parameters;
	Parameters.Template = Template;
	{
		SculptHeightTest::FMessageLog Log;
		AVoxelSculptHeight* Spawned = Worlds.ServerWorld->SpawnActor<AVoxelSculptHeight>(AVoxelSculptHeight::StaticClass(), Parameters);
		ASSERT_TRUE(Spawned && Spawned->bReplicateSculptData);
		EXPECT_TRUE(Spawned->Runtime->GetLocal());
		EXPECT_TRUE(Log.Contains(TEXT("Cannot replicate sculpt data on dynamically spawned sculpt actors")));
	}

	// A standalone world keeps the local runtime of a placed replicated sculpt.
	UWorld* Standalone = UWorld::CreateWorld(EWorldType::Game, false);
	FPlacedSculpts Alone;
	// Placed before BeginPlay, as a level's own actors are, so that the flags are there when the
	// runtime is chosen.
	Alone.Place(*Standalone);
	Standalone->BeginPlay();
	EXPECT_TRUE(Alone.Sculpts.FindRef(Standalone)->Runtime->GetLocal());
	// The pointers in Alone must not be used after this.
	Standalone->DestroyWorld(false);

	// Tearing the server's sculpt down gives up its clients.
	const TSharedPtr<FVoxelSculptHeightServer> Server = StaticCastSharedPtr<FVoxelSculptHeightServer>(ServerSculpt->Runtime);
	// Waits for the client's peer to exist, as otherwise the check for an empty peer list below
	// would pass without proving anything. The shared pointer keeps the runtime readable once its
	// actor is destroyed.
	ASSERT_TRUE(Worlds.FrameUntil([&] { PumpTasks(); return Server->Peers.Num() == 1; }));
	Worlds.ServerWorld->DestroyActor(ServerSculpt);
	EXPECT_EQ(Server->HandlerId, 0u);
	EXPECT_TRUE(Server->Peers.IsEmpty());
	// Reading the destroyed actor works because its memory stays until a garbage collection, and
	// none runs in between.
	EXPECT_FALSE(ServerSculpt->ShutdownAction);
}
