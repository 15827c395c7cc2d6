#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Containers/VoxelHashMap.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Tasks/VoxelFuture.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyCollector;
class FVoxelSurfaceTypeBlend;
struct FVoxelQuery;

// A volume layer's signed distances on a regular grid, cut into chunks of 16 x 16 x 16 grid points,
// and the points the sampler takes on its zero surface: at most one per crossed cell, kept with a
// probability, at a seeded spot on the surface inside the cell.
//
//     const TSharedRef<FVoxelPCGDistanceGrid> Grid = MakeShared<FVoxelPCGDistanceGrid>();
//     Grid->Origin = Corner; Grid->Size = FIntVector(NX + 1, NY + 1, NZ + 1); Grid->VoxelSize = S; ...
//     Grid->SampleDistances(Tolerance).Then(EVoxelTaskThread::Background, [Grid] {
//         TArray<FVoxelSurfaceTypeBlend> Blends;
//         FVoxelPCGMetadataValues Values;
//         const TArray<FVoxelPCGSurfacePoint> Points = FVoxelPCGUtilities::GenerateVolumeSurfacePoints(*Grid, Seed, true, Blends, 1.f, Probability, Metadatas, Values);
//     });
//
// Chunk tasks write only their own chunk; the extraction reads the grid once they all completed
// and takes no lock. The points depend only on the seed, the distances and the corners' world
// positions, so the same grid always gives the same points in the same order.
struct FVoxelPCGDistanceChunk
{
	int32 SizeX = 0;
	int32 SizeY = 0;
	int32 SizeZ = 0;
	// Empty for a chunk that was not sampled: cells needing one of its points are skipped.
	FVoxelFloatBuffer Distances;
};

struct FVoxelPCGSurfacePoint
{
	FVector3d Position = FVector3d::ZeroVector;
	// Towards increasing distance.
	FVector3f Normal = FVector3f(0.f, 0.f, 1.f);
	uint32 Seed = 0;
	float Density = 1.f;
};

using FVoxelPCGMetadataValues = TVoxelHashMap<FVoxelMetadataRef, TSharedRef<FVoxelBuffer>>;

class VOXELPCG_API FVoxelPCGDistanceGrid : public TSharedFromThis<FVoxelPCGDistanceGrid, ESPMode::ThreadSafe>
{
public:
	static constexpr int32 ChunkSize = 16;

	TSharedPtr<FVoxelDependencyCollector> DependencyCollector;
	TSharedPtr<const FVoxelLayers> Layers;
	TSharedPtr<const FVoxelSurfaceTypeTable> SurfaceTypeTable;
	// World position of grid point (0, 0, 0).
	FVector3d Origin = FVector3d::ZeroVector;
	// Grid points per axis; the cells are the Size - 1 intervals.
	FIntVector Size = FIntVector::ZeroValue;
	float VoxelSize = 100.f;
	FVoxelWeakStackLayer Layer;
	int32 LOD = 0;
	bool bResolveSmartSurfaceTypes = true;
	FIntVector NumChunks = FIntVector::ZeroValue;
	// Chunk (cx, cy, cz) at cx + NumChunks.X * (cy + NumChunks.Y * cz).
	TArray<FVoxelPCGDistanceChunk> Chunks;

	// New chunks are empty; removed ones release their buffers.
	void SetNumChunks(int32 Num);
	// Samples chunk (CX, CY, CZ) densely with Query. Any thread; writes only that chunk.
	void SampleChunk(int32 CX, int32 CY, int32 CZ, const FVoxelQuery& Query);

	// Background task: sets the chunk counts, samples a coarse grid and then, each on a task of its
	// own, the chunks the surface may cross (within the threshold widened by Tolerance). No future
	// when nothing is to be sampled (cancelled, or no shape stamp in the grid's box).
	FVoxelFuture SampleDistances(float Tolerance);

	// The distance at grid point (X, Y, Z); NaN in a chunk without data.
	float GetDistance(int32 X, int32 Y, int32 Z) const;
};

// The cells of one chunk that the surface-point walk visits, [Min, Max) in grid cells.
struct FVoxelPCGCellBox
{
	FIntVector Chunk = FIntVector::ZeroValue;
	FIntVector Min = FIntVector::ZeroValue;
	FIntVector Max = FIntVector::ZeroValue;

	// The grid points its cells read.
	FIntVector GetBlockSize() const { return Max - Min + FIntVector(1); }
};

// What a cell's point depends on besides its corners.
struct FVoxelPCGCellSettings
{
	uint64 SeedHash = 0;
	double VoxelSize = 100.;
	float Looseness = 1.f;
	float Probability = 1.f;
	bool bApplyDensityToPoints = false;
};

