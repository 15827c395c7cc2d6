/*
 * Answers queries on a height layer from its stamp trees and the layer below. Height queries go
 * through the shared evaluation templates, which call back into ApplyStampBulk or ApplyStampSparse
 * for each clipped stamp. Volume queries first test whether a relevant stamp is near, then
 * evaluate heights for their XY positions into a temporary buffer and let a kernel turn heights
 * and Z into distances. When that test fails they return with the outputs untouched.
 */
#include "Layers/VoxelLayers.h"
#include "Stamps/VoxelStampKernelTransforms.h"
#include "Layers/VoxelLayerEvaluation.h"
#include "Kernels/VoxelHeightLayerKernels.h"
#include "Stamps/VoxelStampTree.h"
#include "Stamps/VoxelStampApplicationValidation.h"

namespace VoxelLayerEvaluation
{
	FVoxelBox MakeColumnBox(const FVoxelBox2D& Area)
	{
		// A 2D area says nothing about height, so the column is unbounded in Z and the search
		// finds stamps at any altitude.
		return FVoxelBox(FVector(Area.Min.X, Area.Min.Y, FVoxelBox::Infinite.Min.Z), FVector(Area.Max.X, Area.Max.Y, FVoxelBox::Infinite.Max.Z));
	}

	// Extends [Min, Max] by Pad on both sides; an inverted result collapses to its midpoint.
	void PadRange(double& Min, double& Max, const double Pad)
	{
		Min -= Pad;
		Max += Pad;
		// Only a negative Pad can invert a valid range: [0, 4] padded by -3 gives [3, 1], which
		// becomes [2, 2].
		if (Max < Min)
		{
			Min = Max = (Min + Max) / 2;
		}
	}

	// The positions of one axis as a plain array of Num values (a constant buffer is expanded).
	const double* GetDense(const FVoxelDoubleBuffer& Buffer, const int32 Num, TArray<double>& Storage)
	{
		// A length of 1 is ambiguous between a constant and a single value, so it takes the
		// copying path, which is right for both. The returned pointer borrows from Buffer or from
		// Storage, and both must outlive its use.
		if (Buffer.Num() == Num && Num != 1)
		{
			return static_cast<const double*>(Buffer.GetRawData());
		}
		Storage.SetNumUninitialized(Num);
		for (int32 Index = 0; Index < Num; Index++)
		{
			Storage[Index] = Buffer[Index];
		}
		return Storage.GetData();
	}
}

TSharedPtr<const FVoxelStampTree> FVoxelHeightLayerRuntime::GetStampTree(const int32 LOD) const
{
	return VoxelLayerEvaluation::GetStampTree(StampTrees, LOD);
}

TOptional<FVoxelBox> FVoxelHeightLayerRuntime::GetBounds(FVoxelDependencyCollector& Collector) const
{
	TOptional<FVoxelBox> Result;
	if (LayerBelow)
	{
		Result = LayerBelow->GetBounds(Collector);
	}
	// All levels are merged, so the result covers the shape stamps of whichever LOD is queried
	// later. It stays unset when no level and no layer below has one.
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
				const FVoxelBox& Bounds = Tree->GetEntryBounds(EntryIndex);
				Result = Result ? Result->Union(Bounds) : Bounds;
			}
		});
	}
	return Result;
}

bool FVoxelHeightLayerRuntime::IntersectsBounds(const FVoxelQuery& Query, const FVoxelBox& Box, const uint8 BehaviorMask, const bool bPadByMaxDistance) const
{
	if (LayerBelow && LayerBelow->IntersectsBounds(Query, Box, BehaviorMask, bPadByMaxDistance))
	{
		return true;
	}
	const TSharedPtr<const FVoxelStampTree> Tree = GetStampTree(Query.LOD);
	if (!Tree)
	{
		return false;
	}
	// The pad widens both the search and the range found. With MaxDistance 5, a box over Z 0 to 10
	// and a stamp over 12 to 14, the search over -5 to 15 finds the stamp, and its padded range 7
	// to 19 overlaps the box. X and Y are not padded.
	const double Pad = bPadByMaxDistance ? MaxDistance : 0;
	FVoxelBox SearchBox = Box;
	VoxelLayerEvaluation::PadRange(SearchBox.Min.Z, SearchBox.Max.Z, Pad);

	// The range starts inverted, so it stays inverted when no entry matches the mask.
	double RangeMin = 1e30;
	double RangeMax = -1e30;
	ForEachStampTreeEntry(*Tree, Query.DependencyCollector, SearchBox, [&](const int32 EntryIndex)
	{
		if (Tree->GetEntryRuntime(EntryIndex).GetBehaviorMask() & BehaviorMask)
		{
			const FVoxelBox& Bounds = Tree->GetEntryBounds(EntryIndex);
			RangeMin = FMath::Min(RangeMin, Bounds.Min.Z);
			RangeMax = FMath::Max(RangeMax, Bounds.Max.Z);
		}
	});
	// This test has to come before the padding: PadRange would collapse the untouched range to its
	// midpoint 0, and a box around Z 0 would then count as a hit.
	if (!FMath::IsFinite(RangeMin) || !FMath::IsFinite(RangeMax) || RangeMax < RangeMin)
	{
		return false;
	}
	VoxelLayerEvaluation::PadRange(RangeMin, RangeMax, Pad);
	// The stamps are merged into one interval, so a box in the gap between two of them also
	// returns true.
	return Box.Min.Z <= RangeMax && RangeMin <= Box.Max.Z;
}

