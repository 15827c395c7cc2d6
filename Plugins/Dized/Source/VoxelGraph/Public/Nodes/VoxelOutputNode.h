#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelOutputNode.generated.h"

// The base of graph output nodes.

USTRUCT()
struct VOXELGRAPH_API FVoxelOutputNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
