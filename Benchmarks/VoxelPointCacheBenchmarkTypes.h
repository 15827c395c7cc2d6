#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelOutputNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPointCacheBenchmarkTypes.generated.h"

// The root of the point-cache benchmark's graph: the point set on In.
USTRUCT()
struct FVoxelPointCacheBenchmarkNode_Output : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
};
