#pragma once

#include "CoreMinimal.h"
#include "Serialization/VoxelBulkData.h"

// The chunks by which one version of a volume sculpt differs from another, found by comparing
// hashes level by level; a client applies it to re-base a predicted version onto a newer
// confirmed one without running its modifiers again. It never leaves the process.
//
//     const TSharedRef<const FVoxelVolumeSculptDelta> Delta = FVoxelVolumeSculptDelta::Create(Before, After);
//     const FVoxelBulkPtr Rebased = FVoxelVolumeSculptDelta::Apply(*Delta, Confirmed, 0.5f);
//     if (Rebased.IsNull()) { /* the prediction no longer fits: drop it */ }
//
// Built from and applied to loaded roots on any task; it reads immutable chunks only and holds
// references on the new chunks. Chunks that are not loaded are never loaded here: a side that
// is not loaded is not compared, and a current chunk that would have to be descended into while
// not loaded, or rebuilt while a child of it is not loaded, makes Apply fail.
struct FVoxelVolumeSculptDelta
{
	struct FNearEntry
	{
		uint16 ChildIndex = 0;
		// All zero when there was none.
		FVoxelBulkHash OldHash;
		// Null when removed.
		FVoxelBulkPtr NewChunk;
	};
	struct FMidEntry
	{
		uint16 ChildIndex = 0;
		FVoxelBulkHash OldHash;
		FVoxelBulkPtr NewChunk;
		// Ascending child index; only when both chunks exist, differ and were loaded.
		TArray<FNearEntry> Children;
	};
	struct FFarEntry
	{
		FIntVector Key = FIntVector::ZeroValue;
		FVoxelBulkHash OldHash;
		FVoxelBulkPtr NewChunk;
		TArray<FMidEntry> Children;
	};

	FVoxelBulkHash OldHash;
	FVoxelBulkPtr NewData;
	// Ascending key (X, then Y, then Z).
	TArray<FFarEntry> Entries;

	// Old and New are loaded FVoxelSculptVolumeData roots.
	static TSharedRef<const FVoxelVolumeSculptDelta> Create(const FVoxelBulkPtr& Old, const FVoxelBulkPtr& New);

	// The new root, or null when the delta does not fit Current (a loaded root).
	static FVoxelBulkPtr Apply(const FVoxelVolumeSculptDelta& Delta, const FVoxelBulkPtr& Current, float ErrorPercentage);
};
