/*
 * Narrows height and volume queries to a box, or splits them into an inside part and outside
 * parts, for regular grids (bulk) and loose points (sparse). A bulk query turns the box into an
 * index range and changes only its Indices; a sparse query compares its Bounds first and copies
 * points only when that does not settle the matter. The parts keep the output views of the query
 * they came from, so a grid keeps Start and strides, and a cut point carries its output slot in
 * Indices. The Clip and Split methods forward to templates shared by 2D and 3D, and
 * ApplyPreviousStamps hands a copy of the query to a stored function.
 */
#include "Query/VoxelLayerQueries.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

namespace VoxelLayerQueries
{
	// [OutFirst, OutEnd) on one axis: the grid indices whose position Start + Step * i lies in
	// [BoxMin, BoxMax], both faces inclusive. a and b are clamped to the index range +-1 in double
	// first: a box far outside the grid (a sphere of radius 1e12) would overflow int32, and the
	// clamp changes nothing of the result against [IndexMin, IndexMax).
	void GetIndexRange(const double Start, const float Step, const double BoxMin, const double BoxMax, const int32 IndexMin, const int32 IndexMax, int32& OutFirst, int32& OutEnd)
	{
		const double InvStep = 1. / double(Step);
		const double Low = double(IndexMin) - 1;
		const double High = double(IndexMax) + 1;
		const auto Clamp = [&](const double Value)
		{
			return Value < Low ? Low : Value > High ? High : Value;
		};
		// Box faces in index units. Start 0, Step 100 and a box of 150 to 400 give 1.5 and 4, so
		// the result is [2, 5): the positions 200, 300 and 400.
		const double A = (BoxMin - Start) * InvStep;
		const double B = (BoxMax - Start) * InvStep;
		// Clamp lets NaN through, since both of its comparisons fail, and converting NaN to int32
		// is undefined. This test must therefore come first; it yields an empty range.
		if (FMath::IsNaN(A) || FMath::IsNaN(B))
		{
			OutFirst = IndexMin;
			OutEnd = IndexMin;
			return;
		}
		// A negative Step swaps the two faces, hence Min and Max. A box between two grid
		// positions, say 1.1 to 1.9 in index units, gives [2, 2), which is empty.
		OutFirst = int32(FMath::CeilToDouble(Clamp(FMath::Min(A, B))));
		OutEnd = int32(FMath::FloorToDouble(Clamp(FMath::Max(A, B)))) + 1;
	}

	// The Box's index range on every axis, before it is intersected with the query's.
	template <int32 Dimension, typename IntBoxType, typename QueryType, typename BoxType>
	IntBoxType GetIndexRange(const QueryType& Query, const BoxType& Box)
	{
		IntBoxType Result;
		for (int32 Axis = 0; Axis < Dimension; Axis++)
		{
			// The end lands in Result.Max, so the box is half-open like Query.Indices. It can
			// still reach outside the query: a box wholly below the grid clamps to [IndexMin - 1,
			// IndexMin), which becomes empty only once intersected.
			GetIndexRange(Query.Start[Axis], Query.Step, Box.Min[Axis], Box.Max[Axis], Query.Indices.Min[Axis], Query.Indices.Max[Axis], Result.Min[Axis], Result.Max[Axis]);
		}
		return Result;
	}

	// One empty axis is enough to leave no grid index. The test is >= because a box with Min above
	// Max must count as empty too.
	bool IsEmpty(const FVoxelIntBox2D& Box)
	{
		return Box.Min.X >= Box.Max.X || Box.Min.Y >= Box.Max.Y;
	}
	bool IsEmpty(const FVoxelIntBox& Box)
	{
		return Box.Min.X >= Box.Max.X || Box.Min.Y >= Box.Max.Y || Box.Min.Z >= Box.Max.Z;
	}

