/*
 * Lets a PCG component keep a voxel stamp component on an actor between generations instead of
 * building a new one each time. FindOrCreate searches the managed resources for a match on
 * settings UID and owner, and otherwise makes the stamp component and the resource that tracks it.
 * Later calls reach the component through GetComponent, which caches it, and share RootLocation:
 * MarkAsUsed records it afresh, while MarkAsReused moves the component back to the recorded place.
 */
#include "Elements/PCGManagedVoxelInstancedStampComponent.h"
#include "PCGCommon.h"
#include "PCGComponent.h"
#include "Stamps/VoxelInstancedStampComponent.h"
#include "Utilities/VoxelCustomVersionUtilities.h"
#include "Components/SceneComponent.h"
#include "GameFramework/Actor.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Below this squared distance a component counts as already in place.
	constexpr double InPlaceDistanceSquared = 1e-8;

	USceneComponent* GetAttachmentRoot(USceneComponent* Component)
	{
		// Climbs from the parent, so an unattached component yields null and not itself. Callers
		// read that null as having no root location.
		USceneComponent* Root = Component ? Component->GetAttachParent() : nullptr;
		while (Root && Root->GetAttachParent())
		{
			Root = Root->GetAttachParent();
		}
		return Root;
	}

	void AddTags(UVoxelInstancedStampComponent& StampComponent, const UPCGComponent& Component)
	{
		StampComponent.ComponentTags.AddUnique(PCGHelpers::DefaultPCGTag);
		StampComponent.ComponentTags.AddUnique(Component.GetFName());
	}
}

UPCGManagedVoxelInstancedStampComponent* UPCGManagedVoxelInstancedStampComponent::FindOrCreate(AActor& TargetActor, UPCGComponent& Component, const uint64 SettingsUID)
{
	UPCGManagedVoxelInstancedStampComponent* Found = nullptr;
	Component.ForEachManagedResource([&](UPCGManagedResource* Resource)
	{
		UPCGManagedVoxelInstancedStampComponent* Managed = Cast<UPCGManagedVoxelInstancedStampComponent>(Resource);
		// The callback cannot stop the walk, so once Found is set the remaining resources fall
		// through here and the first match wins.
		if (Found || !Managed || Managed->SettingsUID != SettingsUID)
		{
			return;
		}
		const UVoxelInstancedStampComponent* StampComponent = Managed->GetComponent();
		if (StampComponent && !StampComponent->IsGarbage() && !StampComponent->IsUnreachable() && StampComponent->GetOwner() == &TargetActor)
		{
			Found = Managed;
		}
	});
	if (Found)
	{
		Found->MarkAsUsed();
		if (UVoxelInstancedStampComponent* StampComponent = Cast<UVoxelInstancedStampComponent>(Found->GeneratedComponent.Get()))
		{
			AddTags(*StampComponent, Component);
		}
		return Found;
	}

	// A preview component is transient and so is left out when the level is saved.
	const EObjectFlags Flags = Component.CurrentEditingMode == EPCGEditorDirtyMode::Preview ? RF_Transient : RF_NoFlags;
	UVoxelInstancedStampComponent* StampComponent = NewObject<UVoxelInstancedStampComponent>(&TargetActor, MakeUniqueObjectName(&TargetActor, UVoxelInstancedStampComponent::StaticClass()), Flags);
	StampComponent->RegisterComponent();
	TargetActor.AddInstanceComponent(StampComponent);
	// Placed where the actor's root is, turned and scaled as the world is: the stamps carry
	// transforms of their own.
	if (USceneComponent* Root = TargetActor.GetRootComponent())
	{
		StampComponent->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
	}
	AddTags(*StampComponent, Component);

	UPCGManagedVoxelInstancedStampComponent* Resource = NewObject<UPCGManagedVoxelInstancedStampComponent>(&Component);
	Resource->GeneratedComponent = StampComponent;
	Resource->CachedComponent = StampComponent;
	if (const USceneComponent* Root = TargetActor.GetRootComponent())
	{
		Resource->bHasRootLocation = true;
		Resource->RootLocation = Root->GetComponentLocation();
	}
	Resource->SettingsUID = SettingsUID;
	Component.AddToManagedResources(Resource);
	return Resource;
}