TOptional<FVoxelBox2D> FVoxelHeightLayerRuntime::GetStampBounds(const FVoxelQuery& Query, const FVoxelBox2D& Area, const uint8 BehaviorMask) const
{
	TOptional<FVoxelBox2D> Result;
	if (LayerBelow)
	{
		Result = LayerBelow->GetStampBounds(Query, Area, BehaviorMask);
	}
	const TSharedPtr<const FVoxelStampTree> Tree = GetStampTree(Query.LOD);
	if (!Tree)
	{
		// Without a tree for this LOD, the bounds of the layer below still count.
		return Result;
	}
	ForEachStampTreeEntry(*Tree, Query.DependencyCollector, VoxelLayerEvaluation::MakeColumnBox(Area), [&](const int32 EntryIndex)
	{
		if (Tree->GetEntryRuntime(EntryIndex).GetBehaviorMask() & BehaviorMask)
		{
			// The whole bounds of a stamp are merged, not clipped to Area, so the result can reach
			// beyond it.
			const FVoxelBox& Bounds = Tree->GetEntryBounds(EntryIndex);
			const FVoxelBox2D Bounds2D(FVector2d(Bounds.Min), FVector2d(Bounds.Max));
			Result = Result ? Result->Union(Bounds2D) : Bounds2D;
		}
	});
	return Result;
}

void FVoxelHeightLayerRuntime::QueryBulk(const FVoxelHeightBulkQuery& Query) const
{
	VoxelLayerEvaluation::Evaluate<FVoxelHeightLayerRuntime, FVoxelHeightBulkQuery, FVoxelStampTree::FHeightEntry>(*this, Query, VoxelLayerEvaluation::MakeColumnBox(Query.GetBounds()));
}

void FVoxelHeightLayerRuntime::QuerySparse(const FVoxelHeightSparseQuery& Query) const
{
	const FVoxelBox Area = VoxelLayerEvaluation::MakeColumnBox(Query.Bounds);
	// A true result means both halves have already been answered through QuerySparse, which may
	// cut them again; evaluating here as well would apply the stamps twice.
	if (VoxelLayerEvaluation::SubdivideSparse<FVoxelHeightLayerRuntime, FVoxelHeightSparseQuery, FVoxelStampTree::FHeightEntry, FVoxelBox2D>(*this, Query, Area))
	{
		return;
	}
	VoxelLayerEvaluation::Evaluate<FVoxelHeightLayerRuntime, FVoxelHeightSparseQuery, FVoxelStampTree::FHeightEntry>(*this, Query, Area);
}

void FVoxelHeightLayerRuntime::QueryVolumeBulk(const FVoxelVolumeBulkQuery& Query) const
{
	if (!Query.Indices.IsValid() || !IntersectsBounds(*Query.Query, Query.GetBounds(), uint8(EVoxelStampBehavior::AffectShape), true))
	{
		return;
	}
	const FVoxelIntBox2D Indices2D(FIntPoint(Query.Indices.Min.X, Query.Indices.Min.Y), FIntPoint(Query.Indices.Max.X, Query.Indices.Max.Y));
	const FIntPoint Size = Indices2D.Max - Indices2D.Min;
	TArray<float> Heights;
	Heights.SetNumUninitialized(Size.X * Size.Y);

	// The buffer is still uninitialised here, so a provider that returns true must have written
	// every height.
	const bool bProvided = Query.HeightProvider.Function && Query.HeightProvider.Function(Query.HeightProvider.Context, Heights, Indices2D);
	if (!bProvided)
	{
		// All bytes 0xFF make each float a NaN, which marks heights no stamp has set. Filling
		// after the provider declined also wipes anything it wrote before giving up.
		FMemory::Memset(Heights.GetData(), 0xFF, Heights.Num() * sizeof(float));
		// The start moves to the first queried index so that it lands in element 0: with Start.X
		// 100, Step 2 and Min.X 3, the heights begin at 106.
		const FVoxelHeightBulkQuery HeightQuery(*Query.Query, Heights, FVector2d(Query.Start) + FVector2d(Indices2D.Min) * Query.Step, Size, Query.Step);
		QueryBulk(HeightQuery);
	}

	const VoxelKernels::FVoxelVolumeBulkQuery KernelQuery = VoxelStampKernelTransforms::ToKernel(Query);
	VoxelHeightLayer_HeightToVolume_Dense(KernelQuery, Heights.GetData(), MaxDistance);
}

