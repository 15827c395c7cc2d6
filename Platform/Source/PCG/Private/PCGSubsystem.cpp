/*
 * Drives component generation from the world's tick: queued refreshes start first, then running
 * generations advance one step each until they finish.
 */
#include "PCGSubsystem.h"
#include "PCGComponent.h"
#include "Engine/World.h"

UPCGSubsystem* UPCGSubsystem::GetInstance(UWorld* World)
{
	return World ? World->GetSubsystem<UPCGSubsystem>() : nullptr;
}

void UPCGSubsystem::RefreshRuntimeGenComponent(UPCGComponent* Component, EPCGChangeType ChangeType)
{
	// Counts every request, while the queue holds a component once: two requests before a tick
	// mean one Generate.
	NumRefreshRequests++;
	PendingRefreshes.AddUnique(Component);
}

void UPCGSubsystem::RegisterGeneration(UPCGComponent* Component)
{
	Generating.AddUnique(Component);
}

void UPCGSubsystem::Tick(float DeltaTime)
{
	for (const TWeakObjectPtr<UPCGComponent>& Component : TArray<TWeakObjectPtr<UPCGComponent>>(MoveTemp(PendingRefreshes)))
	{
		if (Component.IsValid())
		{
			Component->Generate();
		}
	}
	PendingRefreshes.Reset();
	for (int32 Index = 0; Index < Generating.Num(); Index++)
	{
		UPCGComponent* Component = Generating[Index].Get();
		if (!Component || Component->TickGeneration())
		{
			// Removal shifts the next component into this slot; stepping back keeps it from being
			// skipped.
			Generating.RemoveAt(Index--);
		}
	}
}

void UPCGSubsystem::RegisterOrUpdatePCGComponent(UPCGComponent* Component)
{
	if (Component)
	{
		RegisteredComponents.AddUnique(Component);
	}
}
