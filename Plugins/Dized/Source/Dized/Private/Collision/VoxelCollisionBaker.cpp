/*
 * Bakes collision chunks around an actor and mirrors them as components. Tick starts an update
 * when the settings or the location change, shows progress while it runs, and passes the finished
 * chunks to ApplyChunks; BeginPlay refreshes an existing bake the same way but blocks until it is
 * done. The bake lives in a State held by the data subobject, which serializes it, and the flags
 * on that State decide whether chunks still need applying or updating.
 */
#include "Collision/VoxelCollisionBaker.h"

#include "Collision/VoxelCollisionBakerState.h"
#include "Collision/VoxelCollisionComponent.h"
#include "Engine/Engine.h"
#include "HAL/PlatformMisc.h"
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelLayerStack.h"
#include "UObject/UObjectIterator.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

namespace
{
	constexpr int32 DataVersion = 0;
	constexpr double BeginPlayPollSeconds = 0.01;
	constexpr double SerializePollSeconds = 0.1;
}

UVoxelCollisionBakerRootComponent::UVoxelCollisionBakerRootComponent()
{
	BodyInstance.SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

FBoxSphereBounds UVoxelCollisionBakerRootComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	const AVoxelCollisionBaker* Baker = Cast<AVoxelCollisionBaker>(GetOwner());
	if (!Baker)
	{
		return FBoxSphereBounds(ForceInit);
	}
	// Radius is taken in local space, so the actor's scale also scales these bounds.
	return FBoxSphereBounds(FVector::ZeroVector, FVector(Baker->Radius), Baker->Radius).TransformBy(LocalToWorld);
}

void UVoxelCollisionBakerRootComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelCollisionBakerData::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);

	// Lets an update in flight finish first, so the chunks are not serialized while it is at work.
	if (State)
	{
		State->WaitForUpdate(SerializePollSeconds);
	}

	int32 Version = DataVersion;
	Ar << Version;
	// A load that meets another version stops here and leaves State as it was.
	if (Ar.IsError() || Version != DataVersion)
	{
		return;
	}
	int32 VoxelSize = State ? State->VoxelSize : 0;
	int32 ChunkSize = State ? State->ChunkSize : 0;
	Ar << VoxelSize;
	Ar << ChunkSize;
	if (Ar.IsError())
	{
		return;
	}

	if (Ar.IsSaving() && State)
	{
		State->Serialize(Ar, this);
		return;
	}
	// A load fills a fresh state instead of changing the present one. A save without a State also
	// comes here and writes a temporary one with sizes 0 and 0, so the data has the same layout
	// either way.
	const TSharedRef<FVoxelCollisionBakerState> NewState = MakeShared<FVoxelCollisionBakerState>(VoxelSize, ChunkSize);
	NewState->Serialize(Ar, GetOuter() ? GetOuter() : this);
	if (Ar.IsLoading())
	{
		State = NewState;
	}
}

AVoxelCollisionBaker::AVoxelCollisionBaker()
{
	PrimaryActorTick.bCanEverTick = true;
	RootComponent = CreateDefaultSubobject<UVoxelCollisionBakerRootComponent>(TEXT("RootComponent"));
	Data = CreateDefaultSubobject<UVoxelCollisionBakerData>(TEXT("Data"));
	Layer = FVoxelStackLayer(UVoxelLayerStack::GetDefaultStack(), UVoxelVolumeLayer::GetDefaultLayer());
}

void AVoxelCollisionBaker::PostLoad()
{
	Super::PostLoad();
	Collision.LoadProfileData(false);
}

void AVoxelCollisionBaker::DropAllStates()
{
	for (TObjectIterator<AVoxelCollisionBaker> It; It; ++It)
	{
		if (!It->HasAnyFlags(RF_ClassDefaultObject))
		{
			It->DropState();
		}
	}
}

void AVoxelCollisionBaker::DropState()
{
	if (Data && Data->State)
	{
		// Another holder may keep the state alive after the reset, so the flag has to be set while
		// it can still be reached from here.
		Data->State->bCancelled = true;
		Data->State.Reset();
	}
}

void AVoxelCollisionBaker::BeginDestroy()
{
	DropState();
	Super::BeginDestroy();
}

void AVoxelCollisionBaker::Destroyed()
{
	DropState();
	Super::Destroyed();
}

void AVoxelCollisionBaker::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void AVoxelCollisionBaker::BeginPlay()
{
	Super::BeginPlay();
	if (!Data || !Data->State)
	{
		return;
	}
	const TSharedRef<FVoxelCollisionBakerState> State = Data->State.ToSharedRef();
	// An earlier update has to end before its inputs are refreshed; the second wait makes the new
	// chunks ready before they are applied.
	State->WaitForUpdate(BeginPlayPollSeconds);
	State->Refresh(*this);
	State->PendingFuture = State->Update(FVoxelWeakStackLayer(Layer));
	State->WaitForUpdate(BeginPlayPollSeconds);
	ApplyChunks(State->Chunks);
	State->bApplied = true;
}

