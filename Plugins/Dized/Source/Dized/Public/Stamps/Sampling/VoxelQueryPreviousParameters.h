#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Runtime/VoxelGraphParameterManager.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

struct FVoxelGraphQuery;

// The request-and-reply slot through which a stamp's graph hands back the values of the stamps
// below it, so that the sparse application of the stamp does not sample them a second time. The
// application installs one per graph query; the first previous-stamps node of the graph that
// samples exactly the query's positions fills it and sets bIsComputed.
//
//     FVoxelGraphParameters::FHeightQueryPrevious& Previous = InstallHeightQueryPrevious(GraphQuery);
//     Previous.bQueryHeight = true;
//     Previous.Positions = StampPositions;
//     ... evaluate the graph ...
//     if (Previous.bIsComputed) { Use(Previous.Heights); }
//
// The record lives in the graph context's arena and is destroyed with the context; installing
// again replaces the query's record. One thread at a time, like the graph query.
namespace FVoxelGraphParameters
{
	struct FHeightQueryPrevious : FUniformParameter
	{
		bool bQueryHeight = false;
		bool bQuerySurfaceTypes = false;
		TArray<int32> MetadataIndices;
		bool bIsComputed = false;
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		TMap<int32, TSharedPtr<FVoxelBuffer>> Metadatas;
		FVoxelFloatBuffer Heights;
		FVoxelDoubleVector2DBuffer Positions;
	};

	struct FVolumeQueryPrevious : FUniformParameter
	{
		bool bQueryDistance = false;
		bool bQuerySurfaceTypes = false;
		TArray<int32> MetadataIndices;
		bool bIsComputed = false;
		TArray<FVoxelSurfaceTypeBlend> SurfaceTypes;
		TMap<int32, TSharedPtr<FVoxelBuffer>> Metadatas;
		FVoxelFloatBuffer Distances;
		FVoxelDoubleVectorBuffer Positions;
	};
}

DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FHeightQueryPrevious)
DECLARE_VOXEL_GRAPH_PARAMETER(FVoxelGraphParameters::FVolumeQueryPrevious)

// An empty record in the query's context arena, stored at the type's uniform index of the query's
// own parameter table (grown with null entries when needed).
FVoxelGraphParameters::FHeightQueryPrevious& InstallHeightQueryPrevious(FVoxelGraphQuery& Query);
FVoxelGraphParameters::FVolumeQueryPrevious& InstallVolumeQueryPrevious(FVoxelGraphQuery& Query);
