#include "Invokers/VoxelCameraInvokerComponent.h"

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
