#include "Surface/VoxelSurfaceTypeBlend.h"

bool FVoxelSurfaceTypeBlend::AddLayer(const FVoxelSurfaceType Type, const uint16 Weight)
{
	if (NumLayers >= MaxLayers)
	{
		return false;
	}
	Layers[NumLayers++] = {Type, Weight};
	return true;
}

TOptional<FVoxelSurfaceType> FVoxelSurfaceTypeBlend::GetTopType() const
{
	if (NumLayers == 0)
	{
		return {};
	}
	int32 Best = 0;
	for (int32 Index = 1; Index < NumLayers; Index++)
	{
		// Strictly greater: the first of equal weights stays on top.
		if (Layers[Index].Weight > Layers[Best].Weight)
		{
			Best = Index;
		}
	}
	return Layers[Best].Type;
}
