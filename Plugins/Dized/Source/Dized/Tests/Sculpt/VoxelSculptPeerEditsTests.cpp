// A hostile client over the pipe net driver against the volume and height sculpt servers: edits
// past the largest box, floods past the queue bounds and oversized modifiers are refused, change
// nothing and leave the process's real heap where it was; an edit at the largest box applies.

#include "SculptHeapTestUtilities.h"
#include "Sculpt/Height/SculptHeightTerrainTestUtilities.h"
#include "SculptNetworkTestWorlds.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "Network/VoxelNetworkClientHandler.h"
#include "Network/VoxelNetworkManager.h"
#include "Sculpt/Height/VoxelHeightModifiers.h"
#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Sculpt/Height/VoxelHeightSerializedModifier.h"
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Sculpt/Height/VoxelSculptHeightServer.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelSculptVolumeReplication.h"
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/VoxelSculptPeerEdits.h"
#include "Tasks/VoxelTaskContext.h"
#include "TestGameThread.h"
#include "TestWarningLog.h"
#include "UObject/Package.h"

#include <gtest/gtest.h>

#include <iostream>

using SculptHeapTest::FHeapPeak;
using SculptNetworkTest::EDriver;
using SculptNetworkTest::FSculptWorlds;

namespace
{
	// What the process may gain while the server refuses an edit: the messages on their way and
	// the log lines, nowhere near one refused grid (a sphere of radius 54 voxels asks for 86 MB).
	constexpr int64_t RefusedHeapBound = 8 << 20;

	void PumpTasks()
	{
		FTestGameThread::Pump();
		FVoxelTaskContext::FlushGameThreadTasks();
	}

	// A second of frames: the client and server ends of the transport, both in this process, let
	// go of the flood's messages once they are acknowledged. What they hold until then is the
	// transport's, bounded there.
	void SettleTransportOf(FSculptWorlds& Worlds)
	{
		for (int32 Frame = 0; Frame < 100; ++Frame)
		{
			Worlds.Frame();
		}
	}

	// A client that sends whatever edit bytes it is given and reads nothing but the first root.
	class FHostileClient : public FVoxelNetworkClientHandler
	{
	public:
		bool bGotInitialLoad = false;

		void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override
		{
			bGotInitialLoad |=
				Message->GetStruct() == FVoxelSculptVolumeServerToClientMessage_InitialLoad::StaticStruct() ||
				Message->GetStruct() == FVoxelSculptHeightServerToClientMessage_InitialLoad::StaticStruct();
		}
		void SendVolumeEdit(TArray<uint8> Bytes)
		{
			FVoxelSculptVolumeClientToServerMessage_ApplyModifier Message;
			Message.Guid = FGuid::NewGuid();
			Message.ModifierBytes = MoveTemp(Bytes);
			SendMessage(Message);
		}
		void SendHeightEdit(TArray<uint8> Bytes)
		{
			FVoxelSculptHeightClientToServerMessage_ApplyModifier Message;
			Message.Guid = FGuid::NewGuid();
			Message.ModifierBytes = MoveTemp(Bytes);
			SendMessage(Message);
		}
	};

	TArray<uint8> SphereBytes(const FVector& Center, const float Radius)
	{
		const TSharedRef<FVoxelSphereVolumeModifier> Modifier = MakeShared<FVoxelSphereVolumeModifier>();
		Modifier->Center = Center;
		Modifier->Radius = Radius;
		return FVoxelSculptVolumeServerOwner::SerializeModifier(Modifier);
	}

	TArray<uint8> FlattenBytes(const FVector2D& Center, const float Radius)
	{
		const TSharedRef<FVoxelFlattenHeightModifier> Modifier = MakeShared<FVoxelFlattenHeightModifier>();
		Modifier->Center = Center;
		Modifier->Radius = Radius;
		Modifier->Type = EVoxelLevelToolType::Both;
		Modifier->TargetHeight = 50.f;
		FVoxelHeightSerializedModifier Serialized;
		Serialized.Modifier = Modifier;
		return Serialized.ToBytes();
	}

	// The server's connection peer, counting what reached it.
	class FCountingVolumePeer : public FVoxelSculptVolumeServerPeer
	{
	public:
		int32 NumReceived = 0;

