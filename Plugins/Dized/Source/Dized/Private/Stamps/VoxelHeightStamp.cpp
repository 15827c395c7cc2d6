/*
 * Gives height stamps a default layer and moves layer and padding values stored in older fields
 * into the current ones.
 */
#include "Stamps/VoxelHeightStamp.h"
#include "Serialization/Archive.h"
#include "Startup/DizedCustomVersions.h"
#include "Stamps/VoxelStampLayerMigration.h"

FVoxelHeightStamp::FVoxelHeightStamp()
	: Layer(UVoxelHeightLayer::GetDefaultLayer())
{
}

void FVoxelHeightStamp::FixupProperties()
{
	FVoxelStamp::FixupProperties();
	Dized::MigrateStampLayers(Layer, VoxelLayers, AdditionalLayers, UVoxelHeightLayer::GetDefaultLayer());
}

void FVoxelHeightStamp::PostSerialize(const FArchive& Ar)
{
	// Data saved up to and including this version kept the padding in BoundsExtension. Later data
	// must be skipped, or its own multiplier would be overwritten.
	if (Ar.IsLoading() && Ar.CustomVer(FDizedCustomVersion::GUID) <= FDizedCustomVersion::VolumeStampBoundsExtension)
	{
		HeightPaddingMultiplier = BoundsExtension;
	}
}
