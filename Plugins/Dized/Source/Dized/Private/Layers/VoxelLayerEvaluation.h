#pragma once

// How a layer runtime applies the stamps it found to a layer query; shared by the height and the
// volume runtimes and the four query kinds.

#include "CoreMinimal.h"
#include "Layers/VoxelLayers.h"
#include "Query/VoxelLayerQueries.h"
#include "Stamps/VoxelStampGroups.h"
#include "Tasks/VoxelTaskContext.h"
#include "Stamps/VoxelStampTree.h"
#include "Dependencies/VoxelDependencyCollector.h"
#include "Layers/VoxelQueryDebugPoints.h"
#include "Startup/DizedConsoleVariables.h"
#include "HAL/PlatformTime.h"

namespace VoxelLayerEvaluation
{
	// The positions of one axis as a plain array of Num values (a constant buffer is expanded into Storage).
	const double* GetDense(const FVoxelDoubleBuffer& Buffer, int32 Num, TArray<double>& Storage);

	// The tree of the level, clamped to the levels there are; null without any.
	inline TSharedPtr<const FVoxelStampTree> GetStampTree(const TArray<TSharedRef<FVoxelStampTreeFuture>>& StampTrees, const int32 LOD)
	{
		if (StampTrees.Num() == 0)
		{
			return nullptr;
		}
		return StampTrees[FMath::Clamp(LOD, 0, StampTrees.Num() - 1)]->Get();
	}

	inline bool IsCancelled()
	{
		const std::atomic<bool>* CancelFlag = FVoxelTaskContext::GetCurrentCancelFlag();
		return CancelFlag && CancelFlag->load(std::memory_order_relaxed);
	}

	// The body of the layer runtimes' ApplyStampBulk and ApplyStampSparse.
	template <typename LayerRuntimeType, typename QueryType, typename HookType, typename ApplyType>
	void ApplyStampWithHooks(const LayerRuntimeType& Layer, const FVoxelStampRuntime& StampRuntime, const QueryType& Query, const HookType FVoxelQueryHooks::* Before, const HookType FVoxelQueryHooks::* After, ApplyType&& Apply)
	{
		if (IsCancelled())
		{
			return;
		}
		const FVoxelQueryHooks* Hooks = Query.Query->Hooks;
		if (Hooks && Hooks->*Before)
		{
			(Hooks->*Before)(Layer, StampRuntime, Query);
		}
		Apply();
		if (Hooks && Hooks->*After)
		{
			(Hooks->*After)(Layer, StampRuntime, Query);
		}
	}

	// One stamp on one query, through the layer's entry point of the query's kind.
	template <typename LayerRuntimeType, typename QueryType, typename PayloadType>
	void ApplyStamp(const LayerRuntimeType& Layer, const FVoxelStampRuntime& StampRuntime, const QueryType& Query, const PayloadType& Payload)
	{
		constexpr bool bHeight = std::is_same_v<LayerRuntimeType, FVoxelHeightLayerRuntime>;
		using StampRuntimeType = std::conditional_t<bHeight, FVoxelHeightStampRuntime, FVoxelVolumeStampRuntime>;
		using BulkQueryType = std::conditional_t<bHeight, FVoxelHeightBulkQuery, FVoxelVolumeBulkQuery>;
		const StampRuntimeType& Stamp = static_cast<const StampRuntimeType&>(StampRuntime);
		if constexpr (std::is_same_v<QueryType, BulkQueryType>)
		{
			Layer.ApplyStampBulk(Stamp, Query, Payload);
		}
		else
		{
			Layer.ApplyStampSparse(Stamp, Query, Payload);
		}
	}

	// A piece's bounds as the query kind clips them: XY for height queries.
	inline FVoxelBox2D GetClipBox(const FVoxelBox& Bounds, const FVoxelHeightBulkQuery&)
	{
		return FVoxelBox2D(FVector2d(Bounds.Min), FVector2d(Bounds.Max));
	}
	inline FVoxelBox2D GetClipBox(const FVoxelBox& Bounds, const FVoxelHeightSparseQuery&)
	{
		return FVoxelBox2D(FVector2d(Bounds.Min), FVector2d(Bounds.Max));
	}
	inline const FVoxelBox& GetClipBox(const FVoxelBox& Bounds, const FVoxelVolumeBulkQuery&)
	{
		return Bounds;
	}
	inline const FVoxelBox& GetClipBox(const FVoxelBox& Bounds, const FVoxelVolumeSparseQuery&)
	{
		return Bounds;
	}

