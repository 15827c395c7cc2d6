/*
 * Actor that owns a height sculpt and picks the runtime that edits it. Each non-default instance
 * starts with a local runtime; BeginPlay swaps it for a server or client runtime when sculpt data
 * is replicated in a networked game. Edits go to whichever runtime is current, so callers need not
 * know the network role. On a server, a shutdown action detaches the peers, and the three teardown
 * paths share it.
 */
#include "Sculpt/Height/VoxelSculptHeight.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightRuntime.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Dependencies/VoxelDependency.h"
#include "Messages/VoxelMessage.h"
#include "Network/VoxelNetworkManager.h"
#include "Sculpt/Height/VoxelSculptHeightClient.h"
#include "Sculpt/Height/VoxelSculptHeightMessages.h"
#include "Sculpt/Height/VoxelSculptHeightServer.h"

AVoxelSculptHeight::AVoxelSculptHeight()
{
	bReplicates = true;
	Component = CreateDefaultSubobject<UVoxelSculptHeightComponent>(TEXT("RootComponent"));
	SetRootComponent(Component);
}

FVoxelFuture AVoxelSculptHeight::ApplyModifier(const TSharedRef<const FVoxelHeightModifier>& Modifier)
{
	// The class default object has no runtime, so an edit on it gives back a default future.
	if (!Runtime)
	{
		return {};
	}
	return Runtime->ApplyModifier(Modifier);
}

void AVoxelSculptHeight::PostInitProperties()
{
	Super::PostInitProperties();

	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return;
	}
	Dependency = FVoxelDependency::Create(TEXT("VoxelSculptHeight"));
	Runtime = MakeShared<FVoxelSculptHeightLocalRuntime>(*this);
}

void AVoxelSculptHeight::BeginDestroy()
{
	Super::BeginDestroy();
	if (ShutdownAction)
	{
		// Moved to a local first: the function stays alive while it runs, and a teardown call made
		// from inside it finds the member empty.
		const TFunction<void()> Action = MoveTemp(ShutdownAction);
		ShutdownAction = nullptr;
		Action();
	}
}

void AVoxelSculptHeight::BeginPlay()
{
	Super::BeginPlay();

	const UWorld* World = GetWorld();
	// Standalone games, and sculpts that do not replicate, keep the local runtime made in
	// PostInitProperties.
	if (!bReplicateSculptData || !World || GetNetMode() == NM_Standalone)
	{
		return;
	}
	if (!IsNameStableForNetworking())
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Error,
			TEXT("{0}: Cannot replicate sculpt data on dynamically spawned sculpt actors. Set bReplicateSculptData to false or add the actor to your static scene instead."),
			this);
		return;
	}

	const uint64 HandlerId = FVoxelSculptNetwork::GetHandlerId(*this);
	const ENetMode NetMode = GetNetMode();
	if (NetMode == NM_DedicatedServer || NetMode == NM_ListenServer)
	{
		const TSharedRef<FVoxelSculptHeightServer> Server = FVoxelSculptHeightServer::Create(*this);
		if (Runtime)
		{
			// The server takes over the data and loader of the local runtime here, before that
			// runtime is replaced below, so edits made before play are kept.
			Server->SetSculptData(Runtime->Data, Runtime->GetBulkLoader());
		}
		FVoxelNetworkManager::RegisterServerHandler(Server, GetWorld(), HandlerId);
		Runtime = Server;
		// Run once, by whoever tears the actor down first; it empties itself before running.
		ShutdownAction = [WeakServer = TWeakPtr<FVoxelSculptHeightServer>(Server), WeakThis = TWeakObjectPtr<AVoxelSculptHeight>(this)]
		{
			const TSharedPtr<FVoxelSculptHeightServer> PinnedServer = WeakServer.Pin();
			if (WeakThis.IsValid() && PinnedServer)
			{
				// The clients' slots close: nothing is sent for a sculpt that is gone.
				PinnedServer->ForEachPeer([](FVoxelNetworkPeer& Peer)
				{
					if (Peer.OnDetach)
					{
						Peer.OnDetach();
					}
				});
				PinnedServer->Peers.Empty();
				PinnedServer->HandlerId = 0;
			}
		};
	}
	else if (NetMode == NM_Client)
	{
		const TSharedRef<FVoxelSculptHeightClient> Client = FVoxelSculptHeightClient::Create(*this);
		// Both ends derive the id from the actor through the same call, which is why the name has
		// to be stable across the network.
		Client->HandlerId = HandlerId;
		FVoxelNetworkManager::RegisterClientHandler(Client, GetWorld(), HandlerId);
		Runtime = Client;
	}
}

void AVoxelSculptHeight::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (ShutdownAction)
	{
		const TFunction<void()> Action = MoveTemp(ShutdownAction);
		ShutdownAction = nullptr;
		Action();
	}
}

void AVoxelSculptHeight::Destroyed()
{
	Super::Destroyed();
	if (ShutdownAction)
	{
		const TFunction<void()> Action = MoveTemp(ShutdownAction);
		ShutdownAction = nullptr;
		Action();
	}
}

void AVoxelSculptHeight::ClearCache()
{
	PreviousChunkCache.Reset();
}
