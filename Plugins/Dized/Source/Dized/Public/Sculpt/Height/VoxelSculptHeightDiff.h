#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"

struct FVoxelSculptHeightData;
class FVoxelAABBTree2D;

// The difference between two height sculpt roots, node by node: unchanged subtrees cost one
// hash comparison, only loaded nodes are descended.
//
//     const TSharedRef<const FVoxelSculptHeightDiff> Diff = FVoxelSculptHeightDiffUtilities::ComputeDiff(Base, Edited);
//     const FVoxelBulkPtr Rebased = FVoxelSculptHeightDiffUtilities::ApplyDiff(*Diff, OtherBase, 1.f);
//     if (Rebased.IsNull()) { /* both sides changed one tile: re-apply the edit instead */ }
//
// Immutable once built; any thread.
struct FVoxelSculptHeightDiff
{
	struct FNearEntry
	{
		uint8 Index = 0;
		FVoxelBulkHash OldHash;
		FVoxelBulkPtr NewChunk;
	};
	struct FMidEntry
	{
		uint8 Index = 0;
		FVoxelBulkHash OldHash;
		FVoxelBulkPtr NewChunk;
		// Empty: the whole chunk is replaced by NewChunk.
		TArray<FNearEntry> Children;
	};
	struct FFarEntry
	{
		FIntPoint Key = FIntPoint::ZeroValue;
		FVoxelBulkHash OldHash;
		FVoxelBulkPtr NewChunk;
		TArray<FMidEntry> Children;
	};

	FVoxelBulkHash BaseHash;
	FVoxelBulkPtr NewData;
	TArray<FFarEntry> Entries;
};

namespace FVoxelSculptHeightDiffUtilities
{
	// The cell boxes (max exclusive) in which the two roots differ; a chunk not loaded on one
	// side counts whole.
	TSharedRef<const FVoxelAABBTree2D> ComputeChangedBounds(const FVoxelSculptHeightData& Old, const FVoxelSculptHeightData& New);

	// Base and New are root pointers; New must be loaded.
	TSharedRef<const FVoxelSculptHeightDiff> ComputeDiff(const FVoxelBulkPtr& Base, const FVoxelBulkPtr& New);

	// Null when both sides changed one near tile, or when a base chunk that must be descended
	// into is not loaded.
	FVoxelBulkPtr ApplyDiff(const FVoxelSculptHeightDiff& Diff, const FVoxelBulkPtr& Base, float TargetPrecision);

	void ComputeBounds(FVoxelSculptHeightData& Data);
}
