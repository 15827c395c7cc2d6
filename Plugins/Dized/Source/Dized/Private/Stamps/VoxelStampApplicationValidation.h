#pragma once

// "voxel.stamp.EnableValidation": around a sparse application, what the stamp must not write is
// copied before and compared after. Surface types stay as they were when the query does not ask
// for them; a stamp that is not an override stamp leaves surface types alone without
// AffectSurfaceType and every metadata output alone without AffectMetadata. A stamp that breaks
// this is logged as a warning with its structure's name (holes in the terrain are the usual sign).

#include "CoreMinimal.h"
#include "Buffers/VoxelBuffer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Startup/DizedConsoleVariables.h"

struct FVoxelStampRuntime;

class FVoxelStampApplicationValidation
{
public:
	// Copies nothing when the console variable is off.
	FVoxelStampApplicationValidation(const FVoxelStampRuntime& StampRuntime, TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs);
	// Compares; the query's outputs as the stamp left them.
	void Check(TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, bool bQuerySurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs) const;

	template <typename QueryType, typename ApplyType>
	static void Apply(const FVoxelStampRuntime& StampRuntime, const QueryType& Query, ApplyType&& ApplyStamp)
	{
		if (!GVoxelStampEnableValidation.load(std::memory_order_relaxed))
		{
			ApplyStamp();
			return;
		}
		const FVoxelStampApplicationValidation Validation(StampRuntime, Query.SurfaceTypes, Query.MetadataOutputs);
		ApplyStamp();
		Validation.Check(Query.SurfaceTypes, Query.bQuerySurfaceTypes, Query.MetadataOutputs);
	}

private:
	const FVoxelStampRuntime& StampRuntime;
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypesBefore;
	TArray<TPair<FVoxelMetadataRef, TSharedRef<FVoxelBuffer>>> MetadataBefore;
};
