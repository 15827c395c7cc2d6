/*
 * Ties a sculpt actor to the owner object that holds its data and builds the context in which
 * edits run. Each instance starts with a local owner; BeginPlay swaps it for a server or client
 * owner when sculpt data is replicated. The server branch also stores a Cleanup action, which the
 * teardown paths share and which runs once. GetSculptContext takes its settings from the
 * component's stamp and keeps PreviousCache between calls.
 */
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeComponent.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeServerOwner.h"
#include "Sculpt/Volume/VoxelSculptVolumeClientOwner.h"
#include "Sculpt/Volume/VoxelVolumeSculptContext.h"
#include "Sculpt/VoxelSculptMessageSerialization.h"
#include "Components/SceneComponent.h"
#include "Dependencies/VoxelDependency.h"
#include "Engine/World.h"
#include "Layers/VoxelLayers.h"
#include "Math/ScaleMatrix.h"
#include "Messages/VoxelMessage.h"
#include "Network/VoxelNetworkManager.h"
#include "Surface/VoxelSurfaceTypeTable.h"

AVoxelSculptVolume::AVoxelSculptVolume()
{
	bReplicates = true;
	Component = CreateDefaultSubobject<UVoxelSculptVolumeComponent>(TEXT("RootComponent"));
	SetRootComponent(Component);
}

FVoxelVolumeSculptStampRef AVoxelSculptVolume::GetStamp() const
{
	if (!Component)
	{
		return FVoxelVolumeSculptStampRef();
	}
	return Component->GetSculptStamp();
}

// Returns an empty context when the world, component, stamp or stack layer is unavailable, and
// callers must then hold back the edit.
TOptional<FVoxelVolumeSculptContext> AVoxelSculptVolume::GetSculptContext()
{
	UWorld* World = GetWorld();
	if (!World || !Component)
	{
		return {};
	}
	const FVoxelVolumeSculptStampRef StampRef = Component->GetSculptStamp();
	const FVoxelVolumeSculptStamp* Stamp = StampRef.GetSculptStamp();
	if (!Stamp)
	{
		return {};
	}

	const USceneComponent* Root = GetRootComponent();
	FMatrix Transform = (Root ? Root->GetComponentTransform() : FTransform::Identity).ToMatrixWithScale();
	// The world origin offset is added back to the translation row, so the matrix stays in
	// absolute coordinates when the world origin is shifted.
	Transform.M[3][0] += World->OriginLocation.X;
	Transform.M[3][1] += World->OriginLocation.Y;
	Transform.M[3][2] += World->OriginLocation.Z;

	FVoxelVolumeSculptContext Context;
	// The stamp scale applies first, then the actor transform: with a scale of 100, voxel (1, 0,
	// 0) is 100 units from the actor's origin before the actor's own scale and rotation.
	Context.VoxelToWorld = FScaleMatrix(FVector(Stamp->Scale)) * Transform;
	Context.bStoreMovableDistances = Stamp->bStoreMovableDistances;
	Context.MaxErrorPercentage = Stamp->MaxErrorPercentage;

	if (Stamp->BlendMode == EVoxelVolumeBlendMode::Intersect)
	{
		// An intersection never reads what lies below it.
		Context.PreviousProvider = MakeShared<FVoxelVolumeSculptVoidProvider>();
		return Context;
	}

	const TOptional<FVoxelWeakStackLayer> StackLayer = FVoxelVolumeSculptContextUtilities::ResolveStackLayer(*Stamp, World);
	if (!StackLayer)
	{
		return {};
	}

	// The cache is only valid for one matrix and one actor, so moving or rescaling the sculpt
	// replaces it. Providers made earlier hold their own reference and keep the old cache.
	if (!PreviousCache ||
		!FVoxelVolumeSculptContextUtilities::IsSameMatrix(PreviousCache->VoxelToWorld, Context.VoxelToWorld) ||
		!(PreviousCache->Actor == FVoxelObjectPtr(this)))
	{
		PreviousCache = MakeShared<FVoxelVolumeSculptPreviousCache>(Context.VoxelToWorld, FVoxelObjectPtr(this));
	}
	Context.PreviousProvider = MakeShared<FVoxelVolumeSculptLayerProvider>(
		PreviousCache.ToSharedRef(),
		FVoxelLayers::Get(World),
		FVoxelSurfaceTypeTable::Get(),
		*StackLayer);
	return Context;
}

