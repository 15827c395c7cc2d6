// A replicated volume sculpt end to end: a server and a client owner in two worlds over the pipe
// net driver losing a fifth of its packets, real applications of sphere modifiers on both.

#include "Sculpt/SculptNetworkTestWorlds.h"
#include "Network/VoxelNetworkManager.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeClientOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/Volume/VoxelSculptVolumeMessages.h"
#include "Sculpt/Volume/VoxelSculptVolumeReplication.h"
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelVolumeModifier.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/Volume/VoxelVolumeSculptGrid.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"

#include <gtest/gtest.h>

using SculptNetworkTest::EDriver;
using SculptNetworkTest::FSculptWorlds;

namespace
{
	// An owner whose sculpt context needs no voxel world; its applications are the real ones,
	// counted.
	template <typename OwnerType>
	class TTestOwner : public OwnerType
	{
	public:
		using OwnerType::OwnerType;

		mutable int32 NumApplications = 0;
		int32 NumInitialLoads = 0;

		TOptional<FVoxelVolumeSculptContext> MakeSculptContext() const override
		{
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
			return OwnerType::StartApply(Base, Loader, Context, Runtime);
		}
	};

	class FTestClient : public TTestOwner<FVoxelSculptVolumeClientOwner>
	{
	public:
		using TTestOwner::TTestOwner;

		void OnMessage(const TSharedRef<FVoxelNetworkMessage>& Message) override
		{
			NumInitialLoads += Message->GetStruct() == FVoxelSculptVolumeServerToClientMessage_InitialLoad::StaticStruct() ? 1 : 0;
			TTestOwner::OnMessage(Message);
		}
	};

	using FTestServer = TTestOwner<FVoxelSculptVolumeServerOwner>;

	TSharedRef<FVoxelSphereVolumeModifier> Sphere(const FVector& Center, const float Radius)
	{
		const TSharedRef<FVoxelSphereVolumeModifier> Modifier = MakeShared<FVoxelSphereVolumeModifier>();
		Modifier->Center = Center;
		Modifier->Radius = Radius;
		Modifier->Mode = EVoxelSculptMode::Add;
		return Modifier;
	}

	const FVoxelSculptVolumeData& Root(const FVoxelBulkPtr& Ptr)
	{
		return static_cast<const FVoxelSculptVolumeData&>(*Ptr.GetValue());
	}

	int32 NumLoadedFarChunks(const FVoxelBulkPtr& Ptr)
	{
		int32 Num = 0;
		for (const auto& Entry : Root(Ptr).Chunks)
		{
			Num += Entry.Chunk.IsLoaded() ? 1 : 0;
		}
		return Num;
	}
}

TEST(VoxelSculptVolumeNetwork, ALateClientGetsOneRootFetchesWhatItReadsAndHasItsEditConfirmed)
{
	FSculptWorlds Worlds(EDriver::Pipe);
	const uint64 HandlerId = FVoxelSculptNetwork::GetHandlerId(TEXT("/Game/Maps/Test.Test:PersistentLevel.VoxelSculptVolume_0"));
	AVoxelSculptVolume* ServerActor = NewObject<AVoxelSculptVolume>();
	AVoxelSculptVolume* ClientActor = NewObject<AVoxelSculptVolume>();

	const TSharedRef<FTestServer> Server = FVoxelSculptVolumeDataOwner::Create<FTestServer>(FVoxelObjectPtr(ServerActor));
	FVoxelNetworkManager::RegisterServerHandler(Server, Worlds.ServerWorld, HandlerId);

	// Two server spheres in far chunks of their own, before any client is there.
	const FVoxelFuture First = Server->ApplyModifier(Sphere(FVector(20, 20, 20), 12.f));
	ASSERT_TRUE(Worlds.FrameUntil([&] { return First.IsComplete(); }));
	const FVoxelFuture Second = Server->ApplyModifier(Sphere(FVector(2000, 20, 20), 12.f));
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Second.IsComplete(); }));
	ASSERT_EQ(Root(Server->Data).Chunks.Num(), 2);

	UWorld* ClientWorld = Worlds.AddClient(0.2f);
	const TSharedRef<FTestClient> Client = FVoxelSculptVolumeDataOwner::Create<FTestClient>(FVoxelObjectPtr(ClientActor));
	FVoxelNetworkManager::RegisterClientHandler(Client, ClientWorld, HandlerId);
	ASSERT_TRUE(Worlds.FrameUntil([&] { return Client->ConfirmedData && Client->ConfirmedData.GetHash() == Server->Data.GetHash(); }));
	EXPECT_EQ(Client->NumInitialLoads, 1);
	// The root only: no chunk has come yet, and no edit was applied on the client.
	EXPECT_EQ(NumLoadedFarChunks(Client->ConfirmedData), 0);
	EXPECT_EQ(Client->NumApplications, 0);

	// Its own sphere, next to the first server sphere, with nothing read before: the application
	// fetches what it rebuilds (the mid chunk there has children outside the edit), only in that
	// far chunk. Predicted once, and the server's result has the prediction's hash, so it is
	// adopted without computing again.
	const FVoxelFuture Own = Client->ApplyModifier(Sphere(FVector(30, 20, 20), 6.f));
	ASSERT_TRUE(Worlds.FrameUntil([&]
	{
		return Own.IsComplete() && Client->PredictedStates.IsEmpty() && !Client->ServerApply && Client->PendingServerModifiers.IsEmpty() &&
			Client->ConfirmedData.GetHash() == Server->Data.GetHash() && Server->Queue.IsEmpty() && !Server->InFlight;
	})) << "own " << Own.IsComplete() << ", predictions " << Client->PredictedStates.Num() << ", server apply " << Client->ServerApply.IsSet()
		<< ", server messages " << Client->PendingServerModifiers.Num() << ", pending " << Client->PendingModifiers.Num() << ", local " << Client->LocalApply.IsSet()
		<< ", server queue " << Server->Queue.Num() << ", in flight " << Server->InFlight.IsSet() << ", applications " << Client->NumApplications << "/" << Server->NumApplications
		<< ", hashes equal " << (Client->ConfirmedData.GetHash() == Server->Data.GetHash());
	EXPECT_EQ(Client->NumApplications, 1);
	EXPECT_EQ(Server->NumApplications, 3);
	EXPECT_EQ(Client->Data.GetHash(), Server->Data.GetHash());
	EXPECT_EQ(NumLoadedFarChunks(Client->ConfirmedData), 1);
}
