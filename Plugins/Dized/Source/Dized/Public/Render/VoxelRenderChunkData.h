#pragma once

#include "CoreMinimal.h"
#include "Mesher/VoxelChunkMesh.h"
#include "Objects/VoxelObjectPtr.h"
#include "Render/VoxelRenderChunkTree.h"

class FVoxelChunkNaniteBuildTask;
struct FVoxelCollider;
class FVoxelMaterialRef;
class FVoxelMeshRenderData;

// The render record of one rendered leaf: its key, the neighbour levels its seams were drawn for
// and what its components need. Made by the render pass when a leaf has a mesh and no record or
// a record for other neighbour levels; the pass fills the resources before the state completes,
// the component updater the component handles on the game thread. Released on a voxel task after
// the state that queued it for destruction has rendered.
struct FVoxelRenderChunkData
{
	const FVoxelRenderChunkKey Key;
	const FVoxelChunkNeighborLODs NeighborLODs;

	TSharedPtr<FVoxelCollider> Collider;
	TSharedPtr<FVoxelChunkNaniteBuildTask> NaniteBuildTask;
	// Destroyed on the render thread.
	TSharedPtr<FVoxelMeshRenderData> MeshRenderData;

	FVoxelObjectPtr MeshComponent;
	FVoxelObjectPtr NaniteComponent;
	FVoxelObjectPtr CollisionComponent;
	FVoxelObjectPtr StaticMeshCollisionComponent;
	// The material instance the mesh component uses.
	TSharedPtr<FVoxelMaterialRef> Material;

	FVoxelRenderChunkData(const FVoxelRenderChunkKey& InKey, const FVoxelChunkNeighborLODs& InNeighborLODs)
		: Key(InKey)
		, NeighborLODs(InNeighborLODs)
	{
	}

	// Byte for byte: the 27 levels decide every seam position.
	[[nodiscard]] static bool SameNeighborLODs(const FVoxelChunkNeighborLODs& A, const FVoxelChunkNeighborLODs& B)
	{
		return FMemory::Memcmp(A.LODs, B.LODs, sizeof(A.LODs)) == 0;
	}
};