		void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override
		{
			++NumReceived;
			FVoxelSculptVolumeServerPeer::OnMessage(Message);
		}
	};

	// A volume server whose sculpt context is one world unit a voxel and needs no voxel world;
	// its applications are the real ones, counted. A held context keeps edits queued.
	class FVolumeServer : public FVoxelSculptVolumeServerOwner
	{
	public:
		using FVoxelSculptVolumeServerOwner::FVoxelSculptVolumeServerOwner;

		mutable int32 NumApplications = 0;
		bool bHoldContext = false;
		TArray<TSharedRef<FCountingVolumePeer>> MadePeers;

		int32 NumReceived() const
		{
			int32 Num = 0;
			for (const TSharedRef<FCountingVolumePeer>& Peer : MadePeers)
			{
				Num += Peer->NumReceived;
			}
			return Num;
		}
		bool IsIdle() const
		{
			return Queue.IsEmpty() && !InFlight;
		}

		TSharedRef<FVoxelNetworkPeer> MakePeer() override
		{
			const TSharedRef<FCountingVolumePeer> Peer = MakeShared<FCountingVolumePeer>();
			Peer->Owner = StaticCastSharedPtr<FVoxelSculptVolumeServerOwner>(WeakOwner.Pin());
			MadePeers.Add(Peer);
			return Peer;
		}
		TOptional<FVoxelVolumeSculptContext> MakeSculptContext() const override
		{
			if (bHoldContext)
			{
				return {};
			}
			FVoxelVolumeSculptContext Context;
			Context.VoxelToWorld = FMatrix::Identity;
			Context.bStoreMovableDistances = false;
			Context.MaxErrorPercentage = 0.5f;
			Context.PreviousProvider = MakeShared<FVoxelVolumeSculptVoidProvider>();
			return Context;
		}
		TVoxelFuture<FVoxelSculptVolumeData> StartApply(const FVoxelBulkPtr& Base, const TSharedRef<FVoxelBulkLoader>& Loader, const FVoxelVolumeSculptContext& Context,
			const TSharedRef<FVoxelVolumeModifierRuntime>& Runtime) const override
		{
			NumApplications++;
			return FVoxelSculptVolumeServerOwner::StartApply(Base, Loader, Context, Runtime);
		}
	};

	struct FVolumeFixture
	{
		FSculptWorlds Worlds{EDriver::Pipe};
		const uint64 HandlerId = FVoxelSculptNetwork::GetHandlerId(TEXT("/Game/Maps/Test.Test:PersistentLevel.VoxelSculptVolume_0"));
		TSharedRef<FVolumeServer> Server = FVoxelSculptVolumeDataOwner::Create<FVolumeServer>(FVoxelObjectPtr(NewObject<AVoxelSculptVolume>()));

		FVolumeFixture()
		{
			FVoxelNetworkManager::RegisterServerHandler(Server, Worlds.ServerWorld, HandlerId);
		}
		~FVolumeFixture()
		{
			// A volume peer holds its server: the server lets go of the peers it counts, so that
			// both go with the test.
			Server->MadePeers.Reset();
		}

		TSharedRef<FHostileClient> Connect()
		{
			UWorld* World = Worlds.AddClient(0.f);
			const TSharedRef<FHostileClient> Client = MakeShared<FHostileClient>();
			FVoxelNetworkManager::RegisterClientHandler(Client, World, HandlerId);
			EXPECT_TRUE(Worlds.FrameUntil([&] { return Client->bGotInitialLoad; }));
			return Client;
		}

		void SettleTransport()
		{
			SettleTransportOf(Worlds);
		}

		// Until NumReceived edits reached the server and it has applied or refused all it can.
		bool SettleAfter(const int32 NumReceived, FHeapPeak* Peak = nullptr)
		{
			return Worlds.FrameUntil([&]
			{
				PumpTasks();
				if (Peak)
				{
					(void)Peak->GetPeakGrowth();
				}
				return Server->NumReceived() >= NumReceived && (Server->bHoldContext || Server->IsIdle());
			});
		}
	};
}

