#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelScatterMeshBenchmarkTypes.generated.h"

// Hands every evaluation the chunk benchmark's points, as a generator would have left them.
USTRUCT()
struct FVoxelScatterMeshBenchmarkNode_Points : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	static TSharedPtr<const FVoxelPointSet> Points;

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
