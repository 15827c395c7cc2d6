#pragma once

#include "CoreTypes.h"
#include "VoxelMinimal/VoxelSingleton.h"

/**
 * A singleton that also hears the render thread's frame boundaries. BeginFrame and EndFrame run
 * on the render thread from the second rendered frame after start-up on.
 */
class FVoxelRenderSingleton : public FVoxelSingleton
{
public:
	FVoxelRenderSingleton()
	{
		bIsRenderSingleton = true;
	}

	virtual void BeginFrame()
	{
	}
	virtual void EndFrame()
	{
	}
};
