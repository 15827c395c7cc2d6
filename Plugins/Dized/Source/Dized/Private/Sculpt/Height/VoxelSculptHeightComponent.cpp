#include "Sculpt/Height/VoxelSculptHeightComponent.h"
#include "Sculpt/Height/VoxelSculptHeightAsset.h"

void UVoxelSculptHeightComponent::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
}

FVoxelStampRef UVoxelSculptHeightComponent::GetStamp() const
{
	return {};
}
