/*
 * Serializes generated data through the base class, then applies the voxel custom version.
 */
#include "Render/VoxelMegaMaterialGeneratedData.h"

#include "Utilities/VoxelCustomVersionUtilities.h"

void UVoxelMegaMaterialGeneratedData::Serialize(FArchive& Ar)
{
	Super::Serialize(Ar);
	FVoxelUtilities::UsingVoxelCustomVersion(Ar);
}
