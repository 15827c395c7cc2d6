// Placeholder asset binding until the sculpt assets land: the data stay with the level.
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"

void FVoxelSculptVolumeLocalOwner::BindAsset(UVoxelSculptVolumeAsset* NewAsset)
{
}

void FVoxelSculptVolumeLocalOwner::WriteToAsset(const FVoxelBulkPtr& NewData) const
{
}
