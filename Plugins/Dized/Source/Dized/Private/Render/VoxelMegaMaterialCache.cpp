/*
 * Runs the base serialization, then applies the voxel custom version to the archive.
 */
#include "Render/VoxelMegaMaterialCache.h"

#include "Utilities/VoxelCustomVersionUtilities.h"

void UVoxelMegaMaterialCache::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}
