#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_AppendNames.generated.h"

// Joins names into one.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AppendNames : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_AppendNames, Names, Name)
};
