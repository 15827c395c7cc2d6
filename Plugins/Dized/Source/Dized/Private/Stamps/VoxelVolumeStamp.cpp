/*
 * Sets the default layer of a volume stamp and carries older property values over to the current
 * ones.
 */
#include "Stamps/VoxelVolumeStamp.h"
#include "Serialization/Archive.h"
#include "Startup/DizedCustomVersions.h"
#include "Stamps/VoxelStampLayerMigration.h"

FVoxelVolumeStamp::FVoxelVolumeStamp()
	: Layer(UVoxelVolumeLayer::GetDefaultLayer())
{
}

void FVoxelVolumeStamp::FixupProperties()
{
	FVoxelStamp::FixupProperties();
	Dized::MigrateStampLayers(Layer, VoxelLayers, AdditionalLayers, UVoxelVolumeLayer::GetDefaultLayer());
}

void FVoxelVolumeStamp::PostSerialize(const FArchive& Ar)
{
	if (Ar.IsLoading() && Ar.CustomVer(FDizedCustomVersion::GUID) <= FDizedCustomVersion::VolumeStampBoundsExtension)
	{
		// Archives up to this version take their multiplier from BoundsExtension, with a cap high
		// enough to hardly matter.
		BoundsExtensionMultiplier = BoundsExtension;
		MaximumBoundsExtension = 1e9f;
	}
}