TEST(VoxelSculptPeerEdits, VolumeEditsPastTheLargestBoxAreRefusedAndChangeNothing)
{
	FVolumeFixture Fixture;
	const TSharedRef<FHostileClient> Client = Fixture.Connect();
	FVolumeServer& Server = *Fixture.Server;
	FTestWarningLog Log;

	struct FCase
	{
		const char* Name;
		TArray<uint8> Bytes;
	};
	TArray<uint8> Oversized = SphereBytes(FVector::ZeroVector, 4.f);
	Oversized.SetNumZeroed(FVoxelSculptPeerEdits::MaxModifierBytes + 1);
	const FCase Cases[] = {
		// One chunk past 128^3 on every axis: 136^3 voxels.
		{"radius 54", SphereBytes(FVector::ZeroVector, 54.f)},
		// 1.19 GB of grid before there was a bound for clients.
		{"radius 150", SphereBytes(FVector(1000, -3000, 20), 150.f)},
		// Past any grid.
		{"radius 1e7", SphereBytes(FVector::ZeroVector, 1e7f)},
		{"16 KiB and one byte", MoveTemp(Oversized)},
	};
	int32 NumSent = 0;
	for (const FCase& Case : Cases)
	{
		const FVoxelBulkHash Before = Server.Data.GetHash();
		const int32 NumApplications = Server.NumApplications;
		FHeapPeak Peak;
		Client->SendVolumeEdit(Case.Bytes);
		ASSERT_TRUE(Fixture.SettleAfter(++NumSent, &Peak)) << Case.Name;
		EXPECT_EQ(Server.NumApplications, NumApplications) << Case.Name;
		EXPECT_EQ(Server.Data.GetHash(), Before) << Case.Name;
		EXPECT_LT(Peak.GetPeakGrowth(), RefusedHeapBound) << Case.Name;
	}
	// One warning per reason on this connection, however many edits it had refused.
	EXPECT_EQ(Log.Count(TEXT("Refused a volume sculpt edit from a client: its grid of 136 x 136 x 136 voxels exceeds 2097152 voxels")), 1);
	EXPECT_EQ(Log.Count(TEXT("Refused a volume sculpt edit from a client: its modifier has 16385 bytes, more than 16384")), 1);
	EXPECT_EQ(Log.Count(TEXT("Refused a volume sculpt edit")), 2);

	// The largest box a client may ask for, 128^3 voxels, still applies.
	FHeapPeak Peak;
	const FVoxelBulkHash Before = Server.Data.GetHash();
	Client->SendVolumeEdit(SphereBytes(FVector::ZeroVector, 53.f));
	ASSERT_TRUE(Fixture.SettleAfter(++NumSent, &Peak));
	EXPECT_EQ(Server.NumApplications, 1);
	EXPECT_NE(Server.Data.GetHash(), Before);
	const int64_t AtCap = Peak.GetPeakGrowth();
	std::cout << "volume edit at the largest box: peak heap growth " << AtCap / 1000000.0 << " MB" << std::endl;
	// About 34 bytes a voxel of grid, and the chunks of the new version.
	EXPECT_LT(AtCap, int64_t(96) << 20);
}

TEST(VoxelSculptPeerEdits, VolumeEditFloodsPastTheQueueBoundsAreRefused)
{
	FVolumeFixture Fixture;
	const TSharedRef<FHostileClient> First = Fixture.Connect();
	const TSharedRef<FHostileClient> Second = Fixture.Connect();
	FVolumeServer& Server = *Fixture.Server;
	FTestWarningLog Log;

	// The server cannot apply anything meanwhile: every accepted edit stays queued.
	Server.bHoldContext = true;
	constexpr int32 NumFlood = 2000;
	FHeapPeak Peak;
	for (int32 Index = 0; Index < NumFlood; ++Index)
	{
		First->SendVolumeEdit(SphereBytes(FVector(Index % 50, 0, 0), 3.f));
	}
	ASSERT_TRUE(Fixture.SettleAfter(NumFlood, &Peak));
	EXPECT_EQ(Server.Queue.Num(), FVoxelSculptPeerEdits::MaxQueuedPerPeer);
	EXPECT_EQ(Log.Count(TEXT("Refused a volume sculpt edit from a client: 64 of its edits wait already")), 1);
	// Another connection has a share of its own.
	Second->SendVolumeEdit(SphereBytes(FVector(0, 100, 0), 3.f));
	ASSERT_TRUE(Fixture.SettleAfter(NumFlood + 1, &Peak));
	EXPECT_EQ(Server.Queue.Num(), FVoxelSculptPeerEdits::MaxQueuedPerPeer + 1);
	EXPECT_EQ(Server.NumApplications, 0);
	Fixture.SettleTransport();
	const int64_t Growth = Peak.GetGrowth();
	std::cout << "volume flood of " << NumFlood << " edits: heap growth " << Growth / 1000.0 << " kB, peak " << Peak.GetPeakGrowth() / 1000.0 << " kB" << std::endl;
	EXPECT_LT(Growth, RefusedHeapBound);

	// What was accepted is applied once the server can.
	Server.bHoldContext = false;
	Server.ProcessAll();
	ASSERT_TRUE(Fixture.SettleAfter(NumFlood + 1));
	EXPECT_EQ(Server.NumApplications, FVoxelSculptPeerEdits::MaxQueuedPerPeer + 1);
}