	// The 2D infinite box spans +-1e30: a little slack for one that went through a transform.
	bool IsInfiniteForBulk(const FVoxelBox2D& Box)
	{
		constexpr double Threshold = 1e30 - 1000;
		return Box.Min.X <= -Threshold && Box.Min.Y <= -Threshold && Box.Max.X >= Threshold && Box.Max.Y >= Threshold;
	}
	bool IsInfiniteForBulk(const FVoxelBox& Box)
	{
		return Box.IsInfinite();
	}

	// Only Indices changes: Start, Step, strides and the output view are copied as they are, so an
	// index still means the same position after any number of clips. The result is unset when no
	// index is left.
	template <int32 Dimension, typename IntBoxType, typename QueryType, typename BoxType>
	TOptional<QueryType> ClipBulk(const QueryType& Query, const BoxType& Box)
	{
		// An infinite box returns the query as it is, before any index arithmetic and without the
		// test for emptiness.
		if (IsInfiniteForBulk(Box))
		{
			return Query;
		}
		const IntBoxType Range = GetIndexRange<Dimension, IntBoxType>(Query, Box).IntersectWith(Query.Indices);
		if (IsEmpty(Range))
		{
			return {};
		}
		QueryType Result = Query;
		Result.Indices = Range;
		return Result;
	}

	// OutInside is written only when something lies inside, so the caller must pass it unset to be
	// able to tell. Outside parts are added to OutOutside, which is not cleared here.
	template <int32 Dimension, typename IntBoxType, typename QueryType, typename BoxType>
	void SplitBulk(const QueryType& Query, const BoxType& Box, TOptional<QueryType>& OutInside, TVoxelQueryParts<QueryType>& OutOutside)
	{
		if (IsInfiniteForBulk(Box))
		{
			OutInside = Query;
			return;
		}
		const IntBoxType Range = GetIndexRange<Dimension, IntBoxType>(Query, Box);
		const IntBoxType Inside = Range.IntersectWith(Query.Indices);
		if (!IsEmpty(Inside))
		{
			OutInside = Query;
			OutInside->Indices = Inside;
		}
		TArray<IntBoxType> Parts;
		// What remains around a box is not one box in general, so it comes back as several. Each
		// becomes a query of its own that differs from the source only in Indices.
		Query.Indices.Difference(Range, Parts);
		for (const IntBoxType& Part : Parts)
		{
			OutOutside.Add_GetRef(Query).Indices = Part;
		}
	}

	// Raw reads of the position components: buffer element access is virtual, too slow for the
	// loops that split every position of a query.
	template <int32 Dimension>
	struct TCoordinates
	{
		// These point into the buffers given to the constructor and own nothing, so the positions
		// must outlive this object.
		const double* Data[Dimension];
		int32 Mask[Dimension];

		template <typename PositionsType>
		explicit TCoordinates(const PositionsType& Positions)
		{
			// The Z entry is filled under if constexpr because the 2D positions type need not have
			// a Z member.
			const FVoxelDoubleBuffer* Buffers[3] = {&Positions.X, &Positions.Y, nullptr};
			if constexpr (Dimension == 3)
			{
				Buffers[2] = &Positions.Z;
			}
			for (int32 Axis = 0; Axis < Dimension; Axis++)
			{
				Data[Axis] = static_cast<const double*>(Buffers[Axis]->GetRawData());
				Mask[Axis] = Buffers[Axis]->GetIndexMask();
			}
		}
		FORCEINLINE double Get(const int32 Axis, const int32 Index) const
		{
			// The mask lets a component that stores a single constant be read like a full one:
			// with mask 0, index 7 reads element 0; with all bits set, it reads element 7. The
			// index is not range checked.
			return Data[Axis][Index & Mask[Axis]];
		}
	};

