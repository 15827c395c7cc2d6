#pragma once

#include "CoreMinimal.h"
#include "Math/IntRect.h"
#include "Math/VoxelBox.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"

// The points GeneratePoints scatters on a height layer, first as planar points: world-aligned
// square cells of 16 spacings a side (at least 16 units), each filled by the pattern from the seed
// and the cell alone, so overlapping bounds give identical points in the overlap.
//
//     TArray<double> X, Y;
//     if (FVoxelHeightPointGeneration::GeneratePlanarPoints(Bounds, EVoxelHeightScatterType::Grid, 400.0, 0.5f, Seed, X, Y)) { ... }
//
// Generation fails (false, nothing appended, no message) past 1,048,576 cells or 1,048,576
// proposals of capacity, for a spacing that is not positive and finite or bounds that are not
// finite within the int32 cell grid, and when no point falls inside the bounds. Pure: any thread.
struct DIZED_API FVoxelHeightPointGeneration
{
	static constexpr int64 MaxCells = 1 << 20;
	static constexpr int64 MaxPoints = 1 << 20;

	// The 32-bit value every pattern of Cell starts from.
	[[nodiscard]] static uint32 GetCellBase(int32 Seed, const FIntRect& Cell);

	// The planar points of Bounds, cell by cell (X outer, Y inner), clipped to Bounds on X and Y.
	[[nodiscard]] static bool GeneratePlanarPoints(const FVoxelBox& Bounds, EVoxelHeightScatterType Type, double DistanceBetweenPoints, float Looseness, int32 Seed, TArray<double>& OutX, TArray<double>& OutY);
};
