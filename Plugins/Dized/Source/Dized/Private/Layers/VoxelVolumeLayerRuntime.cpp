/*
 * Evaluates one volume layer: what lies below it, either a height layer or another volume layer,
 * combined with the layer's own stamps from a tree per LOD. The bounds methods walk down through
 * the layers and gather the entries whose behavior mask matches, while the query methods pass the
 * work to the templates in VoxelLayerEvaluation. The ApplyStamp methods run a single stamp between
 * the query hooks.
 */
#include "Layers/VoxelLayers.h"
#include "Layers/VoxelLayerEvaluation.h"
#include "Stamps/VoxelStampTree.h"
#include "Stamps/VoxelStampApplicationValidation.h"

namespace VoxelLayerEvaluation
{
	bool Overlaps(const FVoxelBox& A, const FVoxelBox& B)
	{
		for (int32 Axis = 0; Axis < 3; Axis++)
		{
			// Strict comparisons, so boxes that only share a face still overlap: [0, 4] and [4, 8]
			// do, [0, 4] and [5, 8] do not.
			if (A.Max[Axis] < B.Min[Axis] || B.Max[Axis] < A.Min[Axis])
			{
				return false;
			}
		}
		return true;
	}

	// The intersection, or the zero box when the two do not overlap.
	FVoxelBox ClipBox(const FVoxelBox& Box, const FVoxelBox& Bounds)
	{
		return Overlaps(Box, Bounds) ? Box.IntersectWith(Bounds) : FVoxelBox();
	}
}

TSharedPtr<const FVoxelStampTree> FVoxelVolumeLayerRuntime::GetStampTree(const int32 LOD) const
{
	return VoxelLayerEvaluation::GetStampTree(StampTrees, LOD);
}

TOptional<FVoxelBox> FVoxelVolumeLayerRuntime::GetBounds(FVoxelDependencyCollector& Collector) const
{
	// Stays unset when neither a layer below nor a shape stamp contributes, which differs from an
	// empty box.
	TOptional<FVoxelBox> Result;
	if (HeightLayer)
	{
		Result = HeightLayer->GetBounds(Collector);
	}
	else if (LayerBelow)
	{
		Result = LayerBelow->GetBounds(Collector);
	}
	if (Result)
	{
		// Clipping comes before the stamps are added, so it cuts only what the layers below
		// report.
		Result = VoxelLayerEvaluation::ClipBox(*Result, Bounds);
	}
	// Every LOD's tree is visited because this method has no query, and so no LOD, to choose one
	// by.
	for (int32 Level = 0; Level < StampTrees.Num(); Level++)
	{
		const TSharedPtr<const FVoxelStampTree> Tree = GetStampTree(Level);
		if (!Tree)
		{
			continue;
		}
		ForEachStampTreeEntry(*Tree, Collector, FVoxelBox::Infinite, [&](const int32 EntryIndex)
		{
			if (Tree->GetEntryRuntime(EntryIndex).GetBehaviorMask() & uint8(EVoxelStampBehavior::AffectShape))
			{
				const FVoxelBox& EntryBounds = Tree->GetEntryBounds(EntryIndex);
				Result = Result ? Result->Union(EntryBounds) : EntryBounds;
			}
		});
	}
	return Result;
}

bool FVoxelVolumeLayerRuntime::IsBounded() const
{
	if (LayerBelow && LayerBelow->IsBounded())
	{
		return true;
	}
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		// One finite side on one axis is enough: a Max.Z of 5000 with every other side beyond 1e20
		// makes the layer bounded. The cell generator then gives up its height pass.
		if (Bounds.Min[Axis] > -1e20 || Bounds.Max[Axis] < 1e20)
		{
			return true;
		}
	}
	return false;
}

bool FVoxelVolumeLayerRuntime::IntersectsBounds(const FVoxelQuery& Query, const FVoxelBox& Box, const uint8 BehaviorMask) const
{
	if (!VoxelLayerEvaluation::Overlaps(Box, Bounds))
	{
		return false;
	}
	const FVoxelBox Clipped = VoxelLayerEvaluation::ClipBox(Box, Bounds);
	// The layers below are asked first and can end the search before this layer's tree is walked.
	if (HeightLayer && HeightLayer->IntersectsBounds(Query, Clipped, BehaviorMask, false))
	{
		return true;
	}
	if (LayerBelow && LayerBelow->IntersectsBounds(Query, Clipped, BehaviorMask))
	{
		return true;
	}
	const TSharedPtr<const FVoxelStampTree> Tree = GetStampTree(Query.LOD);
	if (!Tree)
	{
		return false;
	}
	bool bFound = false;
	ForEachStampTreeEntry(*Tree, Query.DependencyCollector, Box, [&](const int32 EntryIndex)
	{
		// The callback has no way to end the walk, so once an entry is found the later ones only
		// skip their tests.
		bFound = bFound
			|| ((Tree->GetEntryRuntime(EntryIndex).GetBehaviorMask() & BehaviorMask)
				&& VoxelLayerEvaluation::Overlaps(Tree->GetEntryBounds(EntryIndex), Box));
	});
	return bFound;
}