	// Gives the tight box around the points, one axis at a time. Query.Num and Query.Positions
	// must already be set; without positions the result is a default box.
	template <int32 Dimension, typename QueryType, typename BoxType>
	BoxType ComputeBounds(const QueryType& Query)
	{
		if (Query.Positions.X.Num() == 0)
		{
			return BoxType();
		}
		const TCoordinates<Dimension> Coordinates(Query.Positions);
		BoxType Bounds;
		for (int32 Axis = 0; Axis < Dimension; Axis++)
		{
			// Starting from the opposite extremes lets the first ordinary value replace both. The
			// values 3, NaN and -2 end as Min -2 and Max 3.
			double Min = TNumericLimits<double>::Max();
			double Max = TNumericLimits<double>::Lowest();
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				// NaN coordinates fail both tests and are left out.
				const double Value = Coordinates.Get(Axis, Index);
				Min = Value < Min ? Value : Min;
				Max = Value > Max ? Value : Max;
			}
			// If an axis had only NaN values, Min is still above Max; that axis then keeps the
			// default of the box instead of the two extremes.
			if (Min <= Max)
			{
				Bounds.Min[Axis] = Min;
				Bounds.Max[Axis] = Max;
			}
		}
		return Bounds;
	}

	// Shared faces count as contained, in line with the inclusive point test in CutSparse. The
	// comparison is negated so that a NaN bound answers false.
	template <int32 Dimension, typename BoxType>
	bool ContainsBox(const BoxType& Outer, const BoxType& Inner)
	{
		for (int32 Axis = 0; Axis < Dimension; Axis++)
		{
			if (!(Inner.Min[Axis] >= Outer.Min[Axis] && Outer.Max[Axis] >= Inner.Max[Axis]))
			{
				return false;
			}
		}
		return true;
	}

	// The zero box when the two do not overlap.
	template <int32 Dimension, typename BoxType>
	BoxType IntersectOrZero(const BoxType& A, const BoxType& B)
	{
		BoxType Result;
		for (int32 Axis = 0; Axis < Dimension; Axis++)
		{
			Result.Min[Axis] = FMath::Max(A.Min[Axis], B.Min[Axis]);
			Result.Max[Axis] = FMath::Min(A.Max[Axis], B.Max[Axis]);
			// One axis without overlap discards the axes already computed. Boxes that only touch
			// pass, with Min equal to Max on that axis.
			if (!(Result.Min[Axis] <= Result.Max[Axis]))
			{
				return BoxType();
			}
		}
		return Result;
	}

	// One side of a sparse cut: positions and output slots, allocated for every point and shrunk
	// to what was kept.
	template <int32 Dimension, typename PositionsType>
	struct TSparsePart
	{
		PositionsType Positions;
		FVoxelInt32Buffer Indices;
		// Write pointers into Positions and Indices. They are of no use after MakeQuery, which
		// moves both buffers out.
		double* Coordinates[Dimension];
		int32* Slots = nullptr;

		explicit TSparsePart(const int32 Num)
		{
			// Sized for the worst case, in which each point falls on this side, so CutSparse can
			// write without checking for room.
			Positions.Allocate(Num);
			Indices.Allocate(Num);
			const FVoxelDoubleBuffer* Buffers[3] = {&Positions.X, &Positions.Y, nullptr};
			if constexpr (Dimension == 3)
			{
				Buffers[2] = &Positions.Z;
			}
			for (int32 Axis = 0; Axis < Dimension; Axis++)
			{
				Coordinates[Axis] = static_cast<double*>(Buffers[Axis]->GetRawData());
			}
			Slots = static_cast<int32*>(Indices.GetRawData());
		}

		// Call it once per part, because it moves the buffers away. The first Num entries must
		// survive the shrinking Allocate. Everything not replaced here, such as the output views,
		// comes from Query. Bounds is handed in and not recomputed from the points, so it may be
		// looser than they are: the kept points 6 and 7 can carry bounds of 4 to 10.
		template <typename QueryType, typename BoxType>
		QueryType MakeQuery(const QueryType& Query, const int32 Num, const BoxType& Bounds)
		{
			Positions.Allocate(Num);
			Indices.Allocate(Num);
			QueryType Result = Query;
			Result.Num = Num;
			Result.Positions = MoveTemp(Positions);
			Result.Indices = MoveTemp(Indices);
			Result.Bounds = Bounds;
			return Result;
		}
	};

	// The inside and outside parts of the points, in one pass: every point is written to both
	// sides and counted on one, so the loop has no branch on the point.
	template <int32 Dimension, typename QueryType, typename BoxType>
	void CutSparse(const QueryType& Query, const BoxType& Box, TOptional<QueryType>* OutInside, TVoxelQueryParts<QueryType>* OutOutside)
	{
		using FPart = TSparsePart<Dimension, std::decay_t<decltype(Query.Positions)>>;
		const int32 Num = Query.Num;
		const TCoordinates<Dimension> Coordinates(Query.Positions);
		// A query that was cut before already maps its points to output slots. Those slots must be
		// carried over; without them a point's slot is its own index.
		const int32* SourceSlots = Query.Indices ? static_cast<const int32*>(Query.Indices->GetRawData()) : nullptr;
		const int32 SlotMask = Query.Indices ? Query.Indices->GetIndexMask() : 0;

		FPart Inside(Num);
		TOptional<FPart> Outside;
		if (OutOutside)
		{
			// The second set of buffers is allocated only for a split; a clip never touches
			// Outside.
			Outside.Emplace(Num);
		}
		double BoxMin[Dimension];
		double BoxMax[Dimension];
		for (int32 Axis = 0; Axis < Dimension; Axis++)
		{
			BoxMin[Axis] = Box.Min[Axis];
			BoxMax[Axis] = Box.Max[Axis];
		}

		int32 NumInside = 0;
		int32 NumOutside = 0;
		// The two flags are types, not values, so if constexpr settles them at compile time and
		// each of the four loops below holds only the writes it needs.
		const auto Walk = [&](auto bWithOutside, auto bWithSlots)
		{
			for (int32 Index = 0; Index < Num; Index++)
			{
				double Values[Dimension];
				int32 bIsInside = 1;
				for (int32 Axis = 0; Axis < Dimension; Axis++)
				{
					Values[Axis] = Coordinates.Get(Axis, Index);
					// A NaN coordinate fails both tests: never inside. Written on integers so the test stays branch-free.
					bIsInside &= int32(Values[Axis] >= BoxMin[Axis]) & int32(Values[Axis] <= BoxMax[Axis]);
				}
				int32 Slot = Index;
				if constexpr (decltype(bWithSlots)::value)
				{
					// Slots always refer to the original outputs. With source slots 4, 7, 9, 12
					// and points 1 and 3 inside, the inside part gets 7, 12 and the outside part
					// 4, 9.
					Slot = SourceSlots[Index & SlotMask];
				}
				for (int32 Axis = 0; Axis < Dimension; Axis++)
				{
					// NumInside never exceeds Index, so this write stays within the allocation
					// even when the point turns out not to belong here.
					Inside.Coordinates[Axis][NumInside] = Values[Axis];
				}
				Inside.Slots[NumInside] = Slot;
				if constexpr (decltype(bWithOutside)::value)
				{
					for (int32 Axis = 0; Axis < Dimension; Axis++)
					{
						Outside->Coordinates[Axis][NumOutside] = Values[Axis];
					}
					Outside->Slots[NumOutside] = Slot;
				}
				// Exactly one counter advances. On the other side the entry just written is not
				// counted, and the next point overwrites it.
				NumInside += bIsInside;
				NumOutside += !bIsInside;
			}
		};
		if (OutOutside)
		{
			SourceSlots ? Walk(std::true_type(), std::true_type()) : Walk(std::true_type(), std::false_type());
		}
		else
		{
			SourceSlots ? Walk(std::false_type(), std::true_type()) : Walk(std::false_type(), std::false_type());
		}

		// Nothing inside: OutInside stays unset and the source query itself serves as the outside
		// part, which saves shrinking a copy.
		if (NumInside == 0)
		{
			if (OutOutside)
			{
				OutOutside->Add(Query);
			}
			return;
		}
		// The opposite case: the source query is passed on whole and the buffers filled above are
		// dropped.
		if (NumOutside == 0)
		{
			*OutInside = Query;
			return;
		}
		*OutInside = Inside.MakeQuery(Query, NumInside, IntersectOrZero<Dimension>(Query.Bounds, Box));
		if (OutOutside)
		{
			OutOutside->Add(Outside->MakeQuery(Query, NumOutside, Query.Bounds.DifferenceBounds(Box)));
		}
	}

	template <int32 Dimension, typename QueryType, typename BoxType>
	TOptional<QueryType> ClipSparse(const QueryType& Query, const BoxType& Box)
	{
		// Touching faces overlap.
		if (!Query.Bounds.Intersects(Box) || Query.Num < 1)
		{
			return {};
		}
		// Point tests are skipped when the box holds the whole Bounds; the query comes back with
		// its positions and slots unchanged.
		if (ContainsBox<Dimension>(Box, Query.Bounds))
		{
			return Query;
		}
		TOptional<QueryType> Result;
		// The cast is needed for template deduction: a bare nullptr does not match a pointer to
		// TVoxelQueryParts of a deduced type.
		CutSparse<Dimension>(Query, Box, &Result, static_cast<TVoxelQueryParts<QueryType>*>(nullptr));
		return Result;
	}

	template <int32 Dimension, typename QueryType, typename BoxType>
	void SplitSparse(const QueryType& Query, const BoxType& Box, TOptional<QueryType>& OutInside, TVoxelQueryParts<QueryType>& OutOutside)
	{
		// Unlike ClipSparse, which returns nothing here, the whole query goes to the outside, even
		// one without points.
		if (!Query.Bounds.Intersects(Box) || Query.Num < 1)
		{
			OutOutside.Add(Query);
			return;
		}
		if (ContainsBox<Dimension>(Box, Query.Bounds))
		{
			OutInside = Query;
			return;
		}
		CutSparse<Dimension>(Query, Box, &OutInside, &OutOutside);
	}

	// Apply is a pointer to member that selects which function of FVoxelPreviousStamps runs. The
	// caller must make sure that PreviousStamps is set.
	template <typename QueryType>
	void ApplyPreviousStamps(const QueryType& Query, const TFunction<void(const QueryType&)> FVoxelPreviousStamps::* Apply)
	{
		check(Query.PreviousStamps);
		const FVoxelPreviousStamps& PreviousStamps = *Query.PreviousStamps;
		QueryType Copy = Query;
		// The function receives a query without previous stamps, so passing that same copy to
		// ApplyPreviousStamps again would fail the check above.
		Copy.PreviousStamps = nullptr;
		if constexpr (std::is_same_v<QueryType, FVoxelVolumeBulkQuery>)
		{
			Copy.HeightProvider = {};
		}
		// An unset function is skipped, and the outputs keep what they hold.
		if (const TFunction<void(const QueryType&)>& Function = PreviousStamps.*Apply)
		{
			Function(Copy);
		}
	}
}

