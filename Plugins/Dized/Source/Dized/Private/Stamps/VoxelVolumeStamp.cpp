#include "Stamps/VoxelVolumeStamp.h"
#include "Serialization/Archive.h"
#include "Startup/DizedCustomVersions.h"

FVoxelVolumeStamp::FVoxelVolumeStamp()
	: Layer(UVoxelVolumeLayer::GetDefaultLayer())
{
}

void FVoxelVolumeStamp::FixupProperties()
{
	FVoxelStamp::FixupProperties();

	if (VoxelLayers.IsEmpty() || Layer != UVoxelVolumeLayer::GetDefaultLayer() || !AdditionalLayers.IsEmpty())
	{
		return;
	}
	Layer = VoxelLayers[0];
	VoxelLayers.RemoveAt(0);
	AdditionalLayers = MoveTemp(VoxelLayers);
	VoxelLayers.Empty();
}

void FVoxelVolumeStamp::PostSerialize(const FArchive& Ar)
{
	if (Ar.IsLoading() && Ar.CustomVer(FDizedCustomVersion::GUID) <= FDizedCustomVersion::VolumeStampBoundsExtension)
	{
		BoundsExtensionMultiplier = BoundsExtension;
		MaximumBoundsExtension = 1e9f;
	}
}
