#include "Query/VoxelLayerQueries.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

namespace VoxelLayerQueries
{
	// Narrows [Min, Max) to the indices whose position Start + Step * i lies in [BoxMin, BoxMax].
	void ClipAxis(const double Start, const double Step, const double BoxMin, const double BoxMax, int32& Min, int32& Max)
	{
		const auto IsInside = [&](const int32 Index)
		{
			const double Position = Start + Step * Index;
			return Position >= BoxMin && Position <= BoxMax;
		};
		if (Min >= Max)
		{
			return;
		}
		if (Step == 0 || !FMath::IsFinite(Step))
		{
			if (!IsInside(Min))
			{
				Max = Min;
			}
			return;
		}
		double Low = (Step > 0 ? BoxMin - Start : BoxMax - Start) / Step;
		double High = (Step > 0 ? BoxMax - Start : BoxMin - Start) / Step;
		if (FMath::IsNaN(Low) || FMath::IsNaN(High))
		{
			Max = Min;
			return;
		}
		Low = FMath::Clamp(FMath::CeilToDouble(Low), double(Min), double(Max));
		High = FMath::Clamp(FMath::FloorToDouble(High) + 1, double(Min), double(Max));
		int32 NewMin = int32(Low);
		int32 NewMax = FMath::Max(int32(High), NewMin);
		// The division may round a point on the boundary to the wrong side: settle it with the
		// positions the stamps compute.
		while (NewMin > Min && IsInside(NewMin - 1))
		{
			NewMin--;
		}
		while (NewMin < NewMax && !IsInside(NewMin))
		{
			NewMin++;
		}
		while (NewMax < Max && NewMax > NewMin && IsInside(NewMax))
		{
			NewMax++;
		}
		while (NewMax > NewMin && !IsInside(NewMax - 1))
		{
			NewMax--;
		}
		Min = NewMin;
		Max = NewMax;
	}

	// The index box minus Inside (which it contains), as at most 2 * Dimension boxes.
	template <int32 Dimension, typename BoxType, typename LambdaType>
	void ForEachRemainder(const BoxType& Box, const BoxType& Inside, LambdaType&& Lambda)
	{
		BoxType Rest = Box;
		for (int32 Axis = Dimension - 1; Axis >= 0; Axis--)
		{
			if (Rest.Min[Axis] < Inside.Min[Axis])
			{
				BoxType Part = Rest;
				Part.Max[Axis] = Inside.Min[Axis];
				Lambda(Part);
			}
			if (Inside.Max[Axis] < Rest.Max[Axis])
			{
				BoxType Part = Rest;
				Part.Min[Axis] = Inside.Max[Axis];
				Lambda(Part);
			}
			Rest.Min[Axis] = Inside.Min[Axis];
			Rest.Max[Axis] = Inside.Max[Axis];
		}
	}

	// Raw reads of the position components: buffer element access is virtual, too slow for the
	// loops that split every position of a query.
	template <int32 Dimension>
	struct TCoordinates
	{
		const double* Data[Dimension];
		int32 Mask[Dimension];

		template <typename PositionsType>
		explicit TCoordinates(const PositionsType& Positions)
		{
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
			return Data[Axis][Index & Mask[Axis]];
		}
	};

	// Slot of position i: Indices[i], or i.
	struct FSlots
	{
		const int32* Data = nullptr;
		int32 Mask = 0;

		explicit FSlots(const TOptional<FVoxelInt32Buffer>& Indices)
		{
			if (Indices)
			{
				Data = static_cast<const int32*>(Indices->GetRawData());
				Mask = Indices->GetIndexMask();
			}
		}
		FORCEINLINE int32 Get(const int32 Index) const
		{
			return Data ? Data[Index & Mask] : Index;
		}
	};

	template <int32 Dimension, typename QueryType, typename BoxType>
	BoxType ComputeBounds(const QueryType& Query)
	{
		const TCoordinates<Dimension> Coordinates(Query.Positions);
		BoxType Bounds;
		for (int32 Axis = 0; Axis < Dimension; Axis++)
		{
			double Min = TNumericLimits<double>::Max();
			double Max = TNumericLimits<double>::Lowest();
			for (int32 Index = 0; Index < Query.Num; Index++)
			{
				// NaN coordinates fail both tests and are left out.
				const double Value = Coordinates.Get(Axis, Index);
				Min = Value < Min ? Value : Min;
				Max = Value > Max ? Value : Max;
			}
			if (Min <= Max)
			{
				Bounds.Min[Axis] = Min;
				Bounds.Max[Axis] = Max;
			}
		}
		return Bounds;
	}

