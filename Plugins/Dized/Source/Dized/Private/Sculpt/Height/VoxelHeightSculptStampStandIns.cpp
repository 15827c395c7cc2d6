#include "Sculpt/Height/VoxelHeightSculptStamp.h"
#include "Layers/VoxelLayerStack.h"
#include "Messages/VoxelMessage.h"

TOptional<FVoxelWeakStackLayer> FVoxelHeightSculptStamp::FindStackLayer(const UObject* WorldContext) const
{
	if (!Layer)
	{
		FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: Stamp has no layer assigned"));
		return {};
	}
	if (StackOverride && StackOverride->HeightLayers.Contains(Layer))
	{
		return FVoxelWeakStackLayer(EVoxelLayerType::Height, StackOverride.Get(), Layer.Get());
	}
	FVoxelMessage::Report(EVoxelMessageSeverity::Error, TEXT("Cannot sculpt: Failed to find a matching layer in StackOverride."));
	return {};
}
