/*
 * Keeps a voxel world's rendered terrain up to date with its actor. State is what is on screen and
 * NewState is the one being computed; a tick renders NewState once it is complete and moves it
 * into State. The tick then rebuilds ScratchConfig and starts another state if the settings
 * differ, the data was invalidated or a further pass is needed. Components for rendering are
 * created under the actor's root and recycled through pools by class.
 */
#include "World/VoxelWorldRuntime.h"

#include "Engine/World.h"
#include "Layers/VoxelLayers.h"
#include "PCGComponent.h"
#include "Render/VoxelDebugDrawer.h"
#include "Render/VoxelRenderSubsystem.h"
#include "Startup/DizedConsoleVariables.h"
#include "UObject/UObjectIterator.h"
#include "World/VoxelState.h"
#include "World/VoxelWorld.h"

// Shared by all runtimes, so listeners tell worlds apart by the runtime passed in.
TMulticastDelegate<void(FVoxelWorldRuntime&, FVoxelState&)> FVoxelWorldRuntime::OnStateRendered;

FVoxelWorldRuntime::FVoxelWorldRuntime(AVoxelWorld& VoxelWorld)
	: World(&VoxelWorld)
{
}

FVoxelWorldRuntime::~FVoxelWorldRuntime()
{
	FWorldDelegates::OnWorldTickStart.Remove(WorldTickStartHandle);
}

// Separate from the constructor because AsShared works only once a shared pointer owns the object.
void FVoxelWorldRuntime::Initialize()
{
	check(IsInGameThread());

	const TWeakPtr<FVoxelWorldRuntime> WeakThis = AsShared();
	// The delegate is global and fires for every ticking world, hence the world check inside. The
	// weak capture keeps the callback from extending the runtime's life.
	WorldTickStartHandle = FWorldDelegates::OnWorldTickStart.AddLambda([WeakThis](UWorld* TickingWorld, ELevelTick, float)
	{
		const TSharedPtr<FVoxelWorldRuntime> This = WeakThis.Pin();
		if (!This)
		{
			return;
		}
		const AVoxelWorld* VoxelWorld = Cast<AVoxelWorld>(This->World.Resolve());
		if (VoxelWorld &&
			VoxelWorld->GetWorld() == TickingWorld &&
			VoxelWorld->HasActorBegunPlay() &&
			!TickingWorld->IsTearingDown())
		{
			This->Tick();
		}
	});

	AVoxelWorld* VoxelWorld = Cast<AVoxelWorld>(World.Resolve());
	UWorld* ActorWorld = VoxelWorld ? VoxelWorld->GetWorld() : nullptr;
	if (!ActorWorld)
	{
		return;
	}
	const TSharedRef<const FVoxelLayers> Layers = FVoxelLayers::GetForActor(ActorWorld, VoxelWorld);
	ScratchConfig.Build(*ActorWorld, *VoxelWorld);
	StartNewState(Layers);
}

// At most one state is in progress. If VoxelSize goes from 100 to 50 during a computation, the
// state for 100 is still finished and rendered; the comparison further down then sees the
// difference and starts one for 50.
void FVoxelWorldRuntime::TickImpl(const bool bAllowPCGWait)
{
	check(IsInGameThread());

	AVoxelWorld* VoxelWorld = Cast<AVoxelWorld>(World.Resolve());
	UWorld* ActorWorld = VoxelWorld ? VoxelWorld->GetWorld() : nullptr;
	if (!ActorWorld)
	{
		return;
	}
	if (GVoxelDisableEditorPreview.load() && !ActorWorld->IsGameWorld())
	{
		return;
	}
	// Only the begin-play wait drives the runtime then.
	if (GVoxelOnlyRenderInBeginPlay.load() && ActorWorld->HasBegunPlay())
	{
		return;
	}

	if (GVoxelRenderShowBoundsToGenerate.load() && State)
	{
		const FVoxelRenderSubsystem* RenderSubsystem = State->FindSubsystem<FVoxelRenderSubsystem>();
		if (RenderSubsystem && RenderSubsystem->BoundsToGenerate.IsSet())
		{
			// The box lives 0.1 seconds and is drawn again on each tick that gets here.
			FVoxelDebugDrawer(FVoxelObjectPtr(ActorWorld))
				.LifeTime(0.1f)
				.Color(FLinearColor(1.0f, 0.0f, 0.0f, 1.0f))
				.DrawBox(RenderSubsystem->BoundsToGenerate.GetValue(), State->Config->LocalToWorld);
		}
	}

	if (NewState)
	{
		NewState->UpdateStatus();
		if (!NewState->IsComplete())
		{
			return;
		}
		// The finished state is kept and tried again on the next tick. A caller passing false
		// renders without waiting for PCG.
		if (bAllowPCGWait && VoxelWorld->bWaitForPCG && IsPCGGenerating(*ActorWorld))
		{
			return;
		}
		// State still holds the previous result during this call; it is replaced afterwards, and
		// listeners are told once the swap is done.
		NewState->Render(*this);
		State = MoveTemp(NewState);
		NewState.Reset();
		OnStateRendered.Broadcast(*this, *State);
	}

	const TSharedRef<const FVoxelLayers> Layers = FVoxelLayers::GetForActor(ActorWorld, VoxelWorld);
	ScratchConfig.Build(*ActorWorld, *VoxelWorld);

	bool bNeedsNewState = false;
	// The null test must come first, since the comparison dereferences State.
	if (!State || !(ScratchConfig == *State->Config))
	{
		bNeedsNewState = true;
	}
	else if (State->IsInvalidated())
	{
		// Sent for invalidated data, not for a changed configuration or an extra pass.
		OnInvalidated.Broadcast();
		bNeedsNewState = true;
	}
	else if (const FVoxelRenderSubsystem* RenderSubsystem = State->FindSubsystem<FVoxelRenderSubsystem>();
		RenderSubsystem && RenderSubsystem->bNeedsAnotherPass)
	{
		bNeedsNewState = true;
	}

	if (!bNeedsNewState)
	{
		// Nothing new has to be rendered: what is on screen is the next rendered state.
		if (const TSharedPtr<FVoxelWorldEventList> Pending = MoveTemp(PendingOnNextStateRendered))
		{
			PendingOnNextStateRendered.Reset();
			// The list was detached first, so callbacks run with the pending member already empty.
			Pending->Broadcast();
		}
		return;
	}

	StartNewState(Layers);
}