TEST(VoxelSculptPeerEdits, AllConnectionsTogetherQueueAtMostTheirBoundAndTheServersOwnEditsNone)
{
	const TSharedRef<FVolumeServer> Server = FVoxelSculptVolumeDataOwner::Create<FVolumeServer>(FVoxelObjectPtr(NewObject<AVoxelSculptVolume>()));
	Server->bHoldContext = true;
	FTestWarningLog Log;
	const TSharedRef<FVoxelSphereVolumeModifier> Sphere = MakeShared<FVoxelSphereVolumeModifier>();
	Sphere->Radius = 3.f;

	constexpr int32 NumFull = FVoxelSculptPeerEdits::MaxQueued / FVoxelSculptPeerEdits::MaxQueuedPerPeer;
	TArray<TSharedRef<FVoxelSculptVolumeServerPeer>> Peers;
	for (int32 Index = 0; Index <= NumFull; ++Index)
	{
		Peers.Add(StaticCastSharedRef<FVoxelSculptVolumeServerPeer>(Server->MakePeer()));
	}
	for (int32 Index = 0; Index < NumFull; ++Index)
	{
		for (int32 Edit = 0; Edit < FVoxelSculptPeerEdits::MaxQueuedPerPeer; ++Edit)
		{
			EXPECT_TRUE(Server->ApplyModifierFromPeer(*Peers[Index], FGuid::NewGuid(), Sphere).IsValid());
		}
	}
	ASSERT_EQ(Server->Queue.Num(), FVoxelSculptPeerEdits::MaxQueued);
	// A connection with none queued still finds the queue of all clients full, and so does one
	// that comes after a connection went: its edits wait on.
	EXPECT_FALSE(Server->ApplyModifierFromPeer(*Peers[NumFull], FGuid::NewGuid(), Sphere).IsValid());
	Peers.RemoveAt(0);
	Server->MadePeers.RemoveAt(0);
	const TSharedRef<FVoxelSculptVolumeServerPeer> Late = StaticCastSharedRef<FVoxelSculptVolumeServerPeer>(Server->MakePeer());
	EXPECT_FALSE(Server->ApplyModifierFromPeer(*Late, FGuid::NewGuid(), Sphere).IsValid());
	EXPECT_EQ(Log.Count(TEXT("Refused a volume sculpt edit from a client: 1024 edits of clients wait already")), 2);
	EXPECT_EQ(Server->Queue.Num(), FVoxelSculptPeerEdits::MaxQueued);

	// The server's own edits are not a client's: they queue whatever the clients hold.
	EXPECT_TRUE(Server->ApplyModifier(Sphere).IsValid());
	EXPECT_EQ(Server->Queue.Num(), FVoxelSculptPeerEdits::MaxQueued + 1);

	// The peers hold the server.
	Server->MadePeers.Reset();
}

namespace
{
	class FCountingHeightPeer : public FVoxelSculptHeightServerPeer
	{
	public:
		int32 NumReceived = 0;

		void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override
		{
			++NumReceived;
			FVoxelSculptHeightServerPeer::OnMessage(Message);
		}
	};

	// A height server of a sculpt actor on flat ground, with its real context and applications,
	// counted. A held context keeps edits queued.
	class FHeightServer : public FVoxelSculptHeightServer
	{
	public:
		static TSharedRef<FHeightServer> Create(const AVoxelSculptHeight& Actor)
		{
			const TSharedRef<FHeightServer> Server = MakeShareable(new FHeightServer(Actor));
			Server->WeakSelf = Server;
			return Server;
		}

