#pragma once

#include "CoreMinimal.h"
#include "Layers/VoxelStackLayer.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Mesher/VoxelChunkMesh.h"

class FVoxelLayers;
class FVoxelSurfaceTypeTable;
class FVoxelDependencyCollector;

// What a transition is built from: the mesher's layer and chunk, and which of its vertices the
// chunk keeps. The snapshots and the collector are referenced and must outlive the build.
struct FVoxelChunkTransitionInputs
{
	const FVoxelLayers& Layers;
	const FVoxelSurfaceTypeTable& SurfaceTypeTable;
	FVoxelDependencyCollector& DependencyCollector;
	FVoxelWeakStackLayer Layer;
	int32 LOD = 0;
	// The chunk's minimum corner in level-0 voxels.
	FInt64Vector ChunkKey = FInt64Vector(0, 0, 0);
	int32 VoxelSize = 1;
	int32 ChunkSize = 32;
	// A float channel that pulls vertices to their cell centres; -1 for none.
	FVoxelMetadataRef BlockinessMetadata;
	// Per generated vertex: its index among the kept vertices, -1 when not kept.
	TConstArrayView<int32> Remap;
	// Per generated vertex: its cell.
	TConstArrayView<FVoxelChunkCell> VertexCells;
	// How many vertices are kept: the length of every non-empty transition's Indices.
	int32 NumKept = 0;
};

// The seams between a chunk and coarser neighbours. A chunk's border vertices are meshed a second
// time at the resolution of a neighbour 2^K times coarser (K = 1, 2, 3): each fine vertex near the
// border gets the position of the coarse cell that contains it, so that drawing it there puts the
// fine mesh onto the neighbour's surface.
//
//     for (int32 K = 1; K <= 3; K++) { Mesh.Transitions[K - 1] = FVoxelChunkMeshTransitionBuilder::Build(Inputs, K); }
//     const TArray<FVector3f> Drawn = FVoxelChunkMeshTransitionBuilder::GetTransitionedVertices(Mesh, NeighborLODs);
//
// Build runs on the chunk's worker task and samples the layer once per distinct coarse corner, in
// one query at the neighbour's level of detail. A coarse cell with a NaN corner gives its vertices
// no transition position: they stay where they are. GetTransitionedVertices only reads the mesh
// and may run on any thread.
struct FVoxelChunkMeshTransitionBuilder
{
	// K outside 1 ... 3, a level of detail outside 0 ... 60 - K, or Remap and VertexCells of
	// different lengths give an empty transition.
	[[nodiscard]] static FVoxelChunkMeshTransition Build(const FVoxelChunkTransitionInputs& Inputs, int32 K);

	// The positions to draw, one per vertex: a vertex that a neighbour 1 to 3 levels coarser claims
	// takes that transition's position, any other keeps its own (a neighbour 4 or more levels coarser
	// moves nothing). A transition whose tables do not match the mesh is not used.
	[[nodiscard]] static TArray<FVector3f> GetTransitionedVertices(const FVoxelChunkMesh& Mesh, const FVoxelChunkNeighborLODs& NeighborLODs);
	[[nodiscard]] static TArray<FVector3f> GetTransitionedVertices(
		TConstArrayView<FVector3f> Positions,
		TConstArrayView<FVoxelChunkCell> Cells,
		const FVoxelChunkMeshTransition (&Transitions)[3],
		int32 LOD,
		int32 ChunkSize,
		const FVoxelChunkNeighborLODs& NeighborLODs);
};
