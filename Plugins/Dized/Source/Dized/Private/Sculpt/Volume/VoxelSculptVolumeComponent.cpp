/*
 * Hands out the component's sculpt stamp, refreshing its actor link and the local owner's asset
 * binding on each request.
 */
#include "Sculpt/Volume/VoxelSculptVolumeComponent.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"

FVoxelVolumeSculptStampRef UVoxelSculptVolumeComponent::GetSculptStamp()
{
	if (!PrivateStamp.IsValid())
	{
		PrivateStamp = FVoxelVolumeSculptStampRef();
	}
	if (FVoxelVolumeSculptStamp* Stamp = PrivateStamp.GetSculptStamp())
	{
		// The class default object has no actor to point at.
		Stamp->SculptActor = FVoxelObjectPtr(HasAnyFlags(RF_ClassDefaultObject) ? nullptr : GetOuter());
	}
	if (const AVoxelSculptVolume* Actor = Cast<AVoxelSculptVolume>(GetOuter()))
	{
		if (Actor->SculptDataOwner)
		{
			if (const TSharedPtr<FVoxelSculptVolumeLocalOwner> Local = Actor->SculptDataOwner->AsLocalOwner())
			{
				Local->BindAsset(ExternalAsset);
			}
		}
	}
	return PrivateStamp;
}

FVoxelStampRef UVoxelSculptVolumeComponent::GetStamp() const
{
	// The const_cast is needed because fetching the stamp also updates it and may bind the asset.
	return const_cast<UVoxelSculptVolumeComponent*>(this)->GetSculptStamp();
}