	inline FVoxelDoubleBuffer& GetZ(FVoxelDoubleVectorBuffer& Positions)
	{
		return Positions.Z;
	}
	inline FVoxelDoubleBuffer& GetZ(FVoxelDoubleVector2DBuffer& Positions)
	{
		// Never reached: a 2D query has no third axis.
		return Positions.Y;
	}

	// The positions Selected of Query, writing at the original slots, with their tight bounds.
	template <int32 Dimension, typename QueryType>
	QueryType Gather(const QueryType& Query, const TCoordinates<Dimension>& Coordinates, TConstArrayView<int32> Selected)
	{
		QueryType Result = Query;
		const int32 Num = Selected.Num();
		// A fresh buffer: a struct buffer caches its count.
		std::decay_t<decltype(Query.Positions)> Positions;
		for (int32 Axis = 0; Axis < Dimension; Axis++)
		{
			FVoxelDoubleBuffer Values;
			Values.Allocate(Num);
			double* Data = static_cast<double*>(Values.GetRawData());
			double Min = TNumericLimits<double>::Max();
			double Max = TNumericLimits<double>::Lowest();
			for (int32 Index = 0; Index < Num; Index++)
			{
				const double Value = Coordinates.Get(Axis, Selected[Index]);
				Data[Index] = Value;
				Min = Value < Min ? Value : Min;
				Max = Value > Max ? Value : Max;
			}
			Result.Bounds.Min[Axis] = Min <= Max ? Min : 0;
			Result.Bounds.Max[Axis] = Min <= Max ? Max : 0;
			(Axis == 0 ? Positions.X : Axis == 1 ? Positions.Y : GetZ(Positions)) = MoveTemp(Values);
		}
		FVoxelInt32Buffer Indices;
		Indices.Allocate(Num);
		int32* IndexData = static_cast<int32*>(Indices.GetRawData());
		const FSlots Slots(Query.Indices);
		for (int32 Index = 0; Index < Num; Index++)
		{
			IndexData[Index] = Slots.Get(Selected[Index]);
		}
		Result.Positions = MoveTemp(Positions);
		Result.Indices = MoveTemp(Indices);
		Result.Num = Num;
		return Result;
	}

	template <int32 Dimension, typename QueryType, typename BoxType>
	void SplitSparse(const QueryType& Query, const BoxType& Box, TOptional<QueryType>* OutInside, TVoxelQueryParts<QueryType>* OutOutside)
	{
		if (Box.IsInfinite())
		{
			if (OutInside)
			{
				*OutInside = Query;
			}
			return;
		}
		const TCoordinates<Dimension> Coordinates(Query.Positions);
		// Both lists are written without branches: each index goes to one of them.
		TArray<int32> Inside;
		TArray<int32> Outside;
		Inside.SetNumUninitialized(Query.Num);
		Outside.SetNumUninitialized(Query.Num);
		int32* InsideData = Inside.GetData();
		int32* OutsideData = Outside.GetData();
		int32 NumInside = 0;
		int32 NumOutsideFound = 0;
		for (int32 Index = 0; Index < Query.Num; Index++)
		{
			bool bInside = true;
			for (int32 Axis = 0; Axis < Dimension; Axis++)
			{
				const double Value = Coordinates.Get(Axis, Index);
				bInside = bool(int32(bInside) & int32(Value >= Box.Min[Axis]) & int32(Value <= Box.Max[Axis]));
			}
			InsideData[NumInside] = Index;
			OutsideData[NumOutsideFound] = Index;
			NumInside += bInside;
			NumOutsideFound += !bInside;
		}
		Inside.SetNum(NumInside, EAllowShrinking::No);
		Outside.SetNum(NumOutsideFound, EAllowShrinking::No);
		const int32 NumOutside = Query.Num - Inside.Num();
		if (OutInside && Inside.Num() > 0)
		{
			*OutInside = NumOutside == 0 ? Query : Gather<Dimension>(Query, Coordinates, Inside);
		}
		if (OutOutside && NumOutside > 0)
		{
			OutOutside->Add(Inside.Num() == 0 ? Query : Gather<Dimension>(Query, Coordinates, Outside));
		}
	}
}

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
	const FVector2d A = Start + FVector2d(Indices.Min) * Step;
	const FVector2d B = Start + FVector2d(Indices.Max) * Step;
	return FVoxelBox2D(FVector2d::Min(A, B), FVector2d::Max(A, B));
}

