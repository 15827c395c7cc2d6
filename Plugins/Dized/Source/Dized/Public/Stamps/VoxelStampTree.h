#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Trees/VoxelAABBTree.h"
#include "Dependencies/VoxelDependency.h"
#include "Stamps/VoxelStampRuntime.h"
#include "Stamps/VoxelStampTransforms.h"

class FVoxelLayerStamps;

// The stamps of one layer at one level of detail, in application order, with a bounding-box tree
// over their bounds. Immutable once built and shared by every snapshot that holds it; the tree of
// the layer below at the same level is kept in TreeBelow. Built on a worker (Build), read on any
// thread.
//
//     const TSharedPtr<const FVoxelStampTree> Tree = Runtime->StampTrees[LOD]->Get();
//     Tree->Tree.ForEachIntersection(FVoxelFloatBox::FromDouble(Box), [&](int32 EntryIndex) {...});
//
// Application order: priority, then the blend order (height Max, Min, Override; volume Intersect,
// Additive, Subtractive, Override), then the stamp's position in the layers' space (Z, X, Y; a NaN
// coordinate after every number), then the stamp hash. A volume stamp applied before an Intersect
// stamp is cut to the Intersect stamp's bounds, and left out when nothing of it remains.
class FVoxelStampTree
{
public:
	template <typename PayloadType>
	struct TEntry
	{
		const FVoxelStampRuntime* StampRuntime = nullptr;
		// Which of the runtime's local boxes this entry stands for.
		int32 BoxIndex = 0;
		PayloadType Payload;
		FVoxelBox Bounds;
	};
	using FHeightEntry = TEntry<FVoxelHeightTransform>;
	using FVolumeEntry = TEntry<FVoxelVolumeTransform>;

	bool bIsHeight = false;
	TSharedPtr<FVoxelDependency> Dependency;
	// One of the two, by bIsHeight. All entries of one stamp are consecutive.
	TArray<FHeightEntry> HeightEntries;
	TArray<FVolumeEntry> VolumeEntries;
	// Payload: the entry index.
	FVoxelAABBTree Tree{12, 1};
	// Entries whose runtime IsInfinite, in entry order.
	TArray<int32> InfiniteEntries;
	TArray<TSharedRef<const FVoxelStampRuntime>> Stamps;
	TSharedPtr<const FVoxelStampTree> TreeBelow;

	int32 NumEntries() const
	{
		return bIsHeight ? HeightEntries.Num() : VolumeEntries.Num();
	}
	const FVoxelBox& GetEntryBounds(int32 Index) const
	{
		return bIsHeight ? HeightEntries[Index].Bounds : VolumeEntries[Index].Bounds;
	}
	const FVoxelStampRuntime& GetEntryRuntime(int32 Index) const
	{
		return bIsHeight ? *HeightEntries[Index].StampRuntime : *VolumeEntries[Index].StampRuntime;
	}

	// Worker thread; Stamps are the layer's stamps whose level range holds Level.
	static TSharedRef<const FVoxelStampTree> Build(const FVoxelLayerStamps& LayerStamps, int32 Level, TArray<TSharedRef<const FVoxelStampRuntime>> Stamps, const TSharedPtr<const FVoxelStampTree>& Below);
};
