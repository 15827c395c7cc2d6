/*
 * Carries an actor through registration, play, ticking and destruction, passing each step on to
 * the components in OwnedComponents. UWorld drives it: it registers the components, calls
 * DispatchBeginPlay, ticks, and at the end calls RouteEndPlay. Component hooks may add or remove
 * components, so the loops that call them walk a copy of the list. Location, rotation and scale
 * are not stored here but read from and written to RootComponent, with neutral values when there
 * is none.
 */
#include "GameFramework/Actor.h"

#include "Components/ActorComponent.h"
#include "Components/SceneComponent.h"
#include "Engine/ComponentInstanceData.h"
#include "Engine/World.h"
#include "Templates/Casts.h"
#include "UObject/GCObject.h"

UWorld* AActor::GetWorld() const
{
	// Every query of an actor's world goes through here: the class is looked up once, and an
	// actor spawned straight into its world is answered without walking the outer chain.
	static UClass* const WorldClass = UWorld::StaticClass();
	// The exact class is compared, so an outer of a class derived from UWorld takes the longer
	// walk below, as does an actor nested deeper.
	if (UObject* Outer = GetOuter(); Outer && Outer->GetClass() == WorldClass)
	{
		return static_cast<UWorld*>(Outer);
	}
	return static_cast<UWorld*>(GetTypedOuter(WorldClass));
}

bool AActor::IsNameStableForNetworking() const
{
	return IsNetStartupActor() || HasAnyFlags(EObjectFlags(RF_ClassDefaultObject | RF_ArchetypeObject)) || bForceNetAddressable;
}

ENetMode AActor::GetNetMode() const
{
	UWorld* World = GetWorld();
	return World ? World->GetNetMode() : NM_Standalone;
}

void AActor::AddOwnedComponent(UActorComponent* Component)
{
	if (Component && !OwnedComponents.Contains(Component))
	{
		OwnedComponents.Add(Component);
	}
}

// Leaves both lists, because AddInstanceComponent admits only components that are owned.
void AActor::RemoveOwnedComponent(UActorComponent* Component)
{
	OwnedComponents.Remove(Component);
	InstanceComponents.Remove(Component);
}

void AActor::AddInstanceComponent(UActorComponent* Component)
{
	if (Component && OwnedComponents.Contains(Component) && !InstanceComponents.Contains(Component))
	{
		InstanceComponents.Add(Component);
	}
}

// Returns the first match in the order the components were added; a component of a derived class
// matches too.
UActorComponent* AActor::FindComponentByClass(const UClass* ComponentClass) const
{
	for (UActorComponent* Component : OwnedComponents)
	{
		if (Component && Component->IsA(ComponentClass))
		{
			return Component;
		}
	}
	return nullptr;
}

void AActor::RegisterAllComponents()
{
	UWorld* World = GetWorld();
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		// Components already registered are skipped, so the method can be called again after more
		// have been added. PostRegisterAllComponents runs on each call regardless.
		if (Component && !Component->IsRegistered())
		{
			Component->RegisterComponentWithWorld(World);
		}
	}
	PostRegisterAllComponents();
}

void AActor::UnregisterAllComponents()
{
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (Component)
		{
			Component->UnregisterComponent();
		}
	}
	PostUnregisterAllComponents();
}

void AActor::RerunConstructionScripts()
{
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (!Component)
		{
			continue;
		}
		// Nothing is rebuilt here: each component's instance data is taken and applied straight
		// back to the same component. A component that returns no data is left alone.
		if (const TUniquePtr<FActorComponentInstanceData> Data = Component->GetComponentInstanceData())
		{
			FComponentInstanceDataCache::ApplyRerun(*Data, *Component);
		}
	}
}

void AActor::SetActorHiddenInGame(const bool bNewHidden)
{
	if (bHidden == bNewHidden)
	{
		return;
	}
	// Stored before the components are told, so one that reads the flag in its hook sees the new
	// value.
	bHidden = bNewHidden;
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (USceneComponent* SceneComponent = Cast<USceneComponent>(Component))
		{
			SceneComponent->OnActorVisibilityChanged();
		}
	}
}

// Begins play at most once while the flag is set. The flag itself is set in AActor::BeginPlay, so
// an override has to call its base version.
void AActor::DispatchBeginPlay()
{
	if (bActorHasBegunPlay || bActorIsBeingDestroyed)
	{
		return;
	}
	BeginPlay();
}

void AActor::BeginPlay()
{
	// Set before the components begin, so a DispatchBeginPlay from one of their hooks does not
	// start the actor again.
	bActorHasBegunPlay = true;
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (Component && Component->IsRegistered() && !Component->HasBegunPlay())
		{
			Component->BeginPlay();
		}
	}
}

void AActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (Component && Component->HasBegunPlay())
		{
			Component->EndPlay(EndPlayReason);
		}
	}
	// Cleared last, so the flag is still set while the components end play.
	bActorHasBegunPlay = false;
}

void AActor::RouteEndPlay(EEndPlayReason::Type Reason)
{
	if (!bEndPlayRouted)
	{
		// Set before EndPlay, and even for an actor that never began. An actor ended by
		// CleanupWorld is therefore not ended again if it is destroyed later, and a nested call
		// does nothing.
		bEndPlayRouted = true;
		if (bActorHasBegunPlay)
		{
			EndPlay(Reason);
		}
	}
}

