#pragma once

#include "CoreMinimal.h"
#include "Containers/VoxelHashMap.h"
#include "Layers/VoxelStackLayer.h"
#include "Math/VoxelBox.h"

class FVoxelDependencyCollector;
class FVoxelDependencyTracker;
class FVoxelLayers;
class FVoxelSurfaceTypeTable;
struct FVoxelNavigationSubsystem;

// The navigation form of one chunk: positions and triangles only, in cell units relative to the
// chunk origin (vertex v lies at Origin + v * VoxelSize). Immutable once made; shared by the
// navigation subsystem's maps and the component that exports it, read from any thread.
struct FVoxelNavigationMesh
{
	// Of Vertices, in cell units; the zero box without vertices.
	FVoxelBox Bounds;
	// Three per triangle, each below the vertex count.
	TArray<int32> Indices;
	TArray<FVector3f> Vertices;
	// Invalidated when a layer it sampled or, once it has triangles, the invisible surface list
	// changes: the mesh can no longer be reused.
	TSharedPtr<FVoxelDependencyTracker> DependencyTracker;

	FVoxelNavigationMesh() = default;
	FVoxelNavigationMesh(TArray<int32> InIndices, TArray<FVector3f> InVertices, const TSharedPtr<FVoxelDependencyTracker>& InTracker);
};

// One surface-crossing grid edge that starts at a cell's minimum corner.
struct FVoxelNavigationEdge
{
	uint16 X = 0;
	uint16 Y = 0;
	uint16 Z = 0;
	// 0 X, 1 Y, 2 Z.
	uint8 Axis = 0;
	uint8 bStartInside = 0;
};

// Meshes one navigation chunk of N cells per edge with surface nets at level of detail 0: one dense
// sample of (N + 2)^3 distances, a vertex per cell the surface crosses, a quad per crossing edge,
// then the vertices whose strongest surface type is invisible are dropped with their triangles.
//
//     FVoxelNavigationMesher Mesher(Subsystem, Layer, FVector(Key) * (ChunkSize * VoxelSize), ChunkSize, VoxelSize);
//     const TSharedRef<FVoxelNavigationMesh> Mesh = Mesher.Build();   // never null; may have no triangles
//
// Made and used once on one voxel task; takes no lock. Chunks touching on a face share the
// vertices of the cells they both hold, so their meshes meet without gaps. A NaN sample (no value)
// leaves a hole rather than a wrong vertex; nothing is reported.
class FVoxelNavigationMesher
{
public:
	// Null for a mesher made outside a world state: its tracker then signals no state.
	const FVoxelNavigationSubsystem* const Subsystem;
	const FVoxelLayers& Layers;
	const FVoxelSurfaceTypeTable& SurfaceTypeTable;
	const FVoxelWeakStackLayer Layer;
	const FVector Origin;
	const int32 ChunkSize;
	const double VoxelSize;
	const int32 SampleSize;
	const TUniquePtr<FVoxelDependencyCollector> DependencyCollector;

	FVoxelNavigationMesher(const FVoxelNavigationSubsystem& InSubsystem, const FVoxelWeakStackLayer& InLayer, const FVector& InOrigin, int32 InChunkSize, double InVoxelSize);
	// Outside a world state (tools, benchmarks): the snapshots must outlive the mesher.
	FVoxelNavigationMesher(const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InSurfaceTypeTable, const FVoxelWeakStackLayer& InLayer, const FVector& InOrigin, int32 InChunkSize, double InVoxelSize);
	~FVoxelNavigationMesher();

	// Once per mesher.
	[[nodiscard]] TSharedRef<FVoxelNavigationMesh> Build();

private:
	FVoxelNavigationMesher(const FVoxelNavigationSubsystem* InSubsystem, const FVoxelLayers& InLayers, const FVoxelSurfaceTypeTable& InSurfaceTypeTable, const FVoxelWeakStackLayer& InLayer, const FVector& InOrigin, int32 InChunkSize, double InVoxelSize);

	TArray<float> Distances;
	TVoxelHashMap<uint64, int32> CellToVertex;
	TArray<FVoxelNavigationEdge> Edges;
	TArray<int32> Indices;
	TArray<FVector3f> Vertices;

	void Generate();
	void Triangulate();
	void FilterSurfaces();
};