void FVoxelHeightLayerRuntime::QueryVolumeSparse(const FVoxelVolumeSparseQuery& Query) const
{
	if (Query.Num <= 0)
	{
		return;
	}
	// The mask grows with what is asked for, so a stamp that only affects surface types or
	// metadata is not rejected by the bounds test.
	uint8 Mask = uint8(EVoxelStampBehavior::AffectShape);
	if (Query.bQuerySurfaceTypes)
	{
		Mask |= uint8(EVoxelStampBehavior::AffectSurfaceType);
	}
	if (Query.MetadatasToQuery.Num() > 0)
	{
		Mask |= uint8(EVoxelStampBehavior::AffectMetadata);
	}
	if (!IntersectsBounds(*Query.Query, Query.Bounds, Mask, true))
	{
		return;
	}

	// Laid out like the outputs, so that the height query writes at the same slots.
	TArray<float> Heights;
	Heights.SetNumUninitialized(Query.Distances.Num());
	FMemory::Memset(Heights.GetData(), 0xFF, Heights.Num() * sizeof(float));

	FVoxelHeightSparseQuery HeightQuery;
	HeightQuery.Query = Query.Query;
	HeightQuery.Num = Query.Num;
	// Surface types and metadata are written straight into the caller's outputs by the height
	// query; only the heights need converting afterwards.
	HeightQuery.SurfaceTypes = Query.SurfaceTypes;
	HeightQuery.MetadataOutputs = Query.MetadataOutputs;
	HeightQuery.Indices = Query.Indices;
	HeightQuery.bQuerySurfaceTypes = Query.bQuerySurfaceTypes;
	HeightQuery.MetadatasToQuery = Query.MetadatasToQuery;
	HeightQuery.Heights = Heights;
	HeightQuery.Positions.X = Query.Positions.X;
	HeightQuery.Positions.Y = Query.Positions.Y;
	HeightQuery.Bounds = FVoxelBox2D(FVector2d(Query.Bounds.Min), FVector2d(Query.Bounds.Max));
	QuerySparse(HeightQuery);

	// These arrays back the raw pointers in KernelQuery and must stay alive until the kernel
	// returns.
	TArray<double> X, Y, Z;
	VoxelKernels::FVoxelVolumeSparseQuery KernelQuery;
	KernelQuery.Distances = Query.Distances.GetData();
	KernelQuery.Num = Query.Num;
	KernelQuery.X = VoxelLayerEvaluation::GetDense(Query.Positions.X, Query.Num, X);
	KernelQuery.Y = VoxelLayerEvaluation::GetDense(Query.Positions.Y, Query.Num, Y);
	KernelQuery.Z = VoxelLayerEvaluation::GetDense(Query.Positions.Z, Query.Num, Z);
	KernelQuery.OutputIndices = Query.Indices ? static_cast<const int32*>(Query.Indices->GetRawData()) : nullptr;
	VoxelHeightLayer_HeightToVolume_Sparse(KernelQuery, Heights.GetData(), MaxDistance);
}

void FVoxelHeightLayerRuntime::ApplyStampBulk(const FVoxelHeightStampRuntime& StampRuntime, const FVoxelHeightBulkQuery& Query, const FVoxelHeightTransform& Transform) const
{
	VoxelLayerEvaluation::ApplyStampWithHooks(*this, StampRuntime, Query, &FVoxelQueryHooks::BeforeHeightBulk, &FVoxelQueryHooks::AfterHeightBulk, [&]
	{
		StampRuntime.ApplyBulk(Query, Transform);
	});
}

void FVoxelHeightLayerRuntime::ApplyStampSparse(const FVoxelHeightStampRuntime& StampRuntime, const FVoxelHeightSparseQuery& Query, const FVoxelHeightTransform& Transform) const
{
	VoxelLayerEvaluation::ApplyStampWithHooks(*this, StampRuntime, Query, &FVoxelQueryHooks::BeforeHeightSparse, &FVoxelQueryHooks::AfterHeightSparse, [&]
	{
		// Validation wraps only the application itself, so the hook before it has already run and
		// the one after it sees the finished result.
		FVoxelStampApplicationValidation::Apply(StampRuntime, Query, [&]
		{
			StampRuntime.ApplySparse(Query, Transform);
		});
	});
}