// Keeps a pointer to InQuery and a view of InHeights, so both must outlive this query and its
// parts. Stride is the row length of the full grid and does not shrink when Indices does.
FVoxelHeightBulkQuery::FVoxelHeightBulkQuery(const FVoxelQuery& InQuery, const TArrayView<float> InHeights, const FVector2d& InStart, const FIntPoint& Size, const float InStep)
	: Query(&InQuery)
	, Indices(FIntPoint(0, 0), Size)
	, Start(InStart)
	, Step(InStep)
	, Heights(InHeights)
	, Stride(Size.X)
{
}

FVoxelBox2D FVoxelHeightBulkQuery::GetBounds() const
{
	// Indices.Max is exclusive, so the box reaches one step past the last position: Start 10, Step
	// 2 and indices [0, 4) cover 10 to 16, but the bounds are 10 to 18. Min and Max put the
	// corners in order for a negative Step.
	const FVector2d A = Start + FVector2d(Indices.Min) * Step;
	const FVector2d B = Start + FVector2d(Indices.Max) * Step;
	return FVoxelBox2D(FVector2d::Min(A, B), FVector2d::Max(A, B));
}

TOptional<FVoxelHeightBulkQuery> FVoxelHeightBulkQuery::Clip(const FVoxelBox2D& Box) const
{
	return VoxelLayerQueries::ClipBulk<2, FVoxelIntBox2D>(*this, Box);
}