TOptional<FVoxelBox> FVoxelVolumeLayerRuntime::GetStampBounds(const FVoxelQuery& Query, const FVoxelBox& Box, const uint8 BehaviorMask) const
{
	if (!VoxelLayerEvaluation::Overlaps(Box, Bounds))
	{
		return {};
	}
	TOptional<FVoxelBox> Result;
	if (LayerBelow)
	{
		// The height layer is left out of this result. FVoxelCellGenerator::Run relies on that: it
		// samples the volume only where volume stamps reach and leaves the rest to its height
		// pass.
		Result = LayerBelow->GetStampBounds(Query, Box.IntersectWith(Bounds), BehaviorMask);
	}
	const TSharedPtr<const FVoxelStampTree> Tree = GetStampTree(Query.LOD);
	if (!Tree)
	{
		return Result;
	}
	ForEachStampTreeEntry(*Tree, Query.DependencyCollector, Box, [&](const int32 EntryIndex)
	{
		if (Tree->GetEntryRuntime(EntryIndex).GetBehaviorMask() & BehaviorMask)
		{
			const FVoxelBox& EntryBounds = Tree->GetEntryBounds(EntryIndex);
			// The whole entry box is joined in, so the result can reach past Box and callers must
			// clamp it, as BoundsToSampleBox does.
			Result = Result ? Result->Union(EntryBounds) : EntryBounds;
		}
	});
	return Result;
}

void FVoxelVolumeLayerRuntime::QueryBulk(const FVoxelVolumeBulkQuery& Query) const
{
	VoxelLayerEvaluation::Evaluate<FVoxelVolumeLayerRuntime, FVoxelVolumeBulkQuery, FVoxelStampTree::FVolumeEntry>(*this, Query, Query.GetBounds());
}

void FVoxelVolumeLayerRuntime::QuerySparse(const FVoxelVolumeSparseQuery& Query) const
{
	// True means the subdivision has already answered the query; going on would evaluate it a
	// second time.
	if (VoxelLayerEvaluation::SubdivideSparse<FVoxelVolumeLayerRuntime, FVoxelVolumeSparseQuery, FVoxelStampTree::FVolumeEntry, FVoxelBox>(*this, Query, Query.Bounds))
	{
		return;
	}
	VoxelLayerEvaluation::Evaluate<FVoxelVolumeLayerRuntime, FVoxelVolumeSparseQuery, FVoxelStampTree::FVolumeEntry>(*this, Query, Query.Bounds);
}

void FVoxelVolumeLayerRuntime::ApplyStampBulk(const FVoxelVolumeStampRuntime& StampRuntime, const FVoxelVolumeBulkQuery& Query, const FVoxelVolumeTransform& Transform) const
{
	// The stamp call sits in a lambda so that the hooks can run around it; the two member pointers
	// pick the pair meant for volume bulk queries.
	VoxelLayerEvaluation::ApplyStampWithHooks(*this, StampRuntime, Query, &FVoxelQueryHooks::BeforeVolumeBulk, &FVoxelQueryHooks::AfterVolumeBulk, [&]
	{
		StampRuntime.ApplyBulk(Query, Transform);
	});
}

void FVoxelVolumeLayerRuntime::ApplyStampSparse(const FVoxelVolumeStampRuntime& StampRuntime, const FVoxelVolumeSparseQuery& Query, const FVoxelVolumeTransform& Transform) const
{
	VoxelLayerEvaluation::ApplyStampWithHooks(*this, StampRuntime, Query, &FVoxelQueryHooks::BeforeVolumeSparse, &FVoxelQueryHooks::AfterVolumeSparse, [&]
	{
		// Sparse application also passes through the validation wrapper, inside the hooks; the
		// bulk path calls the stamp directly.
		FVoxelStampApplicationValidation::Apply(StampRuntime, Query, [&]
		{
			StampRuntime.ApplySparse(Query, Transform);
		});
	});
}
