#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Runtime/VoxelGraphParameterManager.h"

// The chunk a scatter evaluation generates, as a uniform graph parameter: its own bounds, and the
// larger bounds the nodes of the evaluation ask for when they need points around it.
//
//     FVoxelGraphParameters::FPointSetChunkBounds& Chunk = Query.AddParameter<FVoxelGraphParameters::FPointSetChunkBounds>();
//     Chunk.ChunkBounds = Bounds;
//     Chunk.bTrackExtendedBounds = true;
//     Chunk.ExtendBounds(Bounds.Extend(1000));   // from a node that reads beyond the chunk
//
// A zero-filled value is a chunk of zero bounds that tracks nothing. ExtendBounds writes through
// a const value and takes no lock: the nodes of one evaluation run on its thread.
namespace FVoxelGraphParameters
{
	struct FPointSetChunkBounds : FUniformParameter
	{
		FVoxelBox ChunkBounds;
		// Meaningful only while bHasExtendedBounds.
		mutable FVoxelBox ExtendedBounds;
		mutable bool bHasExtendedBounds = false;
		bool bTrackExtendedBounds = false;

		void ExtendBounds(const FVoxelBox& Bounds) const
		{
			if (!bTrackExtendedBounds)
			{
				return;
			}
			ExtendedBounds = bHasExtendedBounds ? ExtendedBounds.Union(Bounds) : Bounds;
			bHasExtendedBounds = true;
		}
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FPointSetChunkBounds)
