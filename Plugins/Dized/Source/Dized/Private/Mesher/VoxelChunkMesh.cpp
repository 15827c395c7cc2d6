/*
 * Moves a mesh's vertices toward coarser neighbours by passing it to the transition builder.
 */
#include "Mesher/VoxelChunkMesh.h"
#include "Mesher/VoxelChunkMeshTransitionBuilder.h"

TArray<FVector3f> FVoxelChunkMesh::GetTransitionedVertices(const FVoxelChunkNeighborLODs& NeighborLODs) const
{
	return FVoxelChunkMeshTransitionBuilder::GetTransitionedVertices(*this, NeighborLODs);
}