void AVoxelSculptVolume::PostInitProperties()
{
	Super::PostInitProperties();

	// The class default object gets neither a dependency nor a data owner, so code reaching it
	// must expect a null SculptDataOwner.
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return;
	}
	Dependency = FVoxelDependency::Create(TEXT("VoxelSculptVolume"));
	SculptDataOwner = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeLocalOwner>(FVoxelObjectPtr(this));
}

void AVoxelSculptVolume::BeginPlay()
{
	Super::BeginPlay();

	UWorld* World = GetWorld();
	// In these cases the local owner from PostInitProperties stays in place.
	if (!bReplicateSculptData || !World || GetNetMode() == NM_Standalone)
	{
		return;
	}
	// Server and client must know the actor by the same name. A dynamically spawned one reports
	// the error and carries on with its local owner, unreplicated.
	if (!IsNameStableForNetworking())
	{
		FVoxelMessage::Report(
			EVoxelMessageSeverity::Error,
			TEXT("{0}: Cannot replicate sculpt data on dynamically spawned sculpt volumes. Set bReplicateSculptData to false or add the actor to your static scene instead."),
			this);
		return;
	}

	const uint64 HandlerId = FVoxelSculptNetwork::GetHandlerId(*this);
	const ENetMode NetMode = GetNetMode();
	if (NetMode == NM_DedicatedServer || NetMode == NM_ListenServer)
	{
		const TSharedRef<FVoxelSculptVolumeServerOwner> Server = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeServerOwner>(FVoxelObjectPtr(this));
		if (SculptDataOwner)
		{
			// What the level stored is what the server starts from.
			Server->SetSculptData(SculptDataOwner->Data, SculptDataOwner->GetBulkLoader());
		}
		FVoxelNetworkManager::RegisterServerHandler(Server, World, HandlerId);
		SculptDataOwner = Server;
		// Weak pointers keep the stored action from extending the lifetime of the owner or the
		// actor; if either is gone, there is nothing left to close.
		Cleanup = [WeakServer = TWeakPtr<FVoxelSculptVolumeServerOwner>(Server), WeakThis = TWeakObjectPtr<AVoxelSculptVolume>(this)]
		{
			const TSharedPtr<FVoxelSculptVolumeServerOwner> PinnedServer = WeakServer.Pin();
			if (!WeakThis.IsValid() || !PinnedServer)
			{
				return;
			}
			// The clients' slots close: nothing more is sent for a sculpt that is gone.
			PinnedServer->ForEachPeer([](FVoxelNetworkPeer& Peer)
			{
				if (Peer.OnDetach)
				{
					Peer.OnDetach();
				}
			});
			PinnedServer->Peers.Empty();
			PinnedServer->HandlerId = 0;
		};
	}
	else if (NetMode == NM_Client)
	{
		// The level's data is not handed over here: a client owner takes its confirmed data from
		// the server.
		const TSharedRef<FVoxelSculptVolumeClientOwner> Client = FVoxelSculptVolumeDataOwner::Create<FVoxelSculptVolumeClientOwner>(FVoxelObjectPtr(this));
		Client->HandlerId = HandlerId;
		FVoxelNetworkManager::RegisterClientHandler(Client, World, HandlerId);
		SculptDataOwner = Client;
	}
}

void AVoxelSculptVolume::RunCleanup()
{
	if (Cleanup)
	{
		// Run once, by whoever tears the actor down first.
		const TFunction<void()> Action = MoveTemp(Cleanup);
		// Cleared before the action runs, so a nested or later call finds nothing to do.
		Cleanup = nullptr;
		Action();
	}
}

void AVoxelSculptVolume::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	RunCleanup();
}

void AVoxelSculptVolume::Destroyed()
{
	Super::Destroyed();
	RunCleanup();
}

void AVoxelSculptVolume::BeginDestroy()
{
	Super::BeginDestroy();
	RunCleanup();
}

void AVoxelSculptVolume::ClearCache()
{
	// The next GetSculptContext that needs the layers below builds a fresh cache.
	PreviousCache.Reset();
}