		int32 NumApplications = 0;
		bool bHoldContext = false;
		TArray<TSharedRef<FCountingHeightPeer>> MadePeers;

		int32 NumReceived() const
		{
			int32 Num = 0;
			for (const TSharedRef<FCountingHeightPeer>& Peer : MadePeers)
			{
				Num += Peer->NumReceived;
			}
			return Num;
		}
		bool IsIdle() const
		{
			return Queue.IsEmpty() && !Current;
		}

		TSharedRef<FVoxelNetworkPeer> MakePeer() override
		{
			const TSharedRef<FCountingHeightPeer> Peer = MakeShared<FCountingHeightPeer>();
			Peer->Server = WeakSelf;
			MadePeers.Add(Peer);
			return Peer;
		}

	protected:
		using FVoxelSculptHeightServer::FVoxelSculptHeightServer;

		bool MakeApplyContext(FVoxelHeightSculptApplyContext& OutContext) const override
		{
			return !bHoldContext && FVoxelSculptHeightServer::MakeApplyContext(OutContext);
		}
		TVoxelFuture<FVoxelBulkData> StartApply(const FVoxelHeightSculptApplyContext& Context, const TSharedRef<FVoxelHeightModifierRuntime>& Runtime) override
		{
			++NumApplications;
			return FVoxelSculptHeightServer::StartApply(Context, Runtime);
		}
	};

	struct FHeightFixture
	{
		AVoxelSculptHeight* Sculpt = nullptr;
		// The sculpt sits in the server's world only: the hostile client has none.
		FSculptWorlds Worlds{EDriver::Pipe, [this](UWorld& World)
		{
			if (Sculpt)
			{
				return;
			}
			Sculpt = World.SpawnActor<AVoxelSculptHeight>();
			FVoxelHeightSculptStamp* Stamp = Sculpt ? Sculpt->Component->GetSculptStamp().GetStamp<FVoxelHeightSculptStamp>() : nullptr;
			if (!Stamp)
			{
				Sculpt = nullptr;
				return;
			}
			UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>();
			UVoxelHeightLayer* Layer = NewObject<UVoxelHeightLayer>();
			Stack->HeightLayers.Add(Layer);
			Stamp->Layer = Layer;
			Stamp->StackOverride = Stack;
			Stamp->bStoreRelativeHeights = false;
			SculptHeightTest::RegisterFlatTerrain(World, Layer);
		}};
		const uint64 HandlerId = FVoxelSculptNetwork::GetHandlerId(TEXT("/Game/Maps/Test.Test:PersistentLevel.VoxelSculptHeight_0"));
		TSharedPtr<FHeightServer> Server;

		FHeightFixture()
		{
			if (Sculpt)
			{
				Server = FHeightServer::Create(*Sculpt);
				FVoxelNetworkManager::RegisterServerHandler(Server.ToSharedRef(), Worlds.ServerWorld, HandlerId);
			}
		}

		TSharedRef<FHostileClient> Connect()
		{
			UWorld* World = Worlds.AddClient(0.f);
			const TSharedRef<FHostileClient> Client = MakeShared<FHostileClient>();
			FVoxelNetworkManager::RegisterClientHandler(Client, World, HandlerId);
			EXPECT_TRUE(Worlds.FrameUntil([&] { return Client->bGotInitialLoad; }));
			return Client;
		}

		void SettleTransport()
		{
			SettleTransportOf(Worlds);
		}

		bool SettleAfter(const int32 NumReceived, FHeapPeak* Peak = nullptr)
		{
			return Worlds.FrameUntil([&]
			{
				PumpTasks();
				if (Peak)
				{
					(void)Peak->GetPeakGrowth();
				}
				return Server->NumReceived() >= NumReceived && (Server->bHoldContext || Server->IsIdle());
			});
		}
	};
}