// Points in pages of fixed size, so that no point moves while the list grows.
struct VOXELPCG_API FVoxelPCGSurfacePointPages
{
	static constexpr int32 PageSize = 128;

	void Add(const FVoxelPCGSurfacePoint& Point);
	int32 Num() const { return NumPoints; }
	TArray<FVoxelPCGSurfacePoint> ToArray() const;

private:
	TArray<TUniquePtr<TArray<FVoxelPCGSurfacePoint>>> Pages;
	int32 NumPoints = 0;
};

namespace FVoxelPCGUtilities
{
	// For each reference not in Map yet, a buffer of Num default values; present ones are kept.
	VOXELPCG_API void AddDefaultMetadataBuffers(TConstArrayView<FVoxelMetadataRef> Metadatas, FVoxelPCGMetadataValues& Map, int32 Num);

	// The surface points of Grid's crossed cells, in chunk order (Z, Y, X outermost first), then
	// cell order (Z, Y, X). OutSurfaceTypes and OutMetadataValues get one entry per point. A
	// cancelled task context gives no points and, once the cell walk started, leaves both outputs
	// untouched.
	VOXELPCG_API TArray<FVoxelPCGSurfacePoint> GenerateVolumeSurfacePoints(
		const FVoxelPCGDistanceGrid& Grid,
		uint32 Seed,
		bool bApplyDensityToPoints,
		TArray<FVoxelSurfaceTypeBlend>& OutSurfaceTypes,
		float Looseness,
		float Probability,
		TConstArrayView<FVoxelMetadataRef> Metadatas,
		FVoxelPCGMetadataValues& OutMetadataValues);

	// The seed hash and first draw of the cell whose corner 0 lies at Corner: what decides whether
	// the cell is kept. Exposed so that callers can tell which cells a seed keeps.
	VOXELPCG_API uint32 GetVolumeCellHash(uint32 Seed, const FVector3d& Corner);
	VOXELPCG_API float GetVolumeCellFraction(uint32 State);

	// The steps of GenerateVolumeSurfacePoints; each can be run (and timed) on its own.

	// The seed's share of every cell hash.
	VOXELPCG_API uint64 GetVolumeSeedHash(uint32 Seed);
	VOXELPCG_API uint32 HashVolumeCell(uint64 SeedHash, const FVector3d& Corner);

	// The cells of each chunk holding data, chunks Z, Y, X outermost first; boxes without a cell
	// are left out.
	VOXELPCG_API TArray<FVoxelPCGCellBox> GetVolumeCellBoxes(const FVoxelPCGDistanceGrid& Grid);

	// The box's cells read one grid point past it on each axis: the box's chunk and that border,
	// gathered into one dense block (Box.GetBlockSize(), X fastest) so that the cell walk reads
	// every corner the same way. Points of chunks without data read NaN.
	VOXELPCG_API void GatherVolumeCellBox(const FVoxelPCGDistanceGrid& Grid, const FVoxelPCGCellBox& Box, TArray<float>& OutBlock);

	// Appends the points of the box's crossed cells, Z, Y, X outermost first, from the block
	// GatherVolumeCellBox made. Cells with a NaN corner give none. Scratch is reused across boxes.
	VOXELPCG_API void AddVolumeCellBoxPoints(
		const FVoxelPCGDistanceGrid& Grid,
		const FVoxelPCGCellSettings& Settings,
		const FVoxelPCGCellBox& Box,
		TConstArrayView<float> Block,
		TArray<uint8>& Scratch,
		FVoxelPCGSurfacePointPages& OutPoints);

	// One crossed cell with corner 0 at Corner, corner values D and sign case Case: the seeded
	// draw keeps it or not; a kept cell's point is the point of its regular-cell triangles nearest
	// to the seeded target (on equal distances the later triangle), with the trilinear normal.
	// False when the draw drops the cell or no triangle has a squared area above
	// FVoxelRegularCellTriangulation::MinTriangleAreaSquared.
	VOXELPCG_API bool MakeVolumeSurfacePoint(const FVoxelPCGCellSettings& Settings, const FVector3d& Corner, const float (&D)[8], uint8 Case, FVoxelPCGSurfacePoint& OutPoint);

	// One surface type blend and one value per listed metadata for each point, sampled at the
	// points with the grid's query context and LOD; smart surface types resolved when the grid
	// asks for it.
	VOXELPCG_API void SampleVolumeSurfaceAttributes(
		const FVoxelPCGDistanceGrid& Grid,
		TConstArrayView<FVoxelPCGSurfacePoint> Points,
		TArray<FVoxelSurfaceTypeBlend>& OutSurfaceTypes,
		TConstArrayView<FVoxelMetadataRef> Metadatas,
		FVoxelPCGMetadataValues& OutMetadataValues);
}
