#pragma once

#include "CoreMinimal.h"
#include "Math/VoxelBox.h"
#include "Math/VoxelIntBox.h"
#include "Math/VoxelIntBox2D.h"
#include "Math/VoxelOctahedron.h"
#include "Containers/VoxelHashMap.h"
#include "Metadata/VoxelMetadataRef.h"
#include "Surface/VoxelSurfaceType.h"
#include "Surface/VoxelSurfaceTypeBlend.h"

class FDistanceFieldVolumeData;
struct FVoxelBuffer;

// The immutable mesh of one chunk of one layer at one level of detail, as the chunk mesher makes it
// and the scene proxy, the Nanite build and the collider builder read it.
//
//     const TSharedPtr<FVoxelChunkMesh> Mesh = Generator.Generate(HeightsCache);   // null: no surface
//     const FVector3f Local = Mesh->Positions[0];   // chunk cell units: world = (ChunkKey + Local * 2^LOD) * VoxelSize
//     const TArray<FVector3f> Drawn = Mesh->GetTransitionedVertices(NeighborLODs);
//
// Nothing writes to a mesh once it is shared, so any thread may read it without a lock.

// The 27 levels of detail of the 3x3x3 block of chunks around a chunk, index
// (dx + 1) + 3 (dy + 1) + 9 (dz + 1); entry 13, the chunk itself, is not read.
struct FVoxelChunkNeighborLODs
{
	uint8 LODs[27] = {};
};

// A chunk cell, coordinates -1 ... ChunkSize + 1.
struct FVoxelChunkCell
{
	int16 X = 0;
	int16 Y = 0;
	int16 Z = 0;

	[[nodiscard]] bool operator==(const FVoxelChunkCell& Other) const
	{
		return X == Other.X && Y == Other.Y && Z == Other.Z;
	}
};

// Where the border vertices of a chunk go when a neighbour is coarser by a given number of levels.
struct FVoxelChunkMeshTransition
{
	// One per vertex of the mesh, or empty: the index into Positions, -1 for none.
	TArray<int32> Indices;
	// Chunk cell units.
	TArray<FVector3f> Positions;
};

// The raw samples a chunk's distance field is built from, kept by the cell generator.
struct FVoxelChunkDistanceFieldInput
{
	// Column heights over HeightsRange (sample indices, X fastest).
	TArray<float> Heights;
	FVoxelIntBox2D HeightsRange;
	bool bHasHeights = false;

	// Dense distances over DistancesRange (sample indices, X fastest, then Y, then Z).
	TArray<float> Distances;
	FVoxelIntBox DistancesRange;
	bool bHasDistances = false;
};

struct FVoxelChunkMesh : public TSharedFromThis<FVoxelChunkMesh>
{
	int32 LOD = 0;
	FInt64Vector ChunkKey = FInt64Vector(0, 0, 0);
	int32 ChunkSize = 0;
	// Of Positions, in cell units; the zero box when empty.
	FVoxelBox Bounds;
	// Every surface type of a vertex's blend, each once, ascending.
	TArray<FVoxelSurfaceType> SurfaceTypes;
	// One value per vertex for each channel the mega-material reads for SurfaceTypes.
	TVoxelHashMap<FVoxelMetadataRef, TSharedRef<const FVoxelBuffer>> Metadata;
	// Three per triangle.
	TArray<int32> Indices;
	// One each per vertex.
	TArray<FVector3f> Positions;
	TArray<FVoxelOctahedron> Normals;
	TArray<FVoxelSurfaceTypeBlend> SurfaceTypeBlends;
	TSharedPtr<FDistanceFieldVolumeData> DistanceField;
	// The cell that made each vertex, all in [0, ChunkSize].
	TArray<FVoxelChunkCell> Cells;
	// Neighbours coarser by 1, 2 and 3 levels.
	FVoxelChunkMeshTransition Transitions[3];

	// The positions to draw when neighbours are coarser, one per vertex.
	[[nodiscard]] TArray<FVector3f> GetTransitionedVertices(const FVoxelChunkNeighborLODs& NeighborLODs) const;
};
