#pragma once

#include "CoreMinimal.h"

class UVoxelSurfaceTypeInterface;
class UVoxelSmartSurfaceType;

// The headless run's smart surface type Striped: a 2 x 1 voxel texture read back from an RGBA16f
// render target holding red (1, 0, 0, 1) then black (0, 0, 0, 1), and a smart surface graph giving
// Rock at R and Grass at 1 - R, R being the red of that texture sampled nearest at the point's XY
// with scale 3200 (so one texel covers 1600 units and the stripes repeat every 3200). Made in code
// and rooted until Reset. Game thread.
struct FKavriSmartSurfaceScene
{
	// Null, reported, when the texture cannot be read back.
	static UVoxelSmartSurfaceType* MakeStriped(UVoxelSurfaceTypeInterface& Rock, UVoxelSurfaceTypeInterface& Grass);
	static void Reset();
};
