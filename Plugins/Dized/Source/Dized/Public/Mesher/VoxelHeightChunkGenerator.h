#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Mesher/VoxelChunkMesh.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyCollector;
class FVoxelMegaMaterialProxy;
class FVoxelCellGenerator;
struct FVoxelQuery;
struct FVoxelCellGeneratorHeights;

// Meshes one cubic chunk of a height or volume stack layer at one level of detail: a surface-nets
// mesher that samples only the cells the cell generator finds, puts one vertex in each cell whose
// corners change sign and one quad on each sign-changing grid edge.
//
//     FVoxelHeightChunkGenerator Generator(*Layers, *Table, Collector, Layer, LOD, ChunkKey, VoxelSize, 32,
//         *MegaMaterial, FVoxelMetadataRef(), false, 0.f, 1);
//     Generator.bComputeMetadata = true;
//     const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(HeightsCache);   // null: no surface
//
// Made on a worker task for one chunk, used once and dropped; every query it makes records into
// DependencyCollector. The snapshots, the collector and the proxy must outlive it. Works in the
// layer's own space. Chunks of one column may share one heights cache, passed on between them.

// One sign-changing grid edge that starts at a surface cell's minimum corner.
struct FVoxelChunkEdge
{
	int16 X = 0;
	int16 Y = 0;
	int16 Z = 0;
	// 0 X, 1 Y, 2 Z.
	uint8 Axis = 0;
	uint8 bStartInside = 0;
	// The low 10 bits of X, Y and Z interleaved, X in bit 0.
	uint32 MortonCode = 0;
};

class FVoxelHeightChunkGenerator
{
public:
	const FVoxelLayers& Layers;
	const FVoxelSurfaceTypeTable& SurfaceTypeTable;
	FVoxelDependencyCollector& DependencyCollector;
	const FVoxelWeakStackLayer Layer;
	const int32 LOD;
	const FInt64Vector ChunkKey;
	const int32 VoxelSize;
	const int32 ChunkSize;
	const FVoxelMegaMaterialProxy& MegaMaterial;
	const FVoxelMetadataRef BlockinessMetadata;
	const bool bGenerateDistanceField;
	const float DistanceFieldBias;
	const int32 DistanceFieldBricksPerChunk;
	const int32 SampleSize;
	bool bComputeMetadata = false;

	FVoxelHeightChunkGenerator(
		const FVoxelLayers& InLayers,
		const FVoxelSurfaceTypeTable& InSurfaceTypeTable,
		FVoxelDependencyCollector& InDependencyCollector,
		const FVoxelWeakStackLayer& InLayer,
		int32 InLOD,
		const FInt64Vector& InChunkKey,
		int32 InVoxelSize,
		int32 InChunkSize,
		const FVoxelMegaMaterialProxy& InMegaMaterial,
		const FVoxelMetadataRef& InBlockinessMetadata,
		bool bInGenerateDistanceField,
		float InDistanceFieldBias,
		int32 InDistanceFieldBricksPerChunk);
	~FVoxelHeightChunkGenerator();

	// Null when the chunk has no surface. InOutHeightsCache (null at first) is handed to the cell
	// generator and holds its cache afterwards; pass it on only to chunks of the same column.
	TSharedPtr<FVoxelChunkMesh> Generate(TSharedPtr<FVoxelCellGeneratorHeights>& InOutHeightsCache);

	// Working state, kept for the transition build.
	TSharedPtr<FVoxelCellGenerator> CellGenerator;
	// Filled by BuildQuads only when the vertices' cells span too many cells for its dense table.
	TVoxelHashMap<uint64, int32> CellToVertex;
	TArray<FVoxelChunkEdge> Edges;
	TArray<FVector3f> Vertices;
	TArray<FVoxelChunkCell> VertexCells;
	TArray<int32> Indices;
	TArray<int32> Remap;
	FVoxelChunkDistanceFieldInput DistanceFieldInput;

	static uint64 PackCell(int32 X, int32 Y, int32 Z)
	{
		return uint64(uint16(int16(X))) | (uint64(uint16(int16(Y))) << 16) | (uint64(uint16(int16(Z))) << 32);
	}

	// One surface cell in grid indices (chunk cell + 1) with its eight corner values.
	void AddCell(const FIntVector& GridCell, const float (&Values)[8]);

private:
	static void AddCellCallback(void* Context, const FIntVector& Cell, const float (&Values)[8]);
	void BuildQuads();
	TSharedPtr<FVoxelChunkMesh> BuildMesh();

	// The steps of BuildMesh, in its order.
	struct FKeptVertices;
	void FlagVertexCells(TArray<uint8>& OutCellFlags) const;
	// The vertices of every triangle whose three cells lie in the chunk or on its far faces.
	void SelectVerticesOfInRangeTriangles(const TArray<uint8>& CellFlags, TArray<bool>& OutSelected) const;
	// Remap from every vertex to its kept index (-1 for one not selected); the number kept.
	int32 RemapSelectedVertices(const TArray<bool>& Selected);
	void GatherKeptPositions(FKeptVertices& Kept) const;
	void SampleBlendsAndApplyBlockiness(const FVoxelQuery& Query, FKeptVertices& Kept);
	void ComputeKeptNormals(FKeptVertices& Kept) const;
	void ResolveSmartSurfaces(FKeptVertices& Kept) const;
	// Every type of the blends once, sorted.
	static TArray<FVoxelSurfaceType> CollectSurfaceTypes(const TArray<FVoxelSurfaceTypeBlend>& Blends);
	// Drops the vertices whose top type is invisible; false when none is left.
	bool DropInvisibleVertices(const TArray<FVoxelSurfaceType>& SurfaceTypes, TArray<bool>& Selected, FKeptVertices& Kept);
	void SampleUsedMetadata(const FVoxelQuery& Query, const FKeptVertices& Kept, const TArray<FVoxelSurfaceType>& SurfaceTypes, FVoxelChunkMesh& Mesh) const;
	// The triangles of kept vertices with at least one corner in the chunk's own cells.
	void EmitOwnTriangles(const TArray<uint8>& CellFlags, FVoxelChunkMesh& Mesh) const;
	// Positions, cells, normals, blends and bounds; moves the blends out of Kept.
	void FillMeshVertices(FKeptVertices& Kept, FVoxelChunkMesh& Mesh) const;
};
