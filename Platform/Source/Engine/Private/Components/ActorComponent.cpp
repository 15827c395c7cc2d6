/*
 * Drives a component's life: joining its owner, registering with a world, creating render and
 * physics state, playing and being destroyed. Flags guard each stage, so repeated calls do
 * nothing, and subclasses do their work in the On... and ..._Concurrent hooks. Registration must
 * come first, because both kinds of state are created only while bRegistered is set.
 */
#include "Components/ActorComponent.h"

#include "Engine/ComponentInstanceData.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Templates/Casts.h"

AActor* UActorComponent::GetOwner() const
{
	return GetTypedOuter<AActor>();
}

UWorld* UActorComponent::GetWorld() const
{
	// The world cached at registration wins; an unregistered component falls back to its owner's
	// world.
	if (WorldPrivate)
	{
		return WorldPrivate;
	}
	AActor* Owner = GetOwner();
	return Owner ? Owner->GetWorld() : nullptr;
}

void UActorComponent::PostInitProperties()
{
	Super::PostInitProperties();
	if (AActor* Owner = GetOwner())
	{
		Owner->AddOwnedComponent(this);
	}
}

TUniquePtr<FActorComponentInstanceData> UActorComponent::GetComponentInstanceData() const
{
	return nullptr;
}

void UActorComponent::RegisterComponent()
{
	AActor* Owner = GetOwner();
	UWorld* World = Owner ? Owner->GetWorld() : nullptr;
	if (!World)
	{
		UE_LOG(LogTemp, Warning, TEXT("%s: cannot register a component whose owner is in no world"), *GetPathName());
		return;
	}
	Owner->AddOwnedComponent(this);
	RegisterComponentWithWorld(World);
}

void UActorComponent::RegisterComponentWithWorld(UWorld* InWorld)
{
	if (bRegistered || !InWorld || IsTemplate())
	{
		return;
	}
	WorldPrivate = InWorld;
	// Set before the hooks run, since CreateRenderState and CreatePhysicsState both return early
	// without it.
	bRegistered = true;
	OnRegister();
	CreateRenderState();
	CreatePhysicsState();
	InitializeComponent();
	AActor* Owner = GetOwner();
	// A component registered after its actor began play has to catch up here.
	if (Owner && Owner->HasActorBegunPlay() && !bHasBegunPlay)
	{
		BeginPlay();
	}
}

void UActorComponent::UnregisterComponent()
{
	if (!bRegistered)
	{
		return;
	}
	// State is torn down while WorldPrivate is still set, so the destroy hooks can reach the world
	// they registered with.
	DestroyPhysicsState();
	DestroyRenderState();
	OnUnregister();
	bRegistered = false;
	WorldPrivate = nullptr;
}

void UActorComponent::CreatePhysicsState()
{
	if (bRegistered && !bPhysicsStateCreated && ShouldCreatePhysicsState())
	{
		OnCreatePhysicsState();
		bPhysicsStateCreated = true;
	}
}

void UActorComponent::DestroyPhysicsState()
{
	if (bPhysicsStateCreated)
	{
		OnDestroyPhysicsState();
		bPhysicsStateCreated = false;
	}
}

void UActorComponent::RecreatePhysicsState()
{
	// On an unregistered component the second call creates nothing.
	DestroyPhysicsState();
	CreatePhysicsState();
}

void UActorComponent::DestroyComponent(bool bPromoteChildren)
{
	if (bIsBeingDestroyed)
	{
		return;
	}
	// Set first, so that a hook below which calls back into DestroyComponent returns at once.
	bIsBeingDestroyed = true;
	if (bHasBegunPlay)
	{
		EndPlay(EEndPlayReason::Destroyed);
	}
	UninitializeComponent();
	UnregisterComponent();
	OnComponentDestroyed(false);
	if (AActor* Owner = GetOwner())
	{
		Owner->RemoveOwnedComponent(this);
	}
	MarkAsGarbage();
}

void UActorComponent::OnRegister()
{
}

void UActorComponent::OnUnregister()
{
	// As soon as the base has run, overrides see the component as no longer registered.
	bRegistered = false;
}

void UActorComponent::BeginPlay()
{
	bHasBegunPlay = true;
}

void UActorComponent::EndPlay(EEndPlayReason::Type EndPlayReason)
{
	bHasBegunPlay = false;
}

void UActorComponent::BeginDestroy()
{
	DestroyRenderState();
	if (bRegistered)
	{
		OnUnregister();
		bRegistered = false;
	}
	Super::BeginDestroy();
}

void UActorComponent::MarkRenderStateDirty()
{
	++NumRenderStateDirtyMarks;
	// Rebuilds the state immediately rather than at the end of the frame; without render state
	// only the counter changes.
	if (bRenderStateCreated)
	{
		DestroyRenderState();
		CreateRenderState();
	}
}

void UActorComponent::CreateRenderState()
{
	if (bRenderStateCreated || !bRegistered || IsTemplate())
	{
		return;
	}
	bRenderStateCreated = true;
	CreateRenderState_Concurrent();
}

void UActorComponent::DestroyRenderState()
{
	if (!bRenderStateCreated)
	{
		return;
	}
	bRenderStateCreated = false;
	DestroyRenderState_Concurrent();
}
