/*
 * Finds the default height and volume layer assets on first use; function-local statics keep the
 * result, so a failed load stays null.
 */
#include "Layers/VoxelLayer.h"
#include "Layers/VoxelDefaultAssets.h"

UVoxelHeightLayer* UVoxelHeightLayer::GetDefaultLayer()
{
	static UVoxelHeightLayer* const Layer = Dized::LoadDefaultAsset<UVoxelHeightLayer>(TEXT("/Dized/Default/DefaultHeightLayer.DefaultHeightLayer"));
	return Layer;
}

UVoxelVolumeLayer* UVoxelVolumeLayer::GetDefaultLayer()
{
	static UVoxelVolumeLayer* const Layer = Dized::LoadDefaultAsset<UVoxelVolumeLayer>(TEXT("/Dized/Default/DefaultVolumeLayer.DefaultVolumeLayer"));
	return Layer;
}
