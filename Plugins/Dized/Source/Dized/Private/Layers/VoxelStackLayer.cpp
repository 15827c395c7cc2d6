/*
 * Checks pairs of a layer stack and a layer against the stack's own lists and turns them into
 * FVoxelWeakStackLayer values. The converting constructors hand their pair to Make, and GetType
 * and IsValid go through those constructors, so the rules in Make decide what counts as a layer of
 * a stack. The lists are read again at each call, so an answer follows later edits of the stack.
 */
#include "Layers/VoxelStackLayer.h"

FVoxelStackLayer::FVoxelStackLayer()
	: Stack(UVoxelLayerStack::GetDefaultStack())
	, Layer(UVoxelVolumeLayer::GetDefaultLayer())
{
}

FVoxelStackHeightLayer::FVoxelStackHeightLayer()
	: Stack(UVoxelLayerStack::GetDefaultStack())
	, Layer(UVoxelHeightLayer::GetDefaultLayer())
{
}

FVoxelStackVolumeLayer::FVoxelStackVolumeLayer()
	: Stack(UVoxelLayerStack::GetDefaultStack())
	, Layer(UVoxelVolumeLayer::GetDefaultLayer())
{
}

EVoxelLayerType FVoxelStackLayer::GetType() const
{
	// Height is also the type of a pair whose layer is not in the stack, so the type alone does
	// not show that a layer was found.
	return FVoxelWeakStackLayer(*this).Type;
}

EVoxelLayerType FVoxelStackHeightLayer::GetType() const
{
	return FVoxelWeakStackLayer(*this).Type;
}

EVoxelLayerType FVoxelStackVolumeLayer::GetType() const
{
	return FVoxelWeakStackLayer(*this).Type;
}

FVoxelWeakStackLayer FVoxelWeakStackLayer::Make(const UVoxelLayerStack* Stack, const UVoxelLayer* Layer)
{
	if (!Stack)
	{
		return {};
	}

	const UVoxelLayer* Found = nullptr;
	if (Layer)
	{
		if (const UVoxelHeightLayer* HeightLayer = Cast<UVoxelHeightLayer>(Layer))
		{
			// A layer counts only if this stack lists it; otherwise Found stays null while the
			// stack is still kept. The const_cast is there because the list holds non-const
			// pointers.
			Found = Stack->HeightLayers.Contains(const_cast<UVoxelHeightLayer*>(HeightLayer)) ? HeightLayer : nullptr;
		}
		else if (const UVoxelVolumeLayer* VolumeLayer = Cast<UVoxelVolumeLayer>(Layer))
		{
			Found = Stack->VolumeLayers.Contains(const_cast<UVoxelVolumeLayer*>(VolumeLayer)) ? VolumeLayer : nullptr;
		}
	}
	else if (!Stack->VolumeLayers.IsEmpty())
	{
		// No layer was asked for: the last volume layer wins over the last height layer.
		Found = Stack->VolumeLayers.Last();
	}
	else if (!Stack->HeightLayers.IsEmpty())
	{
		Found = Stack->HeightLayers.Last();
	}

	const EVoxelLayerType Type = Found && Found->IsA<UVoxelVolumeLayer>() ? EVoxelLayerType::Volume : EVoxelLayerType::Height;
	return FVoxelWeakStackLayer(Type, FVoxelObjectPtr(Stack), FVoxelObjectPtr(Found));
}

FVoxelWeakStackLayer FVoxelWeakStackLayer::GetTopLayer(const FVoxelObjectPtr& Stack)
{
	const UVoxelLayerStack* Resolved = Cast<UVoxelLayerStack>(Stack.Resolve());
	if (!Resolved)
	{
		return {};
	}
	// A null last entry is passed over here, so the height layers still get their turn.
	if (Resolved->VolumeLayers.Num() > 0 && Resolved->VolumeLayers.Last())
	{
		return Make(Resolved, Resolved->VolumeLayers.Last());
	}
	if (Resolved->HeightLayers.Num() > 0 && Resolved->HeightLayers.Last())
	{
		return Make(Resolved, Resolved->HeightLayers.Last());
	}
	return {};
}

FVoxelWeakStackLayer::FVoxelWeakStackLayer(const FVoxelStackLayer& StackLayer)
	: FVoxelWeakStackLayer(Make(StackLayer.Stack, StackLayer.Layer))
{
}

FVoxelWeakStackLayer::FVoxelWeakStackLayer(const FVoxelStackHeightLayer& StackLayer)
	: FVoxelWeakStackLayer(Make(StackLayer.Stack, StackLayer.Layer))
{
}

FVoxelWeakStackLayer::FVoxelWeakStackLayer(const FVoxelStackVolumeLayer& StackLayer)
	: FVoxelWeakStackLayer(Make(StackLayer.Stack, StackLayer.Layer))
{
}

bool FVoxelStackLayer::IsValid() const
{
	return !FVoxelWeakStackLayer(*this).Layer.IsNull();
}

bool FVoxelStackLayer::HasValidLayer() const
{
	return IsValid();
}
