/*
 * Lists an invoker component with its world's scatter invokers manager while it is registered, and
 * takes it off the list before the base class unregisters it; its collision is off by default.
 */
#include "Scatter/VoxelScatterInvokerComponent.h"
#include "Scatter/VoxelScatterInvokersManager.h"
#include "Engine/World.h"

UVoxelScatterInvokerComponent::UVoxelScatterInvokerComponent()
{
	BodyInstance.SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void UVoxelScatterInvokerComponent::OnRegister()
{
	Super::OnRegister();
	if (UWorld* World = GetWorld())
	{
		FVoxelScatterInvokersManager::Get(*World)->AddInvoker(*this);
	}
}

void UVoxelScatterInvokerComponent::OnUnregister()
{
	if (UWorld* World = GetWorld())
	{
		FVoxelScatterInvokersManager::Get(*World)->RemoveInvoker(*this);
	}
	Super::OnUnregister();
}