void FVoxelHeightBulkQuery::Split(const FVoxelBox2D& Box, TOptional<FVoxelHeightBulkQuery>& OutInside, TVoxelQueryParts<FVoxelHeightBulkQuery>& OutOutside) const
{
	VoxelLayerQueries::SplitBulk<2, FVoxelIntBox2D>(*this, Box, OutInside, OutOutside);
}

// Covers the full array with X varying fastest: a size of 4 x 5 x 6 gives StrideY 4 and StrideZ
// 20.
FVoxelVolumeBulkQuery::FVoxelVolumeBulkQuery(const FVoxelQuery& InQuery, const TArrayView<float> InDistances, const FVector3d& InStart, const FIntVector& Size, const float InStep)
	: FVoxelVolumeBulkQuery(InQuery, InDistances, InStart, FVoxelIntBox(FIntVector(0), Size), InStep, Size.X, Size.X * Size.Y)
{
}

// Takes the strides separately because InIndices may be only a part of the grid that the array was
// laid out for.
FVoxelVolumeBulkQuery::FVoxelVolumeBulkQuery(const FVoxelQuery& InQuery, const TArrayView<float> InDistances, const FVector3d& InStart, const FVoxelIntBox& InIndices, const float InStep, const int32 InStrideY, const int32 InStrideZ)
	: Query(&InQuery)
	, Indices(InIndices)
	, Start(InStart)
	, Step(InStep)
	, Distances(InDistances)
	, StrideY(InStrideY)
	, StrideZ(InStrideZ)
{
}

