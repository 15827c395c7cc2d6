#pragma once

// The graph functions of scatter graphs: a chunk's bounds and the points of a layer's surface in
// them, in grid or low-discrepancy patterns.

#include "CoreMinimal.h"
#include "FunctionLibraries/VoxelFunctionLibrary.h"
#include "Math/VoxelBox.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRefBuffer.h"
#include "PinTypes/VoxelSeed.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelScatterFunctionLibrary.generated.h"

// The planar pattern of points scattered on a height layer.
UENUM()
enum class EVoxelHeightScatterType : uint8
{
	Grid = 0,
	Sobol = 1,
	Halton = 2,
};

// What a scatter graph calls while it generates one chunk: the bounds the chunk covers, and the
// points of a layer's surface in them.
//
//     const FVoxelBox Bounds = Library->GetScatterBounds(true);   // the extended bounds when set
//     const FVoxelPointSet Points = Library->GeneratePoints(Layer, 400.f, EVoxelHeightScatterType::Grid, 0.5f, 0.f, FVoxelSeed(7), false, false, Metadatas);
//
// Both read the chunk from the query's FPointSetChunkBounds (Scatter/VoxelScatterCacheManager.h)
// and report "{0}: Cannot query scatter bounds here" without it, giving a zero box or no points.
// The same inputs give the same points and identifiers in every evaluation. Stateless: any
// number of chunks may call them at once, on any voxel task.
UCLASS()
class UVoxelScatterFunctionLibrary : public UVoxelFunctionLibrary
{
	GENERATED_BODY()

public:
	// The chunk's extended bounds when bExtendedBounds and some node asked for more; else its own.
	UFUNCTION(Category = "Scatter")
	FVoxelBox GetScatterBounds(bool bExtendedBounds) const;

	// The points of Layer's surface in the chunk (in its extended bounds when set, those outside
	// its own bounds marked "IsNeighbor"). Outside a layer query it reports "{0}: Cannot query
	// here"; a spacing that is not positive and finite is reported too. A layer being queried up
	// the stack (reported by the query), missing from the layers or without a shape stamp in the
	// bounds gives no points, silently. A height layer gives points under planar patterns, a
	// volume layer one per grid cube the surface crosses (HeightScatterType or MinCellArea only
	// apply to one of them).
	UFUNCTION(Category = "Scatter")
	FVoxelPointSet GeneratePoints(
		const FVoxelWeakStackLayer& Layer,
		float DistanceBetweenPoints,
		EVoxelHeightScatterType HeightScatterType,
		float Looseness,
		float MinCellArea,
		const FVoxelSeed& Seed,
		bool bQuerySurfaceTypes,
		bool bResolveSurfaceTypes,
		const FVoxelMetadataRefBuffer& MetadatasToQuery);
};

// The identifiers of scattered points: a mix of the seed and the three coordinates, equal for
// equal inputs in every evaluation and every chunk.
struct DIZED_API FVoxelScatterIds
{
	// One 64-bit round: v folded with its high half and K, then two multiply-xorshift steps.
	[[nodiscard]] static uint64 Mix(uint64 Value, uint32 Key);

	// The identifier of the point (or volume cell) at X, Y, Z; the seed is sign-extended.
	[[nodiscard]] static uint64 MakePointId(int32 Seed, double X, double Y, double Z);
};
