#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRef.h"

struct FVoxelQuery;
struct FVoxelPointSet;

// The points GeneratePoints scatters on a volume layer: one at most per cube of the world-aligned
// grid of edge DistanceBetweenPoints that the surface crosses. A target inside the cube, from the
// seed and the cube alone, moves to the nearest point of the surface triangulated in the cube;
// cubes with less surface than MinCellArea (in squared cell units, against the sum of squared
// triangle areas) get none. The grid's origin is a multiple of 16 spacings, so generations whose
// bounds overlap give identical points and identifiers in the overlap.
//
//     const TSharedRef<FVoxelPointSet> Points = FVoxelVolumePointGeneration::Generate({Query, Bounds, {}, Seed, 400.0, 0.5f, 0.f, Layer, false, false, {}});
//
// Generation fails (an empty set, no message) for a spacing that is not positive and finite,
// bounds that are not finite within the int32 grid, a grid of more than 1,048,576 cubes, and when
// the task context is cancelled while the layer is sampled. A crossed cube whose triangles are
// all degenerate holds no surface point and gives none, whatever MinCellArea. Synchronous on the
// calling thread (any thread).
struct DIZED_API FVoxelVolumePointGeneration
{
	struct FInputs
	{
		const FVoxelQuery& Query;
		FVoxelBox Bounds;
		// Points outside it are marked "IsNeighbor"; the attribute exists only when it is set.
		TOptional<FVoxelBox> NeighborBounds;
		int32 Seed = 0;
		double DistanceBetweenPoints = 0.0;
		float Looseness = 0.f;
		float MinCellArea = 0.f;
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

	// The grid covering Bounds: corner (0, 0, 0) at Start, Size cubes of edge DistanceBetweenPoints.
	struct FGrid
	{
		FVector3d Start = FVector3d::ZeroVector;
		FIntVector Size = FIntVector(0);
	};
	// False when the grid cannot be built within the limits above.
	[[nodiscard]] static bool MakeGrid(const FVoxelBox& Bounds, double DistanceBetweenPoints, FGrid& OutGrid);

	// One crossed cube's point, all in cube units (0 to 1 per axis).
	struct FCellPoint
	{
		FVector3f Position = FVector3f::ZeroVector;
		// The sum of the squared areas of the triangles above the degenerate threshold.
		double SurfaceMeasure = 0.0;
	};
	// The surface point of the cube nearest to Target, with corner values ordered x + 2y + 4z
	// (negative inside the matter), over the cube's regular-cell triangles
	// (FVoxelRegularCellTriangulation) whose squared area reaches its threshold. False when there
	// is none.
	[[nodiscard]] static bool FindCellPoint(const float (&Values)[8], const FVector3f& Target, FCellPoint& OutPoint);

	// The gradient of the trilinear interpolation of Values at Position (cube units), normalised;
	// zero when too short to have a direction. Points out of the matter.
	[[nodiscard]] static FVector3f GetCellNormal(const float (&Values)[8], const FVector3f& Position);

	// The random target of a cube from its identifier, in [0, Looseness) on each axis.
	[[nodiscard]] static FVector3f GetCellTarget(uint64 Id, float Looseness);
};