void AVoxelCollisionBaker::Tick(const float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!bGenerate || !Data)
	{
		return;
	}

	// A reference to the member, so the DropState below also empties it and the next test creates
	// a new state.
	TSharedPtr<FVoxelCollisionBakerState>& State = Data->State;
	// Other sizes make the stored chunks unusable, and a much smaller radius starts over as well:
	// a state of radius 5000 is dropped at Radius 400 (5000 > 4000) but kept and updated at 600.
	if (State && (State->VoxelSize != VoxelSize || State->ChunkSize != ChunkSize || State->Radius > 10.0 * Radius))
	{
		DropState();
	}
	if (!State)
	{
		State = MakeShared<FVoxelCollisionBakerState>(VoxelSize, ChunkSize);
		State->Start(*this);
	}

	if (!State->IsUpdateComplete())
	{
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(
				uint64(reinterpret_cast<UPTRINT>(this)),
				0.1f,
				FColor::White,
				FString::Printf(TEXT("Updating %s: %d/%d chunks using %d worker threads"),
					*GetName(),
					State->NumProcessed.load(),
					State->NumToProcess.load(),
					FPlatformMisc::NumberOfWorkerThreadsToSpawn()));
		}
		return;
	}

	if (!State->bApplied)
	{
		ApplyChunks(State->Chunks);
		State->bApplied = true;
	}

	// Compared after applying, so a baker that keeps moving still receives finished chunks before
	// the next update starts.
	const FVector Location = RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
	if (Location != State->Position || double(Radius) != State->Radius)
	{
		State->bDirty = true;
	}
	if (State->bDirty)
	{
		State->Start(*this);
	}
}

void AVoxelCollisionBaker::ApplyChunks(const TVoxelHashMap<FIntVector, TSharedPtr<FVoxelCollisionChunk>>& Chunks)
{
	check(IsInGameThread());
	USceneComponent* Root = GetRootComponent();

	// Components whose key has gone are collected for reuse under new keys; those left over are
	// destroyed at the end.
	TArray<UVoxelCollisionComponent*> Spare;
	for (auto It = Components.CreateIterator(); It; ++It)
	{
		if (!Chunks.Contains(It.Key()))
		{
			if (UVoxelCollisionComponent* Component = It.Value().Get())
			{
				Spare.Add(Component);
			}
			It.RemoveCurrent();
		}
	}

	// The chunk meshes are in the layer's space, which is world space here: the components are
	// placed in the world, whatever the baker's own placement.
	const FTransform RootTransform = Root ? Root->GetComponentTransform() : FTransform::Identity;
	// The chunks were made with the State's settings, which may be a loaded bake's.
	const TSharedPtr<FVoxelCollisionBakerState> State = Data ? Data->State : nullptr;
	const int32 ChunkVoxelSize = State ? State->VoxelSize : VoxelSize;
	const double Width = double(State ? State->ChunkSize : ChunkSize) * double(ChunkVoxelSize);
	for (const auto& It : Chunks)
	{
		const FIntVector& Key = It.Key;
		const FVoxelCollisionChunk* Chunk = It.Value.Get();
		// A key can be present without a collider; its component is destroyed at once, not kept as
		// a spare.
		if (!Chunk || !Chunk->Collider)
		{
			TWeakObjectPtr<UVoxelCollisionComponent> Removed;
			if (Components.RemoveAndCopyValue(Key, Removed) && Removed.IsValid())
			{
				Removed->DestroyComponent();
			}
			continue;
		}

		// The map holds weak pointers, so a component destroyed elsewhere reads as null and is
		// replaced under the same key.
		UVoxelCollisionComponent* Component = Components.FindRef(Key).Get();
		if (!Component)
		{
			if (Spare.Num() > 0)
			{
				Component = Spare.Pop();
			}
			else if (Root)
			{
				Component = NewObject<UVoxelCollisionComponent>(Root);
				if (Component)
				{
					Component->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
					Component->RegisterComponent();
				}
			}
			if (!Component)
			{
				continue;
			}
			Components.Add(Key, Component);
		}

		// With ChunkSize 32 and VoxelSize 100, Width is 3200 and key (1, 0, -2) lands at (3200, 0,
		// -6400); the scale of 100 turns voxel units into world units. Taking it relative to the
		// root cancels the root's own transform.
		const FTransform ChunkToWorld(FQuat::Identity, FVector(Key) * Width, FVector(double(ChunkVoxelSize)));
		Component->SetCollider(Chunk->Collider, Collision, bDoubleSidedCollision, bGenerateOverlapEvents, ChunkToWorld.GetRelativeTransform(RootTransform));
	}

	for (UVoxelCollisionComponent* Component : Spare)
	{
		Component->DestroyComponent();
	}
}
