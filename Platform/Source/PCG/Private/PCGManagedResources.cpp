/*
 * Tracks components and actors that a generation made, so that they can be reset, kept or
 * destroyed later. Release returns true when the resource is finished with and false when it lives
 * on.
 */
#include "PCGManagedResources.h"
#include "Components/ActorComponent.h"
#include "GameFramework/Actor.h"
#include "Engine/World.h"

bool UPCGManagedResource::Release(bool bHardRelease)
{
	return true;
}

bool UPCGManagedResource::ReleaseIfUnused()
{
	if (!bIsMarkedUnused)
	{
		return false;
	}
	// Release is overridden below, so this destroys what the derived class manages.
	Release(true);
	return true;
}

void UPCGManagedResource::MarkAsUsed()
{
	bIsMarkedUnused = false;
}

void UPCGManagedResource::MarkAsReused()
{
	bIsMarkedUnused = false;
}

bool UPCGManagedComponent::Release(const bool bHardRelease)
{
	// A soft release keeps a resettable component for another use; one that cannot be reset is
	// destroyed even then.
	if (!bHardRelease && SupportsComponentReset())
	{
		ResetComponent();
		return false;
	}
	if (UActorComponent* Component = GeneratedComponent.Get())
	{
		Component->DestroyComponent(false);
	}
	ForgetComponent();
	return true;
}

bool UPCGManagedComponent::ReleaseIfUnused()
{
	// A component that has already gone also counts as released.
	return UPCGManagedResource::ReleaseIfUnused() || !GeneratedComponent.Get();
}

void UPCGManagedComponent::MarkAsUsed()
{
	// Read before the base call clears it: only a component going from unused to used is reset.
	const bool bWasUnused = bIsMarkedUnused;
	UPCGManagedResource::MarkAsUsed();
	if (bWasUnused && SupportsComponentReset())
	{
		ResetComponent();
	}
}

bool UPCGManagedActors::Release(bool bHardRelease)
{
	for (const TSoftObjectPtr<AActor>& Pointer : GeneratedActorsArray)
	{
		AActor* Actor = Pointer.Get();
		if (Actor && !Actor->IsActorBeingDestroyed())
		{
			if (UWorld* World = Actor->GetWorld())
			{
				World->DestroyActor(Actor);
			}
		}
	}
	// The emptied list makes a second Release do nothing.
	GeneratedActorsArray.Reset();
	return true;
}
