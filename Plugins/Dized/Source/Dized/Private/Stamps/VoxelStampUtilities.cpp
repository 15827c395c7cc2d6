/*
 * Decides which of a query's surface types and metadata are still wanted from the previous stamps
 * once the given stamp has written its own. The height and volume overloads forward to one
 * template, which relies on both record types having the same two fields and fills them on each
 * call.
 */
#include "Stamps/VoxelStampUtilities.h"

#include "Metadata/VoxelMetadataRegistry.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampRuntime.h"

namespace
{
	template <typename RecordType, typename QueryType>
	void Collect(
		RecordType& Record,
		const QueryType& Query,
		const FVoxelStampRuntime& StampRuntime,
		const bool bAlphaIsOne,
		const bool bSurfaceComplete,
		const TConstArrayView<FVoxelMetadataRef> OverriddenMetadatas)
	{
		const EVoxelStampBehavior Behavior = StampRuntime.GetStamp().Behavior;
		// All three conditions must hold: with an alpha other than one or an incomplete surface,
		// the previous surface types are still queried.
		const bool bWritesSurfaceTypes = EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectSurfaceType) && bAlphaIsOne && bSurfaceComplete;
		Record.bQuerySurfaceTypes = Query.bQuerySurfaceTypes && !bWritesSurfaceTypes;

		const bool bWritesMetadata = EnumHasAnyFlags(Behavior, EVoxelStampBehavior::AffectMetadata) && bAlphaIsOne;
		// Indices from an earlier use of the record must not leak into this one.
		Record.MetadataIndices.Reset();
		for (const FVoxelMetadataRef& Metadata : Query.MetadatasToQuery)
		{
			// If indices 3 and 5 are queried and only 5 is overridden, the record gets 3; when the
			// stamp does not write metadata, it gets both.
			if (bWritesMetadata && OverriddenMetadatas.Contains(Metadata))
			{
				continue;
			}
			Record.MetadataIndices.Add(Metadata.Index);
		}
	}
}

void FVoxelStampUtilities::CollectUnwrittenOutputs(
	FVoxelGraphParameters::FHeightQueryPrevious& Record,
	const FVoxelHeightSparseQuery& Query,
	const FVoxelStampRuntime& StampRuntime,
	const bool bAlphaIsOne,
	const bool bSurfaceComplete,
	const TConstArrayView<FVoxelMetadataRef> OverriddenMetadatas)
{
	Collect(Record, Query, StampRuntime, bAlphaIsOne, bSurfaceComplete, OverriddenMetadatas);
}

void FVoxelStampUtilities::CollectUnwrittenOutputs(
	FVoxelGraphParameters::FVolumeQueryPrevious& Record,
	const FVoxelVolumeSparseQuery& Query,
	const FVoxelStampRuntime& StampRuntime,
	const bool bAlphaIsOne,
	const bool bSurfaceComplete,
	const TConstArrayView<FVoxelMetadataRef> OverriddenMetadatas)
{
	Collect(Record, Query, StampRuntime, bAlphaIsOne, bSurfaceComplete, OverriddenMetadatas);
}
