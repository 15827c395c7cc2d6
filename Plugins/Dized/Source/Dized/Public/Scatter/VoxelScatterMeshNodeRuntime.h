#pragma once

#include "CoreMinimal.h"
#include "Scatter/VoxelScatterNodeRuntime.h"

// The runtime of FVoxelNode_ScatterMesh: the chunks around the invokers and their instances.
class DIZED_API FVoxelScatterMeshNodeRuntime : public FVoxelScatterNodeRuntime
{
public:
	virtual void Compute(FVoxelScatterSubsystem& Subsystem, const TSharedRef<const TArray<FVector>>& Positions) override;
	virtual void Render(FVoxelWorldRuntime& Runtime) override;
	virtual void Destroy(FVoxelWorldRuntime& Runtime) override;
	virtual void InitializeFromGraph(FVoxelGraphQuery& Query, float InChunkSize) override;
};