	template <typename QueryType>
	void SetPrevious(FVoxelPreviousStamps& Previous, TFunction<void(const QueryType&)> Function)
	{
		if constexpr (std::is_same_v<QueryType, FVoxelHeightBulkQuery>) { Previous.HeightBulk = MoveTemp(Function); }
		if constexpr (std::is_same_v<QueryType, FVoxelHeightSparseQuery>) { Previous.HeightSparse = MoveTemp(Function); }
		if constexpr (std::is_same_v<QueryType, FVoxelVolumeBulkQuery>) { Previous.VolumeBulk = MoveTemp(Function); }
		if constexpr (std::is_same_v<QueryType, FVoxelVolumeSparseQuery>) { Previous.VolumeSparse = MoveTemp(Function); }
	}

	// Calls Visit(Part, Entry) so that every point of Query goes to the first of the group's
	// pieces whose bounds hold it, and to no other. Returns what no piece holds.
	template <typename QueryType, typename EntryType, typename LambdaType>
	TVoxelQueryParts<QueryType> ForEachPiece(const QueryType& Query, const TVoxelStampGroup<EntryType>& Group, LambdaType&& Visit)
	{
		TVoxelQueryParts<QueryType> Remaining;
		Remaining.Add(Query);
		for (const EntryType* Entry : Group.Entries)
		{
			TVoxelQueryParts<QueryType> Outside;
			for (const QueryType& Part : Remaining)
			{
				TOptional<QueryType> Inside;
				Part.Split(GetClipBox(Entry->Bounds, Query), Inside, Outside);
				if (Inside)
				{
					Visit(*Inside, *Entry);
				}
			}
			Remaining = MoveTemp(Outside);
			if (Remaining.Num() == 0)
			{
				break;
			}
		}
		return Remaining;
	}

	template <typename LayerRuntimeType, typename QueryType, typename EntryType>
	void ApplyStampsInOrder(const LayerRuntimeType& Layer, const QueryType& Query, TConstArrayView<TVoxelStampGroup<EntryType>> Groups)
	{
		for (const TVoxelStampGroup<EntryType>& Group : Groups)
		{
			if (Group.Entries.Num() == 1)
			{
				const EntryType& Entry = *Group.Entries[0];
				if (const TOptional<QueryType> Clipped = Query.Clip(GetClipBox(Entry.Bounds, Query)))
				{
					ApplyStamp(Layer, *Group.StampRuntime, *Clipped, Entry.Payload);
				}
				continue;
			}
			ForEachPiece(Query, Group, [&](const QueryType& Part, const EntryType& Entry)
			{
				ApplyStamp(Layer, *Group.StampRuntime, Part, Entry.Payload);
			});
		}
	}

	// Hands Query, with the incoming context, to what lies below the layer.
	template <typename QueryType>
	void QueryBelow(const FVoxelQuery& Context, const FVoxelHeightLayerRuntime& Layer, const QueryType& Query)
	{
		if (!Layer.LayerBelow)
		{
			return;
		}
		QueryType Copy = Query;
		Copy.Query = &Context;
		if constexpr (std::is_same_v<QueryType, FVoxelHeightBulkQuery>)
		{
			Layer.LayerBelow->QueryBulk(Copy);
		}
		else
		{
			Layer.LayerBelow->QuerySparse(Copy);
		}
	}

	template <typename QueryType>
	void QueryBelow(const FVoxelQuery& Context, const FVoxelVolumeLayerRuntime& Layer, const QueryType& Query)
	{
		if (!Layer.HeightLayer && !Layer.LayerBelow)
		{
			return;
		}
		TOptional<QueryType> Clipped = Query.Clip(Layer.Bounds);
		if (!Clipped)
		{
			return;
		}
		Clipped->Query = &Context;
		if constexpr (std::is_same_v<QueryType, FVoxelVolumeBulkQuery>)
		{
			Layer.HeightLayer ? Layer.HeightLayer->QueryVolumeBulk(*Clipped) : Layer.LayerBelow->QueryBulk(*Clipped);
		}
		else
		{
			Layer.HeightLayer ? Layer.HeightLayer->QueryVolumeSparse(*Clipped) : Layer.LayerBelow->QuerySparse(*Clipped);
		}
	}

