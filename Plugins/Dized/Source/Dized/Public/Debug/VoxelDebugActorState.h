#pragma once

#include "CoreMinimal.h"
#include "Layers/VoxelStackLayer.h"

class FVoxelDependencyTracker;
class FVoxelLayers;
class FVoxelSurfaceTypeTable;

// One picture of the voxel debug actor: the signed distances of a layer on the six faces of a
// 128-point cube grid, as a 768 x 128 image of banded colours (row j holds the six faces side by
// side), and what the sampling read. The actor fills the inputs on the game thread and runs
// Compute on a worker; nobody writes the state afterwards, so any thread may read the outputs.
//
//     const TSharedRef<FVoxelDebugActorState> State = MakeShared<FVoxelDebugActorState>();
//     State->Layers = FVoxelLayers::Get(World); State->SurfaceTypes = FVoxelSurfaceTypeTable::Get();
//     State->LocalToWorld = GridToWorld; State->Layer = FVoxelWeakStackLayer(StackLayer);
//     State->Compute();   // Colors, DependencyTracker
class FVoxelDebugActorState
{
public:
	static constexpr int32 FaceSize = 128;
	static constexpr int32 Width = 6 * FaceSize;
	static constexpr int32 Height = FaceSize;

	TSharedPtr<const FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypes;
	int32 LOD = 0;
	// From grid coordinates (0 to 127 on each axis) to world space.
	FMatrix LocalToWorld = FMatrix::Identity;
	FVoxelWeakStackLayer Layer;

	// Width x Height, row by row.
	TArray<FColor> Colors;
	TSharedPtr<const FVoxelDependencyTracker> DependencyTracker;

	// Samples the six faces at LOD and fills the outputs; on any thread.
	void Compute();

	// The banded colour of a distance, for a grid whose world units per grid unit are Scale: white
	// on the surface, orange bands outside, pale bands inside; a distance that is no value (NaN), or
	// one that makes no finite height of the grid (a zero Scale), is purple (R 169, G 7, B 228).
	static FColor GetDistanceColor(float Distance, double Scale);
};
