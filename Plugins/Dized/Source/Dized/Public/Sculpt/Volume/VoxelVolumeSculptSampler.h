#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"
#include "Stamps/VoxelStamp.h"
#include "Stamps/VoxelVolumeStamp.h"
#include "Stamps/VoxelStampTransforms.h"

class FVoxelBulkLoader;
struct FVoxelSculptTileList;
struct FVoxelSculptVolumeData;
struct FVoxelVolumeSparseQuery;

// Answers one sparse query of a volume sculpt stamp from the sculpt's chunks at one level (2 near,
// 1 mid, 0 far), on the evaluating worker:
//
//     FVoxelVolumeSculptSampler::SampleSculptData(*Data, Loader, Query, Transform, Behavior,
//         BlendMode, Scale, bApplyOnVoid, Stamp.GetLevel(Query.Query->LOD), RootHash);
//
// Chunks that are not usable in this state are requested through Loader with a hint naming them,
// and the whole query samples the next coarser level meanwhile (near to mid, mid to far); when the
// loads end, the "Sculpt Chunk Loader" dependency added to the query is invalidated so that the
// world computes again. Nothing waits on a load.
//
// A chunk whose load gave no data counts as absent without asking again (it would complete at
// once and have the world recompute every frame); it is reported once per root. At the mid and
// far levels one more chunk is gathered on the low side of each axis, since those samples sit at
// cell centres and a position reads the chunk below its own.
struct FVoxelVolumeSculptSampler
{
	struct FChunk
	{
		FIntVector Key;
		const FVoxelSculptTileList* TileList = nullptr;
	};

	static void SampleSculptData(
		const FVoxelSculptVolumeData& Data,
		const TSharedPtr<FVoxelBulkLoader>& BulkLoader,
		const FVoxelVolumeSparseQuery& Query,
		const FVoxelVolumeTransform& Transform,
		EVoxelStampBehavior Behavior,
		EVoxelVolumeBlendMode BlendMode,
		float Scale,
		bool bApplyOnVoid,
		int32 Level,
		const FVoxelBulkHash& RootHash);

	// The second half: blends the given chunks of one level into the query's distances, surface
	// types and metadata, each pass only when Behavior and the query ask for it.
	static void Sample(
		TConstArrayView<FChunk> Chunks,
		int32 Level,
		const FVoxelVolumeSparseQuery& Query,
		const FVoxelVolumeTransform& Transform,
		EVoxelStampBehavior Behavior,
		EVoxelVolumeBlendMode BlendMode,
		float Scale,
		bool bApplyOnVoid);

	// For data-voxel bounds [Lo, Hi] of one axis, the inclusive key ranges gathered, by level.
	static void GetKeyRanges(int32 Lo, int32 Hi, int32 (&OutMin)[3], int32 (&OutMax)[3]);
};
