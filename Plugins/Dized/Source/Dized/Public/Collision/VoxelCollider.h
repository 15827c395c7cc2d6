#pragma once

#include "CoreMinimal.h"
#include "Chaos/TriangleMeshImplicitObject.h"
#include "Objects/VoxelObjectPtr.h"

class FVoxelSurfaceTypeBlend;
struct FVoxelChunkMesh;

// The collision form of one chunk: a physics triangle mesh in the chunk's cell units, one material
// index per triangle, and the surface-type asset each index stands for.
//
//     const TSharedPtr<const FVoxelCollider> Collider = FVoxelCollider::Create(*ChunkMesh);
//     if (Collider) { Component->SetCollider(Collider, Settings, false, false, Placement); }
//
// A triangle takes the top surface type of its first vertex when that vertex weighs strictly
// more than the other two, else of the second when the third weighs strictly less than it, else
// of the third. Indices are given in order of first appearance. SurfaceTypes[i] is null for a
// smart surface type or none: its slot has no material. Built on any thread, immutable after.
struct FVoxelCollider
{
	Chaos::FTriangleMeshImplicitObjectPtr TriangleMesh;
	TArray<FVoxelObjectPtr> SurfaceTypes;

	// Null for a mesh without triangles, or whose triangles make no collision mesh.
	[[nodiscard]] static TSharedPtr<const FVoxelCollider> Create(const FVoxelChunkMesh& Mesh);
	// The same from the mesh's arrays: three indices per triangle, one blend per vertex.
	[[nodiscard]] static TSharedPtr<const FVoxelCollider> Create(TConstArrayView<int32> Indices, TConstArrayView<FVector3f> Positions, TConstArrayView<FVoxelSurfaceTypeBlend> SurfaceTypeBlends);
};
