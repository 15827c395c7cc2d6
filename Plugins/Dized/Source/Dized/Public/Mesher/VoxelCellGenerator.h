#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelIntBox.h"
#include "Math/VoxelIntBox2D.h"
#include "Layers/VoxelStackLayer.h"
#include "Query/VoxelQuery.h"
#include "Dependencies/VoxelDependencyCollector.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
struct FVoxelHeightLayerRuntime;
struct FVoxelVolumeLayerRuntime;
struct FVoxelChunkDistanceFieldInput;
class FVoxelBitArray;

// Finds the cells of a regular sample grid that can hold the surface of one stack layer, samples
// only those and reports each cell whose eight corners lie on both sides of the surface.
//
//     FVoxelCellGenerator Cells(LOD, *Layers, *Table, Origin, FIntVector(N + 4), Step, Layer, HeightsCache);
//     Cells.Run(Collector, [](void* Context, const FIntVector& Cell, const float (&Values)[8]) {...}, &State, nullptr);
//     HeightsCache = Cells.HeightsCache;   // hand on to the next chunk of the same column
//
// A height layer is sampled as one 2D field per column of chunks (the heights cache) and turned
// into corner values; a volume layer is probed on a coarse grid of 4x4x4-sample blocks first and
// sampled densely only near the surface. Corner index = x + 2y + 4z. Runs on the calling thread;
// the callback is called on it, in a fixed order. Cells with a NaN corner are never reported.

// The column heights of a height layer over a grid's X and Y, shared by the chunks of one column.
struct FVoxelCellGeneratorHeights
{
	// Sample indices of the grid, max exclusive.
	FVoxelIntBox2D Range;
	// X fastest; NaN where the layer gave no height.
	TArray<float> Heights;
	FVoxelDependencyCollector DependencyCollector{"FVoxelCellGeneratorHeights"};
};

class FVoxelCellGenerator : public FVoxelDependencyCollector
{
public:
	using FCallback = void (*)(void* Context, const FIntVector& Cell, const float (&Values)[8]);

	const int32 LOD;
	const FVoxelLayers& Layers;
	const FVoxelSurfaceTypeTable& SurfaceTypeTable;
	const FVector3d Origin;
	const FIntVector Size;
	const float Step;
	const FVoxelWeakStackLayer Layer;
	const FVoxelBox Bounds;
	const FVoxelQuery Query;
	TSharedPtr<const FVoxelHeightLayerRuntime> HeightRuntime;
	TSharedPtr<const FVoxelVolumeLayerRuntime> VolumeRuntime;
	TSharedPtr<FVoxelCellGeneratorHeights> HeightsCache;
	// The minimum sample of the volume box being sampled.
	FIntVector VolumeMin = FIntVector(0, 0, 0);
	// What the volume path sampled: coarse probe queries and points, dense points.
	int32 NumProbeQueries = 0;
	int64 NumProbePoints = 0;
	int64 NumDensePoints = 0;

	FVoxelCellGenerator(
		int32 InLOD,
		const FVoxelLayers& InLayers,
		const FVoxelSurfaceTypeTable& InSurfaceTypeTable,
		const FVector3d& InOrigin,
		const FIntVector& InSize,
		float InStep,
		const FVoxelWeakStackLayer& InLayer,
		const TSharedPtr<FVoxelCellGeneratorHeights>& InHeightsCache);

	void Run(FVoxelDependencyCollector& OutDependencies, FCallback Callback, void* Context, FVoxelChunkDistanceFieldInput* DistanceFieldOutput);

	// Whether Run can sample a heights cache: the layer has heights under it and is not a bounded
	// volume layer. Where it cannot, no chunk of the column can.
	[[nodiscard]] bool CanSampleHeights() const;

	// The height source of this generator's volume queries (Context is the generator): false
	// without a heights cache; else the requested range, relative to the volume box's minimum
	// sample, copied from the cache, all NaN first when it is not entirely inside the cache.
	static bool CopyCachedHeights(const void* Context, TArrayView<float> OutHeights, const FVoxelIntBox2D& RequestedRange);

	// A sample box of [0, Size) from world-local bounds relative to Origin, clamped in double
	// before any integer conversion: far or infinite bounds give the whole axis or an empty one.
	[[nodiscard]] static FVoxelIntBox BoundsToSampleBox(const FVoxelBox& WorldBounds, const FVector3d& GridOrigin, float GridStep, const FIntVector& GridSize);

private:
	// VolumeBox: the cells the volume path covers, skipped here; null when there is none.
	void RunHeights(const FVoxelIntBox* VolumeBox, FCallback Callback, void* Context, FVoxelChunkDistanceFieldInput* DistanceFieldOutput);
	void RunVolume(const FVoxelIntBox& Box, FCallback Callback, void* Context, FVoxelChunkDistanceFieldInput* DistanceFieldOutput);
	// The steps of RunVolume: the coarse probes at the centres of the 4x4x4-sample blocks from
	// BlockMin on, X fastest; the marks drawn; the marked blocks sampled densely into Dense (the
	// box's samples, X fastest), which uses the marks up.
	void QueryBlockProbes(const FIntVector& BlockMin, const FIntVector& NumBlocks, TArray<float>& OutProbes);
	void DrawBlockMarks(const FIntVector& BlockMin, const FIntVector& NumBlocks, const FVoxelBitArray& Marks) const;
	void SampleMarkedBlocks(const FVoxelIntBox& Box, const FIntVector& BlockMin, const FIntVector& NumBlocks, FVoxelBitArray& Marks, bool bDebug, TArray<float>& Dense);
};
