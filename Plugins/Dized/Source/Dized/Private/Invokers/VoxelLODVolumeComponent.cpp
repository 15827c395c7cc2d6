#include "Invokers/VoxelLODVolumeComponent.h"

#include "Utilities/VoxelCustomVersionUtilities.h"

UVoxelLODVolumeComponent::UVoxelLODVolumeComponent()
{
	BodyInstance.SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void UVoxelLODVolumeComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}
