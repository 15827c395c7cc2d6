#pragma once

// The bulk application of a stamp runtime that only implements the sparse one: the query's grid
// becomes a list of positions with the current values, the runtime's ApplySparse runs on it (with
// the bulk query's previous stamps) and the values go back to the grid. Only values travel: a
// stamp writing surface types or metadata through bulk queries implements ApplyBulk itself.

#include "CoreMinimal.h"
#include "Query/VoxelLayerQueries.h"

namespace VoxelStampApplication
{
	// The grid point of list index I, and its output slot, in X-fastest order over the index box.
	template <typename LambdaType>
	void ForEachGridPoint(const FVoxelHeightBulkQuery& Query, LambdaType&& Lambda)
	{
		int32 Index = 0;
		for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
		{
			for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
			{
				Lambda(Index++, FIntVector(X, Y, 0), X + Y * Query.Stride);
			}
		}
	}

	template <typename LambdaType>
	void ForEachGridPoint(const FVoxelVolumeBulkQuery& Query, LambdaType&& Lambda)
	{
		int32 Index = 0;
		for (int32 Z = Query.Indices.Min.Z; Z < Query.Indices.Max.Z; Z++)
		{
			for (int32 Y = Query.Indices.Min.Y; Y < Query.Indices.Max.Y; Y++)
			{
				for (int32 X = Query.Indices.Min.X; X < Query.Indices.Max.X; X++)
				{
					Lambda(Index++, FIntVector(X, Y, Z), X + Y * Query.StrideY + Z * Query.StrideZ);
				}
			}
		}
	}

	inline TArrayView<float> GetValues(const FVoxelHeightBulkQuery& Query)
	{
		return Query.Heights;
	}
	inline TArrayView<float> GetValues(const FVoxelVolumeBulkQuery& Query)
	{
		return Query.Distances;
	}

	template <typename PositionBufferType>
	void AllocatePositions(PositionBufferType& Positions, const int32 Num)
	{
		Positions.X.Allocate(Num);
		Positions.Y.Allocate(Num);
		if constexpr (std::is_same_v<PositionBufferType, FVoxelDoubleVectorBuffer>)
		{
			Positions.Z.Allocate(Num);
		}
	}

	template <typename PositionBufferType>
	void SetPosition(PositionBufferType& Positions, const int32 Index, const FVector3d& Position)
	{
		static_cast<double*>(Positions.X.GetRawData())[Index] = Position.X;
		static_cast<double*>(Positions.Y.GetRawData())[Index] = Position.Y;
		if constexpr (std::is_same_v<PositionBufferType, FVoxelDoubleVectorBuffer>)
		{
			static_cast<double*>(Positions.Z.GetRawData())[Index] = Position.Z;
		}
	}

	// SparseQueryType is the sparse twin of BulkQueryType; ApplySparse(const SparseQueryType&) runs
	// the stamp. An empty index box runs it on zero points and writes nothing.
	template <typename SparseQueryType, typename BulkQueryType, typename ApplySparseType>
	void ApplyBulkThroughSparse(const BulkQueryType& Query, ApplySparseType&& ApplySparse)
	{
		int64 Count = 1;
		for (int32 Axis = 0; Axis < (std::is_same_v<BulkQueryType, FVoxelVolumeBulkQuery> ? 3 : 2); Axis++)
		{
			Count *= FMath::Max<int64>(0, int64(Query.Indices.Max[Axis]) - int64(Query.Indices.Min[Axis]));
		}
		if (Count > MAX_int32)
		{
			return;
		}
		const int32 Num = int32(Count);

		decltype(SparseQueryType::Positions) Positions;
		AllocatePositions(Positions, Num);
		TArray<float> Values;
		Values.SetNumUninitialized(Num);
		const TArrayView<float> GridValues = GetValues(Query);
		const double Step = Query.Step;
		ForEachGridPoint(Query, [&](const int32 Index, const FIntVector& Point, const int32 Output)
		{
			FVector3d Position(Query.Start.X + Point.X * Step, Query.Start.Y + Point.Y * Step, 0);
			if constexpr (std::is_same_v<BulkQueryType, FVoxelVolumeBulkQuery>)
			{
				Position.Z = Query.Start.Z + Point.Z * Step;
			}
			SetPosition(Positions, Index, Position);
			Values[Index] = GridValues[Output];
		});

		SparseQueryType SparseQuery = SparseQueryType::Create(*Query.Query, Values, {}, nullptr, Positions, false, {});
		SparseQuery.PreviousStamps = Query.PreviousStamps;
		ApplySparse(SparseQuery);

		ForEachGridPoint(Query, [&](const int32 Index, const FIntVector&, const int32 Output)
		{
			GridValues[Output] = Values[Index];
		});
	}
}