FVoxelBox FVoxelVolumeBulkQuery::GetBounds() const
{
	const FVector3d A = Start + FVector3d(Indices.Min) * Step;
	const FVector3d B = Start + FVector3d(Indices.Max) * Step;
	return FVoxelBox(FVector3d::Min(A, B), FVector3d::Max(A, B));
}

TOptional<FVoxelVolumeBulkQuery> FVoxelVolumeBulkQuery::Clip(const FVoxelBox& Box) const
{
	return VoxelLayerQueries::ClipBulk<3, FVoxelIntBox>(*this, Box);
}

void FVoxelVolumeBulkQuery::Split(const FVoxelBox& Box, TOptional<FVoxelVolumeBulkQuery>& OutInside, TVoxelQueryParts<FVoxelVolumeBulkQuery>& OutOutside) const
{
	VoxelLayerQueries::SplitBulk<3, FVoxelIntBox>(*this, Box, OutInside, OutOutside);
}

FVoxelHeightSparseQuery FVoxelHeightSparseQuery::Create(const FVoxelQuery& Query, const TArrayView<float> Heights, const TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs, const FVoxelDoubleVector2DBuffer& Positions, const bool bQuerySurfaceTypes, TArray<FVoxelMetadataRef> MetadatasToQuery)
{
	FVoxelHeightSparseQuery Result;
	Result.Query = &Query;
	Result.Num = Positions.Num();
	Result.SurfaceTypes = SurfaceTypes;
	Result.MetadataOutputs = MetadataOutputs;
	Result.bQuerySurfaceTypes = bQuerySurfaceTypes;
	Result.MetadatasToQuery = MoveTemp(MetadatasToQuery);
	Result.Heights = Heights;
	Result.Positions = Positions;
	// Must come last of the assignments, since it reads Num and Positions. Indices is not set, so
	// point i writes to slot i until the query is cut.
	Result.Bounds = VoxelLayerQueries::ComputeBounds<2, FVoxelHeightSparseQuery, FVoxelBox2D>(Result);
	return Result;
}

