#pragma once

// The debug points "voxel.ShowAllQueries" draws: one per sample of a top-level layer query,
// coloured by the time per sample.

#include "CoreMinimal.h"
#include "Query/VoxelLayerQueries.h"

namespace VoxelQueryDebugPoints
{
	// Green (fast) through yellow, orange and red to purple and black at
	// "voxel.ShowAllQueries.MaxTimeInNanoseconds" per sample and beyond.
	FLinearColor GetQueryDebugColor(int64 NumSamples, double Seconds);

	void Draw(const FVoxelHeightBulkQuery& Query, double Seconds);
	void Draw(const FVoxelHeightSparseQuery& Query, double Seconds);
	void Draw(const FVoxelVolumeBulkQuery& Query, double Seconds);
	void Draw(const FVoxelVolumeSparseQuery& Query, double Seconds);
}
