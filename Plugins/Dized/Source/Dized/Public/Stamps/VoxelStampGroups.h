#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelFloatBox.h"
#include "Stamps/VoxelStampTree.h"

struct FVoxelQuery;

// The stamps of a tree that overlap a box, in application order, one group per stamp: a stamp's
// several entries are its pieces (local boxes), each with its own bounds and payload.
//
//     TVoxelStampGroups<FVoxelStampTree::FVolumeEntry> Groups;
//     GetStamps(*Tree, Query, Box, Groups);
//     for (const auto& Group : Groups) { for (const FVoxelStampTree::FVolumeEntry* Entry : Group.Entries) {...} }
//
// Searching records the tree's dependency for the box and, whatever the box, the dependencies of
// the tree's infinite stamps. The query's StopBeforeStamp and StopAfterStamp cut the list. Read-only
// on the tree, any thread.
template <typename EntryType>
struct TVoxelStampGroup
{
	const FVoxelStampRuntime* StampRuntime = nullptr;
	// A run of the list's flat array of entries.
	TConstArrayView<const EntryType*> Entries;
};

// The groups over one flat array of entry pointers, both inline for 128 hits so that a search
// allocates nothing below that. Groups point into the flat array: a list is not copied or moved.
template <typename EntryType>
class TVoxelStampGroups : public TArray<TVoxelStampGroup<EntryType>, TInlineAllocator<128>>
{
public:
	TArray<const EntryType*, TInlineAllocator<128>> FlatEntries;

	TVoxelStampGroups() = default;
	TVoxelStampGroups(const TVoxelStampGroups&) = delete;
	TVoxelStampGroups& operator=(const TVoxelStampGroups&) = delete;
};

// The tree walk every search shares: Visit(EntryIndex) for each entry whose bounds, rounded
// outward to floats, overlap the box, in tree order.
void ForEachStampTreeEntry(const FVoxelStampTree& Tree, FVoxelDependencyCollector& Collector, const FVoxelBox& Box, TFunctionRef<void(int32 EntryIndex)> Visit);

void GetStamps(const FVoxelStampTree& Tree, const FVoxelQuery& Query, const FVoxelBox& Box, TVoxelStampGroups<FVoxelStampTree::FHeightEntry>& OutGroups);
void GetStamps(const FVoxelStampTree& Tree, const FVoxelQuery& Query, const FVoxelBox& Box, TVoxelStampGroups<FVoxelStampTree::FVolumeEntry>& OutGroups);
