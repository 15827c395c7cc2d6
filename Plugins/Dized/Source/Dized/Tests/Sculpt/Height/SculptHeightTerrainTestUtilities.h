#pragma once

// Ground under a height sculpt. Height edits leave void samples void, so a sculpt over an empty
// layer stack has nothing to flatten or raise: the tests that edit through a sculpt actor give
// its layer a flat plane first.

#include "Engine/World.h"
#include "Query/QueryTestStamps.h"
#include "Stamps/VoxelStampManager.h"

namespace SculptHeightTest
{
	// A plane at Height over +-Extent on both axes of Layer, registered in World's stamp manager.
	// It blends by Max, so it sorts under a sculpt's Override stamp of the same priority.
	inline FVoxelStampId RegisterFlatTerrain(UWorld& World, UVoxelHeightLayer* Layer, const double Height = 0., const double Extent = 100000.)
	{
		const TSharedRef<FTestPlaneStampRuntime> Plane = FTestPlaneStampRuntime::Make(Layer, EVoxelHeightBlendMode::Max, Height, 0., -Extent, Extent);
		Plane->Extent = Extent;
		FVoxelStampManager& Manager = FVoxelStampManager::Get(World);
		const FVoxelStampId Id = Manager.Register(Plane);
		Manager.FlushPendingStamps();
		return Id;
	}
}
