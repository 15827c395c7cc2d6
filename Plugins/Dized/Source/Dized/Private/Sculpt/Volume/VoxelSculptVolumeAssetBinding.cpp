// How a local volume sculpt owner follows the sculpt asset its component names: the sculpt moves
// into an empty asset, a full one replaces it, and edits outside game worlds are stored back.

#include "Sculpt/Volume/VoxelSculptVolumeDataOwner.h"
#include "Sculpt/Volume/VoxelSculptVolume.h"
#include "Sculpt/Volume/VoxelSculptVolumeAsset.h"
#include "Sculpt/Volume/VoxelSculptVolumeData.h"
#include "Sculpt/VoxelSculptAssetBinding.h"
#include "Engine/World.h"

void FVoxelSculptVolumeLocalOwner::BindAsset(UVoxelSculptVolumeAsset* NewAsset)
{
	FVoxelSculptAssetBinding::Bind(*this, NewAsset, WeakOwner,
		[](const FVoxelBulkData& Root)
		{
			return static_cast<const FVoxelSculptVolumeData&>(Root).Chunks.Num() == 0;
		},
		[](UVoxelSculptVolumeAsset& BoundAsset) -> FOnVoxelSculptVolumeAssetDataChanged&
		{
			return BoundAsset.OnDataChanged;
		});
}

void FVoxelSculptVolumeLocalOwner::WriteToAsset(const FVoxelBulkPtr& NewData) const
{
	FVoxelSculptAssetBinding::Store<AVoxelSculptVolume, UVoxelSculptVolumeAsset>(*this, NewData);
}
