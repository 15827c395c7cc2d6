#pragma once

#include "CoreMinimal.h"
#include "Math/IntRect.h"
#include "Math/VoxelBox.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Scatter/VoxelScatterFunctionLibrary.h"

struct FVoxelQuery;
struct FVoxelPointSet;

// The points GeneratePoints scatters on a height layer. Planar points come first: world-aligned
// square cells of 16 spacings a side (at least 16 units), each filled by the pattern from the seed
// and the cell alone, so overlapping bounds give identical points and identifiers in the overlap.
// The layer's height under each planar point, when inside the bounds, makes it a point.
//
//     const TSharedRef<FVoxelPointSet> Points = FVoxelHeightPointGeneration::Generate({Query, Bounds, {}, Seed, EVoxelHeightScatterType::Grid, 400.0, 0.5f, Layer, false, false, {}});
//
// Generation fails (an empty set, no message) past 1,048,576 cells or 1,048,576 proposals of
// capacity, for a spacing that is not positive and finite or bounds that are not finite within
// the int32 cell grid, when no planar point falls inside the bounds, and when the task context is
// cancelled while the heights are sampled. Synchronous on the calling thread (any thread).
struct DIZED_API FVoxelHeightPointGeneration
{
	struct FInputs
	{
		const FVoxelQuery& Query;
		FVoxelBox Bounds;
		// Points outside it are marked "IsNeighbor"; the attribute exists only when it is set.
		TOptional<FVoxelBox> NeighborBounds;
		int32 Seed = 0;
		EVoxelHeightScatterType Type = EVoxelHeightScatterType::Grid;
		double DistanceBetweenPoints = 0.0;
		float Looseness = 0.f;
		FVoxelWeakStackLayer Layer;
		bool bQuerySurfaceTypes = false;
		bool bResolveSurfaceTypes = false;
		// Valid and distinct handles; each becomes an attribute named after its metadata.
		TConstArrayView<FVoxelMetadataRef> Metadatas;
	};

	// Attributes in order: "Id", "Position", "Rotation" (Z along the surface normal), "IsNeighbor"
	// with neighbour bounds, "SurfaceTypes" when queried, then the metadatas.
	[[nodiscard]] static TSharedRef<FVoxelPointSet> Generate(const FInputs& Inputs);

	static constexpr int64 MaxCells = 1 << 20;
	static constexpr int64 MaxPoints = 1 << 20;

	// The 32-bit value every pattern of Cell starts from.
	[[nodiscard]] static uint32 GetCellBase(int32 Seed, const FIntRect& Cell);

	// The planar points of Bounds, cell by cell (X outer, Y inner), clipped to Bounds on X and Y.
	[[nodiscard]] static bool GeneratePlanarPoints(const FVoxelBox& Bounds, EVoxelHeightScatterType Type, double DistanceBetweenPoints, float Looseness, int32 Seed, TArray<double>& OutX, TArray<double>& OutY);
};
