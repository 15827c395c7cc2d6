#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_Equal.generated.h"

// Equality of two values of any one type; NotEqual is its negation.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_Equal : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_Equal, A, B, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_NotEqual : public FVoxelNode_Equal
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
