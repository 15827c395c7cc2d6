#pragma once

// One height modifier applied to height sculpt data: load the chunks of the edit range, decode
// their tiles into working grids, let the modifier runtime change the grids, re-encode the
// interior tiles and rebuild the chunks above them into a new root that shares every unchanged
// chunk with the old one.
//
//     FVoxelHeightSculptApply::Run(Root, Loader, RootHash, RangeMin, RangeMax, Context, Runtime)
//         .Then(EVoxelTaskThread::GameThread, [](const TSharedRef<FVoxelHeightSculptApplyResult>& Result)
//         {
//             if (Result->NewRoot) { Publish(Result->NewRoot); }   // null: not applied
//         });
//
// Run is LoadChunks, then MakeState, ApplyModifier and Build on a worker.
//
// The range (near keys, max exclusive) includes one tile of margin on every side: the modifier
// reads it and writes only the interior. Every step runs on voxel tasks; none blocks. A chunk that
// exists in the tree but fails to load makes the loaded set report a failure: its stored edits
// must not be replaced by the terrain below, so such an edit is not applied.

#include "CoreMinimal.h"
#include "Tasks/VoxelFuture.h"
#include "Serialization/VoxelBulkData.h"
#include "Buffers/VoxelBuffer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Surface/VoxelSurfaceTypeBlend.h"
#include "Sculpt/Height/VoxelHeightModifier.h"
#include "Sculpt/Height/VoxelSculptHeightData.h"
#include "Sculpt/Height/VoxelHeightSculptApplyContext.h"

class FVoxelBulkLoader;
class FVoxelHeightSculptPreviousHeights;

// The far, mid and near chunks of one edit range, loaded.
struct FVoxelHeightSculptLoadedChunks
{
	// Every chunk loaded, to keep the values alive while the edit runs.
	TArray<FVoxelBulkPtr> Chunks;
	TMap<FIntPoint, TSharedPtr<const FVoxelHeightNearChunk>> NearKeyToChunk;
	// Chunks present in the tree whose bytes were missing or corrupt.
	int32 NumFailedChunks = 0;

	bool HasFailedChunk() const
	{
		return NumFailedChunks > 0;
	}
};

struct FVoxelHeightSculptMetadataGrid
{
	TArray<float> Alphas;
	TSharedPtr<FVoxelBuffer> Values;
};

struct FVoxelHeightSculptApplyState
{
	FIntPoint SizeInTiles = FIntPoint(0, 0);
	FIntPoint SizeInSamples = FIntPoint(0, 0);
	int32 NumSamples = 0;
	FIntPoint Origin = FIntPoint(0, 0);

	// Near key relative to Origin to the loaded tile list.
	TMap<FIntPoint, FVoxelHeightSculptTileList> Tiles;

	float HeightScale = 1.f;
	float HeightOffset = 0.f;
	bool bRelative = false;
	TSharedPtr<const FVoxelHeightSculptPreviousHeights> PreviousHeights;

	// World heights, row-major, row length SizeInSamples.X; NaN where void.
	TArray<float> Heights;
	bool bHeightsModified = false;
	bool bSurfaceTypesModified = false;

	bool bHasSurfaceGrids = false;
	TArray<float> Coverage;
	TArray<FVoxelSurfaceTypeBlend> Blends;

	TMap<FVoxelMetadataRef, FVoxelHeightSculptMetadataGrid> Metadata;
	TArray<FVoxelMetadataRef> ModifiedMetadata;

	// Copied from the loaded set: the modifier is not run and Build gives the old chunks back.
	bool bLoadFailed = false;

	int32 GetIndex(const int32 X, const int32 Y) const
	{
		return X + SizeInSamples.X * Y;
	}
};

struct FVoxelHeightSculptApplyResult
{
	// Null when the edit was not applied.
	TSharedPtr<FVoxelSculptHeightData> NewRoot;
	// A chunk of the range exists but could not be loaded: applying would replace its stored
	// edits with the terrain below, so the root is left as it was.
	bool bFailedToLoad = false;
};

class FVoxelHeightSculptApply
{
public:
	// The whole edit: load, decode, apply, build; on worker tasks of the current context.
	static TVoxelFuture<FVoxelHeightSculptApplyResult> Run(
		const TSharedRef<const FVoxelSculptHeightData>& Root,
		const TSharedRef<FVoxelBulkLoader>& Loader,
		const FVoxelBulkHash& RootHash,
		const FIntPoint& RangeMin,
		const FIntPoint& RangeMax,
		const FVoxelHeightSculptApplyContext& Context,
		const TSharedRef<const FVoxelHeightModifierRuntime>& Runtime);

	// An empty loaded set, already complete, for a range of 2^30 tiles or more.
	static TVoxelFuture<FVoxelHeightSculptLoadedChunks> LoadChunks(
		const TSharedRef<const FVoxelSculptHeightData>& Root,
		const TSharedRef<FVoxelBulkLoader>& Loader,
		const FIntPoint& RangeMin,
		const FIntPoint& RangeMax,
		const FVoxelBulkHash& RootHash);

	static TSharedRef<FVoxelHeightSculptApplyState> MakeState(
		const FVoxelHeightSculptLoadedChunks& Loaded,
		const FIntPoint& RangeMin,
		const FIntPoint& RangeMax,
		const FVoxelHeightSculptApplyContext& Context);

	// Runs the runtime on the state with the grid-to-world transform and the writable box
	// (16, 16) to (W - 16, H - 16).
	static void ApplyModifier(
		FVoxelHeightSculptApplyState& State,
		const FVoxelHeightModifierRuntime& Runtime,
		const FVoxelHeightSculptApplyContext& Context);

	static TSharedRef<FVoxelSculptHeightData> Build(
		const FVoxelHeightSculptApplyState& State,
		const FVoxelSculptHeightData& Root,
		float Precision);

	// Rebuilds every far chunk overlapping CellBox (cells, max exclusive) bottom-up: near chunks
	// inside the box from NewTiles (by near key; an empty or missing tile list drops the chunk),
	// the old children outside it. Far chunks outside the box keep their pointers. Children of
	// OldFarChunks must be loaded where they overlap the box. The result is sorted and indexed.
	static FVoxelHeightFarChunkMap Merge(
		const FVoxelHeightFarChunkMap& OldFarChunks,
		const FVoxelIntBox2D& CellBox,
		const TMap<FIntPoint, FVoxelHeightSculptTileList>& NewTiles,
		float Precision);
};