	// The first Count groups and the layers below, on Query. Inside the last override stamp
	// nothing earlier is evaluated unless the stamp asks for it through Previous.
	template <typename LayerRuntimeType, typename QueryType, typename EntryType>
	void ApplyStamps(const FVoxelQuery& Context, const LayerRuntimeType& Layer, const QueryType& Query, TConstArrayView<TVoxelStampGroup<EntryType>> Groups, const int32 Count)
	{
		int32 OverrideIndex = -1;
		for (int32 Index = Count - 1; Index >= 0; Index--)
		{
			if (Groups[Index].StampRuntime->IsOverride())
			{
				OverrideIndex = Index;
				break;
			}
		}
		if (OverrideIndex == -1)
		{
			QueryBelow(Context, Layer, Query);
			ApplyStampsInOrder(Layer, Query, Groups.Left(Count));
			return;
		}

		FVoxelPreviousStamps Previous;
		SetPrevious<QueryType>(Previous, [&Layer, Groups, OverrideIndex](const QueryType& PreviousQuery)
		{
			ApplyStamps(*PreviousQuery.Query, Layer, PreviousQuery, Groups, OverrideIndex);
		});

		const TVoxelStampGroup<EntryType>& Group = Groups[OverrideIndex];
		const TVoxelQueryParts<QueryType> Remaining = ForEachPiece(Query, Group, [&](const QueryType& Part, const EntryType& Entry)
		{
			QueryType WithPrevious = Part;
			WithPrevious.PreviousStamps = &Previous;
			ApplyStamp(Layer, *Group.StampRuntime, WithPrevious, Entry.Payload);
		});
		for (const QueryType& Part : Remaining)
		{
			ApplyStamps(Context, Layer, Part, Groups, OverrideIndex);
		}
		ApplyStampsInOrder(Layer, Query, Groups.Slice(OverrideIndex + 1, Count - OverrideIndex - 1));
	}

	// The body every top-level query shares: the stamps over Area, applied with a context that
	// lists this layer, the layers below receiving the incoming one.
	template <typename LayerRuntimeType, typename QueryType, typename EntryType>
	void Evaluate(const LayerRuntimeType& Layer, const QueryType& Query, const FVoxelBox& Area)
	{
		const double StartTime = FPlatformTime::Seconds();
		TVoxelStampGroups<EntryType> Groups;
		if (const TSharedPtr<const FVoxelStampTree> Tree = Layer.GetStampTree(Query.Query->LOD))
		{
			GetStamps(*Tree, *Query.Query, Area, Groups);
		}
		const FVoxelQuery ChildContext = Query.Query->WithQueriedLayer(Layer.WeakStackLayer);
		QueryType Copy = Query;
		Copy.Query = &ChildContext;
		ApplyStamps(*Query.Query, Layer, Copy, TConstArrayView<TVoxelStampGroup<EntryType>>(Groups), Groups.Num());
		if (GVoxelShowAllQueries.load(std::memory_order_relaxed))
		{
			VoxelQueryDebugPoints::Draw(Query, FPlatformTime::Seconds() - StartTime);
		}
	}

	// A sparse query over many stamps is cut in two (at the middle of its bounds' longest axis)
	// until few stamps remain per part, so that each stamp only clips the positions near it.
	template <typename LayerRuntimeType, typename QueryType, typename EntryType, typename BoxType>
	bool SubdivideSparse(const LayerRuntimeType& Layer, const QueryType& Query, const FVoxelBox& Area)
	{
		constexpr int32 MaxStampsPerPart = 4;
		constexpr int32 MinPositionsPerPart = 32;
		if (Query.Num < 2 * MinPositionsPerPart)
		{
			return false;
		}
		const TSharedPtr<const FVoxelStampTree> Tree = Layer.GetStampTree(Query.Query->LOD);
		if (!Tree || Tree->NumEntries() <= MaxStampsPerPart)
		{
			return false;
		}
		int32 NumFound = 0;
		// Counting only: the dependencies are recorded by the parts' own searches.
		ForEachStampTreeEntry(*Tree, FVoxelDependencyCollector::Null, Area, [&](int32) { NumFound++; });
		if (NumFound <= MaxStampsPerPart)
		{
			return false;
		}

		const BoxType& Bounds = Query.Bounds;
		int32 Axis = 0;
		double Extent = -1;
		for (int32 Index = 0; Index < (std::is_same_v<BoxType, FVoxelBox> ? 3 : 2); Index++)
		{
			const double AxisExtent = Bounds.Max[Index] - Bounds.Min[Index];
			if (AxisExtent > Extent)
			{
				Extent = AxisExtent;
				Axis = Index;
			}
		}
		if (!(Extent > 0) || !FMath::IsFinite(Extent))
		{
			return false;
		}
		BoxType Half = Bounds;
		Half.Max[Axis] = Bounds.Min[Axis] + Extent / 2;

		TOptional<QueryType> Inside;
		TVoxelQueryParts<QueryType> Outside;
		Query.Split(Half, Inside, Outside);
		if (!Inside || Outside.Num() == 0)
		{
			return false;
		}
		Layer.QuerySparse(*Inside);
		Layer.QuerySparse(Outside[0]);
		return true;
	}
}
