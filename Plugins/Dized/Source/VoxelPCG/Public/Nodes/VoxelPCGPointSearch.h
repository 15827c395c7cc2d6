#pragma once

#include "CoreMinimal.h"

struct FVoxelGraphQuery;

// Grid searches over point positions for the point nodes, and the query a node evaluates a
// point-set input in when it needs points beyond its chunk.
//
//     FVoxelGraphQuery& Wide = FVoxelPCGUtilities::MakeExtendedBoundsQuery(Query, FVector(E));
//     FVoxelPCGUtilities::FindNearestNeighbors(Queries, References, 300.f, Neighbors);  // Neighbors: Queries.Num each
//     const TArray<int32> Kept = FVoxelPCGUtilities::PruneByDistance(Positions, 150.f);
//
// Positions are columns of doubles; a column of one element stands for every point. The searches
// allocate only their own grid and outputs, keep no state, and may run on any thread.
// Coordinates that are not finite never match anything; cells are 64-bit, so a small distance
// against far points stays defined.
namespace FVoxelPCGUtilities
{
	// X, Y and Z columns of Num points (each column 1 or Num long).
	struct FPositionColumns
	{
		TConstArrayView<double> X;
		TConstArrayView<double> Y;
		TConstArrayView<double> Z;
		int32 Num = 0;

		[[nodiscard]] FVector Get(const int32 Index) const
		{
			return FVector(X[X.Num() == 1 ? 0 : Index], Y[Y.Num() == 1 ? 0 : Index], Z[Z.Num() == 1 ? 0 : Index]);
		}
	};

	// Where the neighbours go: per rank (nearest first) X, Y and Z columns of the query count,
	// written with NaN where a rank has no neighbour.
	struct FNeighborColumns
	{
		TArrayView<double> X[3];
		TArrayView<double> Y[3];
		TArrayView<double> Z[3];
	};

	// Query itself when it carries no point-set chunk bounds; else a clone whose own copy of them
	// records the chunk bounds grown by Extension (an axis turned inside out collapses to its mean,
	// a non-finite axis is not grown). Query is left unchanged.
	VOXELPCG_API FVoxelGraphQuery& MakeExtendedBoundsQuery(FVoxelGraphQuery& Query, const FVector& Extension);

	// For every query point, the three nearest references closer than MaxDistance (squared
	// distances in single precision, first visited wins ties). MaxDistance must be finite and at
	// least 0.0001.
	VOXELPCG_API void FindNearestNeighbors(const FPositionColumns& Queries, const FPositionColumns& References, float MaxDistance, FNeighborColumns& OutNeighbors);

	// Indices, ascending, of the points kept when each point in order is dropped if a point kept
	// before it lies closer than Distance (infinite allowed). Points with a non-finite coordinate
	// are always kept, and every point is for a NaN Distance or one below 0.0001.
	VOXELPCG_API TArray<int32> PruneByDistance(const FPositionColumns& Positions, float Distance);
}
