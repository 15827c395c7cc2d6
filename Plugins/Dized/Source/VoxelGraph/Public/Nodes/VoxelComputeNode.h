#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelComputeNode.generated.h"

// The base of the pointwise nodes whose values a kernel computes.

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