TEST(VoxelSculptPeerEdits, HeightEditsPastTheLargestBoxAreRefusedAndChangeNothing)
{
	FHeightFixture Fixture;
	ASSERT_TRUE(Fixture.Sculpt);
	const TSharedRef<FHostileClient> Client = Fixture.Connect();
	FHeightServer& Server = *Fixture.Server;
	FTestWarningLog Log;

	// The sculpt's cells are 100 units: a radius of 49,400 units is 494 cells, one tile past
	// 1024 x 1024 cells.
	struct FCase
	{
		const char* Name;
		TArray<uint8> Bytes;
	};
	TArray<uint8> Oversized = FlattenBytes(FVector2D::ZeroVector, 400.f);
	Oversized.SetNumZeroed(FVoxelSculptPeerEdits::MaxModifierBytes + 1);
	const FCase Cases[] = {
		{"radius 49,400", FlattenBytes(FVector2D::ZeroVector, 49400.f)},
		{"radius 1e9", FlattenBytes(FVector2D(3000, 0), 1e9f)},
		{"16 KiB and one byte", MoveTemp(Oversized)},
	};
	int32 NumSent = 0;
	for (const FCase& Case : Cases)
	{
		const FVoxelBulkHash Before = Server.Data.GetHash();
		const int32 NumApplications = Server.NumApplications;
		FHeapPeak Peak;
		Client->SendHeightEdit(Case.Bytes);
		ASSERT_TRUE(Fixture.SettleAfter(++NumSent, &Peak)) << Case.Name;
		EXPECT_EQ(Server.NumApplications, NumApplications) << Case.Name;
		EXPECT_EQ(Server.Data.GetHash(), Before) << Case.Name;
		EXPECT_LT(Peak.GetPeakGrowth(), RefusedHeapBound) << Case.Name;
	}
	EXPECT_EQ(Log.Count(TEXT("Refused a height sculpt edit from a client: its grid of 1040 x 1040 cells exceeds 1048576 cells")), 1);
	EXPECT_EQ(Log.Count(TEXT("Refused a height sculpt edit from a client: its modifier has 16385 bytes, more than 16384")), 1);
	EXPECT_EQ(Log.Count(TEXT("Refused a height sculpt edit")), 2);

	// The largest box, 1024 x 1024 cells, still applies.
	FHeapPeak Peak;
	const FVoxelBulkHash Before = Server.Data.GetHash();
	Client->SendHeightEdit(FlattenBytes(FVector2D::ZeroVector, 49300.f));
	ASSERT_TRUE(Fixture.SettleAfter(++NumSent, &Peak));
	EXPECT_EQ(Server.NumApplications, 1);
	EXPECT_NE(Server.Data.GetHash(), Before);
	const int64_t AtCap = Peak.GetPeakGrowth();
	std::cout << "height edit at the largest box: peak heap growth " << AtCap / 1000000.0 << " MB" << std::endl;
	EXPECT_LT(AtCap, int64_t(48) << 20);
}

TEST(VoxelSculptPeerEdits, HeightEditFloodsPastTheQueueBoundAreRefused)
{
	FHeightFixture Fixture;
	ASSERT_TRUE(Fixture.Sculpt);
	const TSharedRef<FHostileClient> Client = Fixture.Connect();
	FHeightServer& Server = *Fixture.Server;
	FTestWarningLog Log;

	Server.bHoldContext = true;
	constexpr int32 NumFlood = 2000;
	FHeapPeak Peak;
	for (int32 Index = 0; Index < NumFlood; ++Index)
	{
		Client->SendHeightEdit(FlattenBytes(FVector2D(100 * (Index % 20), 0), 300.f));
	}
	ASSERT_TRUE(Fixture.SettleAfter(NumFlood, &Peak));
	EXPECT_EQ(Server.Queue.Num(), FVoxelSculptPeerEdits::MaxQueuedPerPeer);
	EXPECT_EQ(Log.Count(TEXT("Refused a height sculpt edit from a client: 64 of its edits wait already")), 1);
	EXPECT_EQ(Server.NumApplications, 0);
	Fixture.SettleTransport();
	const int64_t Growth = Peak.GetGrowth();
	std::cout << "height flood of " << NumFlood << " edits: heap growth " << Growth / 1000.0 << " kB, peak " << Peak.GetPeakGrowth() / 1000.0 << " kB" << std::endl;
	EXPECT_LT(Growth, RefusedHeapBound);

	Server.bHoldContext = false;
	ASSERT_TRUE(Fixture.SettleAfter(NumFlood));
	EXPECT_EQ(Server.NumApplications, FVoxelSculptPeerEdits::MaxQueuedPerPeer);
}