void FVoxelWorldRuntime::StartNewState(const TSharedRef<const FVoxelLayers>& Layers)
{
	// Copies the scratch configuration, because the next tick overwrites it while the state still
	// needs its own. State is null for the very first one.
	NewState = MakeShared<FVoxelState>(MakeShared<const FVoxelWorldConfig>(ScratchConfig), Layers, State);

	if (const TSharedPtr<FVoxelWorldEventList> Pending = MoveTemp(PendingOnNextStateRendered))
	{
		PendingOnNextStateRendered.Reset();
		// The capture keeps the list alive until this state is rendered. Requests made after this
		// point wait for a later state.
		NewState->OnRendered.AddLambda([Pending]
		{
			Pending->Broadcast();
		});
	}
}

bool FVoxelWorldRuntime::IsPCGGenerating(const UWorld& InWorld) const
{
	// Walks the PCG components of all worlds, so it is called last, after the cheaper conditions.
	for (TObjectIterator<UPCGComponent> It; It; ++It)
	{
		if (It->GetWorld() == &InWorld && It->IsGenerating())
		{
			return true;
		}
	}
	return false;
}

// Returns a pooled component of exactly this class or makes a new one; null if the actor, its root
// or the class is missing.
USceneComponent* FVoxelWorldRuntime::CreateComponent(UClass* Class)
{
	check(IsInGameThread());
	AVoxelWorld* VoxelWorld = Cast<AVoxelWorld>(World.Resolve());
	if (!VoxelWorld || !Class)
	{
		return nullptr;
	}
	// Clears the flag on every way out, including the early returns below.
	struct FCreatingScope
	{
		AVoxelWorld& Actor;
		explicit FCreatingScope(AVoxelWorld& InActor)
			: Actor(InActor)
		{
			Actor.bCreatingComponent = 1;
		}
		~FCreatingScope()
		{
			Actor.bCreatingComponent = 0;
		}
	};
	const FCreatingScope CreatingScope(*VoxelWorld);

	if (TArray<FVoxelObjectPtr>* Pool = ComponentPools.Find(Class))
	{
		while (Pool->Num() > 0)
		{
			// Components destroyed while pooled resolve to null and are dropped here.
			if (USceneComponent* Component = Cast<USceneComponent>(Pool->Pop().Resolve()))
			{
				// It was attached, registered and listed when first created, so none of that is
				// repeated.
				return Component;
			}
		}
	}

	USceneComponent* Root = VoxelWorld->GetRootComponent();
	if (!Root)
	{
		return nullptr;
	}
	USceneComponent* Component = NewObject<USceneComponent>(Root, Class);
	Component->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
	Component->SetWorldTransform(Root->GetComponentTransform());
	Component->RegisterComponentWithWorld(VoxelWorld->GetWorld());
	Components.Add(FVoxelObjectPtr(Component));
	return Component;
}

void FVoxelWorldRuntime::RemoveComponent(USceneComponent* Component)
{
	if (!Component)
	{
		return;
	}
	USceneComponent* Single[] = {Component};
	RemoveComponents(Component->GetClass(), Single);
}

// Returns components to the pool without destroying or unregistering them. Their class must be
// Class, the key by which CreateComponent finds them, and a component must not be handed in twice,
// or two callers would receive it.
void FVoxelWorldRuntime::RemoveComponents(UClass* Class, TConstArrayView<USceneComponent*> InComponents)
{
	check(IsInGameThread());
	TArray<FVoxelObjectPtr>& Pool = ComponentPools.FindOrAdd(Class);
	const AVoxelWorld* VoxelWorld = Cast<AVoxelWorld>(World.Resolve());
	const USceneComponent* Root = VoxelWorld ? VoxelWorld->GetRootComponent() : nullptr;
	for (USceneComponent* Component : InComponents)
	{
		if (!Component)
		{
			continue;
		}
		// The stand-in's components keep world transforms: an identity relative transform is the
		// parent's own.
		Component->SetWorldTransform(Root ? Root->GetComponentTransform() : FTransform::Identity);
		Pool.Add(FVoxelObjectPtr(Component));
	}
}

void FVoxelWorldRuntime::AddReferencedObjects(FReferenceCollector& Collector)
{
	if (State)
	{
		State->AddReferencedObjects(Collector);
	}
	if (NewState)
	{
		// The state in progress may use objects the rendered one doesn't, so both report theirs to
		// the garbage collector.
		NewState->AddReferencedObjects(Collector);
	}
}