void AActor::Tick(float DeltaSeconds)
{
}

void AActor::TickActor(float DeltaTime, ELevelTick TickType, FActorTickFunction& ThisTickFunction)
{
	Tick(DeltaTime);
}

void AActor::ApplyWorldOffset(const FVector& InOffset, const bool bWorldShift)
{
	// A component's hook may add or remove components.
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		if (Component)
		{
			Component->ApplyWorldOffset(InOffset, bWorldShift);
		}
	}
}

// Only stores the pointer; owning and registering the component are separate steps.
void AActor::SetRootComponent(USceneComponent* NewRootComponent)
{
	RootComponent = NewRootComponent;
}

FVector AActor::GetActorScale3D() const
{
	return RootComponent ? RootComponent->GetComponentScale() : FVector::OneVector;
}

void AActor::SetActorScale3D(const FVector& NewScale3D)
{
	if (RootComponent)
	{
		RootComponent->SetWorldScale3D(NewScale3D);
	}
}

FVector AActor::GetActorLocation() const
{
	return RootComponent ? RootComponent->GetComponentLocation() : FVector::ZeroVector;
}

// Moves the root directly and uses none of the other arguments. False means there is no root, not
// that something blocked the way.
bool AActor::SetActorLocation(const FVector& NewLocation, bool, FHitResult*, ETeleportType)
{
	if (!RootComponent)
	{
		return false;
	}
	RootComponent->SetWorldLocation(NewLocation);
	return true;
}

FRotator AActor::GetActorRotation() const
{
	return RootComponent ? RootComponent->GetComponentRotation() : FRotator::ZeroRotator;
}

bool AActor::SetActorRotation(const FRotator& NewRotation)
{
	if (!RootComponent)
	{
		return false;
	}
	RootComponent->SetWorldRotation(NewRotation);
	return true;
}

FTransform AActor::GetActorTransform() const
{
	return RootComponent ? RootComponent->GetComponentTransform() : FTransform::Identity;
}

bool AActor::SetActorTransform(const FTransform& NewTransform)
{
	if (!RootComponent)
	{
		return false;
	}
	RootComponent->SetWorldTransform(NewTransform);
	return true;
}

bool AActor::WasRecentlyRendered(float Tolerance) const
{
	const UWorld* World = GetWorld();
	// Last rendered at 10.0 with the world at 10.15 gives 0.15, which is recent for a tolerance of
	// 0.2 but not for 0.1. Without a world the answer is false.
	return World && World->GetTimeSeconds() - LastRenderTime <= Tolerance;
}

void AActor::TickActorAndComponents(float DeltaSeconds, ELevelTick TickType)
{
	// This test covers the actor's own tick only; its components tick even when it is off.
	if (IsActorTickEnabled())
	{
		TickActor(DeltaSeconds, TickType, PrimaryActorTick);
	}
	const TArray<UActorComponent*> Components = OwnedComponents;
	for (UActorComponent* Component : Components)
	{
		// Checked just before each tick, because the actor or an earlier component may have
		// unregistered, ended or destroyed this one since the copy was made.
		if (Component && Component->IsRegistered() && Component->HasBegunPlay() && Component->IsComponentTickEnabled() && !Component->IsBeingDestroyed())
		{
			Component->TickComponent(DeltaSeconds, TickType, &Component->PrimaryComponentTick);
		}
	}
}

bool AActor::Destroy()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return false;
	}
	return World->DestroyActor(this);
}

void AActor::AddReferencedObjects(UObject* InThis, FReferenceCollector& Collector)
{
	Super::AddReferencedObjects(InThis, Collector);
	AActor* This = static_cast<AActor*>(InThis);
	Collector.AddReferencedObject(This->RootComponent, This);
	for (UActorComponent*& Component : This->OwnedComponents)
	{
		Collector.AddReferencedObject(Component, This);
	}
	This->OwnedComponents.RemoveAll([](UActorComponent* Component) { return Component == nullptr; });
}

void AActor::GetActorBounds(bool bOnlyCollidingComponents, FVector& OutOrigin, FVector& OutBoxExtent, bool bIncludeFromChildActors) const
{
	// Starts as an empty, invalid box that grows to enclose each primitive. Boxes (0,0,0)-(2,2,2)
	// and (4,0,0)-(6,2,2) join to (0,0,0)-(6,2,2), giving origin (3,1,1) and half-size extent
	// (3,1,1). With no primitives it stays invalid and both outputs become zero.
	FBox Bounds(ForceInit);
	for (UActorComponent* Component : OwnedComponents)
	{
		// The stand-in has no collision settings to filter by, so every primitive counts.
		if (Component && Component->IsA(UPrimitiveComponent::StaticClass()))
		{
			const UPrimitiveComponent* Primitive = static_cast<const UPrimitiveComponent*>(Component);
			Bounds += Primitive->CalcBounds(Primitive->GetComponentTransform()).GetBox();
		}
	}
	if (Bounds.IsValid)
	{
		Bounds.GetCenterAndExtents(OutOrigin, OutBoxExtent);
	}
	else
	{
		OutOrigin = OutBoxExtent = FVector::ZeroVector;
	}
}

bool AActor::IsComponentOf(const UActorComponent* Component, const UClass* Class)
{
	return Component && Component->IsA(Class);
}