TOptional<FVoxelHeightSparseQuery> FVoxelHeightSparseQuery::Clip(const FVoxelBox2D& Box) const
{
	return VoxelLayerQueries::ClipSparse<2>(*this, Box);
}

void FVoxelHeightSparseQuery::Split(const FVoxelBox2D& Box, TOptional<FVoxelHeightSparseQuery>& OutInside, TVoxelQueryParts<FVoxelHeightSparseQuery>& OutOutside) const
{
	VoxelLayerQueries::SplitSparse<2>(*this, Box, OutInside, OutOutside);
}

// Query is held by address and the outputs as views, so the caller keeps them alive while the
// result or a part of it is used.
FVoxelVolumeSparseQuery FVoxelVolumeSparseQuery::Create(const FVoxelQuery& Query, const TArrayView<float> Distances, const TArrayView<FVoxelSurfaceTypeBlend> SurfaceTypes, const FVoxelMetadataOutputs* MetadataOutputs, const FVoxelDoubleVectorBuffer& Positions, const bool bQuerySurfaceTypes, TArray<FVoxelMetadataRef> MetadatasToQuery)
{
	FVoxelVolumeSparseQuery Result;
	Result.Query = &Query;
	Result.Num = Positions.Num();
	Result.SurfaceTypes = SurfaceTypes;
	Result.MetadataOutputs = MetadataOutputs;
	Result.bQuerySurfaceTypes = bQuerySurfaceTypes;
	Result.MetadatasToQuery = MoveTemp(MetadatasToQuery);
	Result.Distances = Distances;
	Result.Positions = Positions;
	Result.Bounds = VoxelLayerQueries::ComputeBounds<3, FVoxelVolumeSparseQuery, FVoxelBox>(Result);
	return Result;
}

TOptional<FVoxelVolumeSparseQuery> FVoxelVolumeSparseQuery::Clip(const FVoxelBox& Box) const
{
	return VoxelLayerQueries::ClipSparse<3>(*this, Box);
}

void FVoxelVolumeSparseQuery::Split(const FVoxelBox& Box, TOptional<FVoxelVolumeSparseQuery>& OutInside, TVoxelQueryParts<FVoxelVolumeSparseQuery>& OutOutside) const
{
	VoxelLayerQueries::SplitSparse<3>(*this, Box, OutInside, OutOutside);
}

const FVoxelMetadataOutputs& GetEmptyMetadataOutputs()
{
	// Built on the first call and kept until the program ends, so callers may hold on to the
	// reference.
	static const FVoxelMetadataOutputs Empty;
	return Empty;
}

void ApplyPreviousStamps(const FVoxelHeightBulkQuery& Query)
{
	VoxelLayerQueries::ApplyPreviousStamps(Query, &FVoxelPreviousStamps::HeightBulk);
}

void ApplyPreviousStamps(const FVoxelHeightSparseQuery& Query)
{
	VoxelLayerQueries::ApplyPreviousStamps(Query, &FVoxelPreviousStamps::HeightSparse);
}

// The one overload whose copy also loses its HeightProvider before the stored function runs.
void ApplyPreviousStamps(const FVoxelVolumeBulkQuery& Query)
{
	VoxelLayerQueries::ApplyPreviousStamps(Query, &FVoxelPreviousStamps::VolumeBulk);
}

void ApplyPreviousStamps(const FVoxelVolumeSparseQuery& Query)
{
	VoxelLayerQueries::ApplyPreviousStamps(Query, &FVoxelPreviousStamps::VolumeSparse);
}
