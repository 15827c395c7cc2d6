/*
 * Finds the stamp entries that touch a box and groups them by stamp in application order,
 * recording the query's dependencies on the way. GetStamps gathers indices through
 * ForEachStampTreeEntry, sorts them, and lets the query's stop callbacks cut the list short. The
 * groups are views into FlatEntries, so they hold only while that array is unchanged.
 */
#include "Stamps/VoxelStampGroups.h"
#include "Query/VoxelQuery.h"
#include "Dependencies/VoxelDependencyCollector.h"

void ForEachStampTreeEntry(const FVoxelStampTree& Tree, FVoxelDependencyCollector& Collector, const FVoxelBox& Box, const TFunctionRef<void(int32 EntryIndex)> Visit)
{
	// Recorded before the check for an empty tree, so a query that finds no stamp still depends on
	// this box.
	if (Tree.Dependency)
	{
		Collector.AddDependency(*Tree.Dependency, Box);
	}
	for (const int32 EntryIndex : Tree.InfiniteEntries)
	{
		// A height stamp reaches every Z of its columns.
		FVoxelBox DependencyBox = Box;
		if (Tree.bIsHeight)
		{
			DependencyBox.Min.Z = FVoxelBox::Infinite.Min.Z;
			DependencyBox.Max.Z = FVoxelBox::Infinite.Max.Z;
		}
		Tree.GetEntryRuntime(EntryIndex).AddDependencies(Collector, DependencyBox);
	}
	if (Tree.Tree.IsEmpty())
	{
		return;
	}
	Tree.Tree.ForEachIntersection(FVoxelFloatBox::FromDouble(Box), [&](const int32 EntryIndex)
	{
		Visit(EntryIndex);
	});
}

namespace VoxelStampGroups
{
	template <typename EntryType>
	void GetStamps(const FVoxelStampTree& Tree, const TArray<EntryType>& Entries, const FVoxelQuery& Query, const FVoxelBox& Box, TVoxelStampGroups<EntryType>& OutGroups)
	{
		OutGroups.Reset();
		OutGroups.FlatEntries.Reset();

		TArray<int32, TInlineAllocator<128>> Found;
		ForEachStampTreeEntry(Tree, Query.DependencyCollector, Box, [&](const int32 EntryIndex)
		{
			Found.Add(EntryIndex);
		});
		// Entries are numbered in application order; the walk visits them in tree order.
		Found.Sort();

		// Where each group starts in the flat array: the views are made once it is complete, as it
		// may still grow.
		TArray<int32, TInlineAllocator<128>> Starts;
		// Runs of equal runtimes form a group. If entries 2 and 3 belong to one stamp and 7 to
		// another, Starts becomes 0, 2 and the groups hold two entries and one. This relies on a
		// stamp's entries being numbered next to each other.
		for (int32 Position = 0; Position < Found.Num();)
		{
			const FVoxelStampRuntime* Runtime = Entries[Found[Position]].StampRuntime;
			// Stopping before leaves this stamp out; stopping after, below, keeps it. Both drop
			// all later stamps.
			if (Query.StopBeforeStamp.IsSet() && Query.StopBeforeStamp(*Runtime))
			{
				break;
			}
			Starts.Add(OutGroups.FlatEntries.Num());
			OutGroups.AddDefaulted_GetRef().StampRuntime = Runtime;
			for (; Position < Found.Num() && Entries[Found[Position]].StampRuntime == Runtime; Position++)
			{
				OutGroups.FlatEntries.Add(&Entries[Found[Position]]);
			}
			if (Query.StopAfterStamp.IsSet() && Query.StopAfterStamp(*Runtime))
			{
				break;
			}
		}
		for (int32 Index = 0; Index < OutGroups.Num(); Index++)
		{
			const int32 End = Index + 1 < Starts.Num() ? Starts[Index + 1] : OutGroups.FlatEntries.Num();
			OutGroups[Index].Entries = TConstArrayView<const EntryType*>(OutGroups.FlatEntries.GetData() + Starts[Index], End - Starts[Index]);
		}
	}
}

void GetStamps(const FVoxelStampTree& Tree, const FVoxelQuery& Query, const FVoxelBox& Box, TVoxelStampGroups<FVoxelStampTree::FHeightEntry>& OutGroups)
{
	VoxelStampGroups::GetStamps(Tree, Tree.HeightEntries, Query, Box, OutGroups);
}

void GetStamps(const FVoxelStampTree& Tree, const FVoxelQuery& Query, const FVoxelBox& Box, TVoxelStampGroups<FVoxelStampTree::FVolumeEntry>& OutGroups)
{
	VoxelStampGroups::GetStamps(Tree, Tree.VolumeEntries, Query, Box, OutGroups);
}
