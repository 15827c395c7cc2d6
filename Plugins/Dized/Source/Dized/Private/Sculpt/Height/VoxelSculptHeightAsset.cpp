#include "Sculpt/Height/VoxelSculptHeightAsset.h"
#include "Serialization/VoxelBulkStorage.h"

void UVoxelSculptHeightAsset::PostInitProperties()
{
	Super::PostInitProperties();
}

void UVoxelSculptHeightAsset::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
}
