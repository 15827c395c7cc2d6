#pragma once

#include "CoreMinimal.h"
#include "Chaos/TriangleMeshImplicitObject.h"
#include "Containers/ArrayView.h"

// Cooks a collision triangle mesh. Triangles of area about 1e-4 or less are dropped; vertex
// indices are stored in 16 bits up to 65534 vertices, in 32 bits above. With
// "voxel.collision.FastCooking" (on by default) the hierarchy is an FVoxelAABBTree converted into
// the mesh's own node form, triangles and materials reordered into leaf order; otherwise the mesh
// builds its hierarchy itself.
//
// 	const Chaos::FTriangleMeshImplicitObjectPtr Mesh = FVoxelTriangleAABBTree::Create(Indices, Vertices, Materials);
// 	if (!Mesh) { ... nothing to collide with ... }
//
// Returns null for no triangles, an index count that is not a multiple of 3, only degenerate
// triangles, an index outside the vertices, or a material count other than 0 or one per triangle.
// Any thread.
class FVoxelTriangleAABBTree
{
public:
	[[nodiscard]] static Chaos::FTriangleMeshImplicitObjectPtr Create(
		TConstArrayView<int32> Indices,
		TConstArrayView<FVector3f> Vertices,
		TConstArrayView<uint16> MaterialIndices);
};
