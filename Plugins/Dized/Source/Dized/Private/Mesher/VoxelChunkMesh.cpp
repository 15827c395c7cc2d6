#include "Mesher/VoxelChunkMesh.h"

TArray<FVector3f> FVoxelChunkMesh::GetTransitionedVertices(const FVoxelChunkNeighborLODs& NeighborLODs) const
{
	(void)NeighborLODs;
	return Positions;
}
