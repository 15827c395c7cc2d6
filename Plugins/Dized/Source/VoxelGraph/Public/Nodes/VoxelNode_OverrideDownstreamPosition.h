#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_OverrideDownstreamPosition.generated.h"

// Replaces the position that the nodes downstream of it read.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_OverrideDownstreamPosition : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_OverrideDownstreamPosition, Data, Position, OutData)
};
