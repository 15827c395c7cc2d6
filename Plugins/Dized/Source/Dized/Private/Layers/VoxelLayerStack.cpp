/*
 * Layer stack asset that starts with the default height and volume layers and broadcasts once it
 * has loaded, so listeners can rebuild. The default stack is loaded on first use.
 */
#include "Layers/VoxelLayerStack.h"
#include "Layers/VoxelDefaultAssets.h"

FSimpleMulticastDelegate UVoxelLayerStack::OnLayerStackLoaded;

UVoxelLayerStack::UVoxelLayerStack()
{
	HeightLayers.Add(UVoxelHeightLayer::GetDefaultLayer());
	VolumeLayers.Add(UVoxelVolumeLayer::GetDefaultLayer());
}

void UVoxelLayerStack::PostLoad()
{
	Super::PostLoad();
	OnLayerStackLoaded.Broadcast();
}

UVoxelLayerStack* UVoxelLayerStack::GetDefaultStack()
{
	static UVoxelLayerStack* const Stack = Dized::LoadDefaultAsset<UVoxelLayerStack>(TEXT("/Dized/Default/DefaultStack.DefaultStack"));
	return Stack;
}
