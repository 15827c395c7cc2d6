/*
 * Lists the component in its world's render invokers manager for as long as it is registered, and
 * turns its collision off.
 */
#include "Invokers/VoxelCameraInvokerComponent.h"

#include "Engine/World.h"
#include "Render/VoxelRenderInvokers.h"
#include "Utilities/VoxelCustomVersionUtilities.h"

UVoxelCameraInvokerComponent::UVoxelCameraInvokerComponent()
{
	BodyInstance.SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void UVoxelCameraInvokerComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}

void UVoxelCameraInvokerComponent::OnRegister()
{
	Super::OnRegister();
	if (UWorld* World = GetWorld())
	{
		FVoxelRenderInvokersManager::Get(*World)->CameraInvokers.Add(this);
	}
}

void UVoxelCameraInvokerComponent::OnUnregister()
{
	// Undoes OnRegister; otherwise the manager would keep an entry for a component that is no
	// longer registered.
	if (UWorld* World = GetWorld())
	{
		FVoxelRenderInvokersManager::Get(*World)->CameraInvokers.Remove(this);
	}
	Super::OnUnregister();
}