TOptional<FVoxelHeightBulkQuery> FVoxelHeightBulkQuery::Clip(const FVoxelBox2D& Box) const
{
	if (Box.IsInfinite())
	{
		return *this;
	}
	FVoxelHeightBulkQuery Result = *this;
	for (int32 Axis = 0; Axis < 2; Axis++)
	{
		VoxelLayerQueries::ClipAxis(Start[Axis], Step, Box.Min[Axis], Box.Max[Axis], Result.Indices.Min[Axis], Result.Indices.Max[Axis]);
	}
	if (!Result.Indices.IsValid())
	{
		return {};
	}
	return Result;
}

void FVoxelHeightBulkQuery::Split(const FVoxelBox2D& Box, TOptional<FVoxelHeightBulkQuery>& OutInside, TVoxelQueryParts<FVoxelHeightBulkQuery>& OutOutside) const
{
	OutInside = Clip(Box);
	if (!OutInside)
	{
		OutOutside.Add(*this);
		return;
	}
	VoxelLayerQueries::ForEachRemainder<2>(Indices, OutInside->Indices, [&](const FVoxelIntBox2D& Part)
	{
		FVoxelHeightBulkQuery& Outside = OutOutside.Add_GetRef(*this);
		Outside.Indices = Part;
	});
}

FVoxelVolumeBulkQuery::FVoxelVolumeBulkQuery(const FVoxelQuery& InQuery, const TArrayView<float> InDistances, const FVector3d& InStart, const FIntVector& Size, const float InStep)
	: FVoxelVolumeBulkQuery(InQuery, InDistances, InStart, FVoxelIntBox(FIntVector(0), Size), InStep, Size.X, Size.X * Size.Y)
{
}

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
	if (Box.IsInfinite())
	{
		return *this;
	}
	FVoxelVolumeBulkQuery Result = *this;
	for (int32 Axis = 0; Axis < 3; Axis++)
	{
		VoxelLayerQueries::ClipAxis(Start[Axis], Step, Box.Min[Axis], Box.Max[Axis], Result.Indices.Min[Axis], Result.Indices.Max[Axis]);
	}
	if (!Result.Indices.IsValid())
	{
		return {};
	}
	return Result;
}

void FVoxelVolumeBulkQuery::Split(const FVoxelBox& Box, TOptional<FVoxelVolumeBulkQuery>& OutInside, TVoxelQueryParts<FVoxelVolumeBulkQuery>& OutOutside) const
{
	OutInside = Clip(Box);
	if (!OutInside)
	{
		OutOutside.Add(*this);
		return;
	}
	VoxelLayerQueries::ForEachRemainder<3>(Indices, OutInside->Indices, [&](const FVoxelIntBox& Part)
	{
		FVoxelVolumeBulkQuery& Outside = OutOutside.Add_GetRef(*this);
		Outside.Indices = Part;
	});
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
	Result.Bounds = VoxelLayerQueries::ComputeBounds<2, FVoxelHeightSparseQuery, FVoxelBox2D>(Result);
	return Result;
}

TOptional<FVoxelHeightSparseQuery> FVoxelHeightSparseQuery::Clip(const FVoxelBox2D& Box) const
{
	TOptional<FVoxelHeightSparseQuery> Result;
	VoxelLayerQueries::SplitSparse<2, FVoxelHeightSparseQuery, FVoxelBox2D>(*this, Box, &Result, nullptr);
	return Result;
}

void FVoxelHeightSparseQuery::Split(const FVoxelBox2D& Box, TOptional<FVoxelHeightSparseQuery>& OutInside, TVoxelQueryParts<FVoxelHeightSparseQuery>& OutOutside) const
{
	VoxelLayerQueries::SplitSparse<2, FVoxelHeightSparseQuery, FVoxelBox2D>(*this, Box, &OutInside, &OutOutside);
}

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
	TOptional<FVoxelVolumeSparseQuery> Result;
	VoxelLayerQueries::SplitSparse<3, FVoxelVolumeSparseQuery, FVoxelBox>(*this, Box, &Result, nullptr);
	return Result;
}

void FVoxelVolumeSparseQuery::Split(const FVoxelBox& Box, TOptional<FVoxelVolumeSparseQuery>& OutInside, TVoxelQueryParts<FVoxelVolumeSparseQuery>& OutOutside) const
{
	VoxelLayerQueries::SplitSparse<3, FVoxelVolumeSparseQuery, FVoxelBox>(*this, Box, &OutInside, &OutOutside);
}
