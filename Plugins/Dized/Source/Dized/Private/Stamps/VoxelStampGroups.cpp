#include "Stamps/VoxelStampGroups.h"
#include "Query/VoxelQuery.h"
#include "Dependencies/VoxelDependencyCollector.h"

void ForEachStampTreeEntry(const FVoxelStampTree& Tree, FVoxelDependencyCollector& Collector, const FVoxelBox& Box, const TFunctionRef<void(int32 EntryIndex)> Visit)
{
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

		TArray<int32, TInlineAllocator<128>> Found;
		ForEachStampTreeEntry(Tree, Query.DependencyCollector, Box, [&](const int32 EntryIndex)
		{
			Found.Add(EntryIndex);
		});
		// Entries are numbered in application order; the walk visits them in tree order.
		Found.Sort();

		for (const int32 EntryIndex : Found)
		{
			const EntryType& Entry = Entries[EntryIndex];
			if (OutGroups.Num() > 0 && OutGroups.Last().StampRuntime == Entry.StampRuntime)
			{
				OutGroups.Last().Entries.Add(&Entry);
				continue;
			}
			if (OutGroups.Num() > 0 && Query.StopAfterStamp.IsSet() && Query.StopAfterStamp(*OutGroups.Last().StampRuntime))
			{
				return;
			}
			if (Query.StopBeforeStamp.IsSet() && Query.StopBeforeStamp(*Entry.StampRuntime))
			{
				return;
			}
			TVoxelStampGroup<EntryType>& Group = OutGroups.AddDefaulted_GetRef();
			Group.StampRuntime = Entry.StampRuntime;
			Group.Entries.Add(&Entry);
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
