#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelIntBox.h"
#include "Tasks/VoxelFuture.h"
#include "Tasks/VoxelSpinLock.h"
#include "Containers/VoxelHashMap.h"
#include "Serialization/VoxelBulkData.h"
#include "Sculpt/VoxelSculptChunkCore.h"
#include "Sculpt/Volume/VoxelVolumeSculptChunks.h"
#include "VoxelSculptVolumeData.generated.h"

class FVoxelAABBTree;
class FVoxelBulkLoader;

// The root of a volume sculpt: far key to far chunk, and the bounds of everything sculpted.
// Each version is immutable; an edit makes a new root sharing every untouched chunk.
//
//     FVoxelVolumeNearTileLists Tiles;
//     Tiles.Add(FIntVector(0, 0, 0), TileList);
//     const TSharedRef<FVoxelSculptVolumeData> Next = MakeShared<FVoxelSculptVolumeData>();
//     Next->Chunks = FVoxelSculptVolumeData::Update(Old.Chunks, FVoxelIntBox(FIntVector(0), FIntVector(8)), Tiles, 0.5f);
//     Next->ComputeBounds();
//     const FVoxelBulkPtr Ptr = FVoxelBulkPtr::Create(Next);
//     Next->LoadChunks(Loader, FVoxelIntBox(FIntVector(-1), FIntVector(2)), Ptr.GetHash())
//         .Then(EVoxelTaskThread::Background, [](const TSharedRef<FVoxelVolumeChunkMap>& Map) {...});
//
// Roots and chunks are read from any thread without locks. Update and ComputeBounds leave chunks
// they find unloaded as they are; LoadChunks never fails its future: what is absent or failed to
// load is missing from the map (and counted in NumFailedLoads).

using FVoxelVolumeFarChunkMap = TVoxelSculptFarChunkMap<FIntVector>;

// Near key to the new content of every near chunk of an edited box that still has content.
using FVoxelVolumeNearTileLists = TVoxelHashMap<FIntVector, FVoxelSculptTileList>;

// The near chunks of a box, by near key.
struct FVoxelVolumeChunkMap
{
	TVoxelHashMap<FIntVector, TSharedRef<const FVoxelVolumeNearChunk>> Chunks;
	// Chunks of the tree (any level) whose load completed without data: the box is not fully
	// known, and an edit over it would overwrite what could not be read.
	int32 NumFailedLoads = 0;
	FVoxelSpinLock Lock;
};

USTRUCT()
struct FVoxelSculptVolumeData : public FVoxelBulkData
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	static constexpr int32 LatestVersion = 7;

	FVoxelVolumeFarChunkMap Chunks;
	// Data voxels; all zero when the data holds nothing.
	FVoxelIntBox Bounds;

	// Version 7: far count, then per far chunk its key and pointer; loading recomputes Bounds.
	// Older roots go to the legacy reader.
	virtual void Serialize(FArchive& Ar) override;
	// The live objects of CollectReferencedObjects.
	virtual void AddReferencedObjects(FReferenceCollector& Collector) override;
	void CollectReferencedObjects(TSet<FVoxelObjectPtr>& Objects) const;

	// The far map after an edit of EditBox (data voxels): every near chunk inside it replaced by
	// NearTileLists' entry (or removed), every mid and far chunk meeting it rebuilt, all others
	// kept by pointer. Sorted and indexed. A mid or far chunk to rebuild needs itself and every
	// child loaded (LoadChunks' RebuildBox): one that lacks any is kept as it was and counted in
	// OutNumIncomplete, as a summary of some children only would differ from the full one.
	static FVoxelVolumeFarChunkMap Update(
		const FVoxelVolumeFarChunkMap& OldChunks,
		const FVoxelIntBox& EditBox,
		const FVoxelVolumeNearTileLists& NearTileLists,
		float ErrorPercentage,
		int32* OutNumIncomplete = nullptr);

	void ComputeBounds();

	// Box in near-chunk units. A box of 2^30 near chunks or more loads nothing. RebuildBox (near
	// keys, inside Box) names the near chunks an edit rewrites: every child of each mid and far
	// chunk meeting it is loaded too, so Update can rebuild them, and counts in NumFailedLoads;
	// the map still holds Box's near chunks only.
	TVoxelFuture<FVoxelVolumeChunkMap> LoadChunks(
		FVoxelBulkLoader& Loader,
		const FVoxelIntBox& Box,
		const FVoxelBulkHash& RootHash,
		const FVoxelIntBox& RebuildBox = {}) const;

	// Null when absent or not loaded.
	TSharedPtr<const FVoxelVolumeFarChunk> FindFarChunk(const FIntVector& FarKey) const;

	// The boxes (data voxels) of the chunks that differ between two roots, by hash.
	static TSharedRef<const FVoxelAABBTree> GetChangedBounds(const FVoxelSculptVolumeData& Old, const FVoxelSculptVolumeData& New);
};

// Hands the sculpt roots of versions below 7 to the legacy format reader, with Ar at the root's
// first byte; without one, such roots are refused.
using FVoxelSculptVolumeLegacyRootReader = void (*)(FArchive& Ar, FVoxelSculptVolumeData& Data);
extern DIZED_API FVoxelSculptVolumeLegacyRootReader GVoxelSculptVolumeLegacyRootReader;