UVoxelInstancedStampComponent* UPCGManagedVoxelInstancedStampComponent::GetComponent() const
{
	if (UVoxelInstancedStampComponent* Cached = CachedComponent.Get())
	{
		return Cached;
	}
	UVoxelInstancedStampComponent* StampComponent = Cast<UVoxelInstancedStampComponent>(GeneratedComponent.Get());
	if (!StampComponent)
	{
		return nullptr;
	}
	const UPCGComponent* Component = Cast<UPCGComponent>(GetOuter());
	// Cached only when the stamp component sits on the same actor as the owning PCG component; one
	// on another actor is looked up through GeneratedComponent on each call.
	if (Component && StampComponent->GetOwner() == Component->GetOwner())
	{
		CachedComponent = StampComponent;
	}
	return StampComponent;
}

void UPCGManagedVoxelInstancedStampComponent::PostLoad()
{
	Super::PostLoad();
	(void)GetComponent();
}

void UPCGManagedVoxelInstancedStampComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

bool UPCGManagedVoxelInstancedStampComponent::ReleaseIfUnused()
{
	if (UPCGManagedResource::ReleaseIfUnused())
	{
		return true;
	}
	UVoxelInstancedStampComponent* StampComponent = GetComponent();
	if (!StampComponent)
	{
		return true;
	}
	// Holding even one stamp keeps the component; at zero it is destroyed and then forgotten, so
	// GetComponent no longer finds it.
	if (StampComponent->NumStamps() > 0)
	{
		return false;
	}
	StampComponent->DestroyComponent(false);
	ForgetComponent();
	return true;
}

void UPCGManagedVoxelInstancedStampComponent::MarkAsUsed()
{
	// Read before the Super call, which clears the mark. A second call in the same generation
	// finds it clear and leaves the location alone.
	const bool bWasUnused = bIsMarkedUnused;
	Super::MarkAsUsed();
	UVoxelInstancedStampComponent* StampComponent = GetComponent();
	if (!bWasUnused || !StampComponent)
	{
		return;
	}
	const bool bHadRootLocation = bHasRootLocation;
	const USceneComponent* Root = GetAttachmentRoot(StampComponent);
	bHasRootLocation = Root != nullptr;
	RootLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	if (bHadRootLocation != bHasRootLocation || FVector::DistSquared(StampComponent->GetComponentLocation(), RootLocation) > InPlaceDistanceSquared)
	{
		MoveBackTo(RootLocation);
	}
}

void UPCGManagedVoxelInstancedStampComponent::MarkAsReused()
{
	Super::MarkAsReused();
	UVoxelInstancedStampComponent* StampComponent = GetComponent();
	if (!StampComponent)
	{
		return;
	}
	FVector Target = RootLocation;
	// Without a recorded location the present root is asked instead; with no root either, Target
	// stays at the stored RootLocation.
	if (!bHasRootLocation)
	{
		if (const USceneComponent* Root = GetAttachmentRoot(StampComponent))
		{
			Target = Root->GetComponentLocation();
		}
	}
	// The limit is on squared distance, so it equals 0.0001 units: an offset of 0.00005 squares to
	// 2.5e-9 and leaves the component, 0.001 squares to 1e-6 and moves it.
	if (FVector::DistSquared(StampComponent->GetComponentLocation(), Target) > InPlaceDistanceSquared)
	{
		MoveBackTo(Target);
	}
}

void UPCGManagedVoxelInstancedStampComponent::ForgetComponent()
{
	Super::ForgetComponent();
	// GetComponent asks the cache first, so a cache left filled would still hand out the forgotten
	// component.
	CachedComponent.Reset();
}

void UPCGManagedVoxelInstancedStampComponent::ResetComponent()
{
	if (UVoxelInstancedStampComponent* StampComponent = GetComponent())
	{
		StampComponent->ClearStamps();
	}
}

void UPCGManagedVoxelInstancedStampComponent::MoveBackTo(const FVector& Location) const
{
	UVoxelInstancedStampComponent* StampComponent = GetComponent();
	// Unregistered for the move, since a registered component of static mobility may not be moved
	// during play. Both callers have checked GetComponent for null, which this method relies on.
	StampComponent->UnregisterComponent();
	StampComponent->SetWorldTransform(FTransform(FQuat::Identity, Location, FVector::OneVector));
	StampComponent->RegisterComponent();
}
