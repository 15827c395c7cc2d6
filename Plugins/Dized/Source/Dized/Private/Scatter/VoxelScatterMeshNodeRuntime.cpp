#include "Scatter/VoxelScatterMeshNodeRuntime.h"

TSharedPtr<FVoxelScatterNodeRuntime> FVoxelNode_ScatterMesh::MakeRuntime() const
{
	return MakeShared<FVoxelScatterMeshNodeRuntime>();
}

void FVoxelScatterMeshNodeRuntime::Compute(FVoxelScatterSubsystem& Subsystem, const TSharedRef<const TArray<FVector>>& Positions)
{
}

void FVoxelScatterMeshNodeRuntime::Render(FVoxelWorldRuntime& Runtime)
{
}

void FVoxelScatterMeshNodeRuntime::Destroy(FVoxelWorldRuntime& Runtime)
{
}

void FVoxelScatterMeshNodeRuntime::InitializeFromGraph(FVoxelGraphQuery& Query, const float InChunkSize)
{
}
