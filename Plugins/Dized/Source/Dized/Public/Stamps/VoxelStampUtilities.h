#pragma once

#include "CoreMinimal.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Stamps/Sampling/VoxelQueryPreviousParameters.h"

struct FVoxelStampRuntime;
struct FVoxelHeightSparseQuery;
struct FVoxelVolumeSparseQuery;

// What a sparse stamp application asks of the stamps below before it runs the stamp: the outputs
// the stamp will not write itself, so that the previous-value slot requests only those.
//
//     FVoxelStampUtilities::CollectUnwrittenOutputs(Previous, Query, Runtime, bAlphaIsOne, bSurfaceComplete, Overrides);
//     if (Previous.bQuerySurfaceTypes || !Previous.MetadataIndices.IsEmpty()) {...}
//
// Surface types stay asked for (when the query asks) unless the stamp affects them, its alpha is
// one everywhere and its surface is complete. Every metadata the query asks for stays, as its
// registry index, except, when the stamp affects metadata with an alpha of one, those it overrides.
// Any thread.
namespace FVoxelStampUtilities
{
	void CollectUnwrittenOutputs(
		FVoxelGraphParameters::FHeightQueryPrevious& Record,
		const FVoxelHeightSparseQuery& Query,
		const FVoxelStampRuntime& StampRuntime,
		bool bAlphaIsOne,
		bool bSurfaceComplete,
		TConstArrayView<FVoxelMetadataRef> OverriddenMetadatas);

	void CollectUnwrittenOutputs(
		FVoxelGraphParameters::FVolumeQueryPrevious& Record,
		const FVoxelVolumeSparseQuery& Query,
		const FVoxelStampRuntime& StampRuntime,
		bool bAlphaIsOne,
		bool bSurfaceComplete,
		TConstArrayView<FVoxelMetadataRef> OverriddenMetadatas);
}
