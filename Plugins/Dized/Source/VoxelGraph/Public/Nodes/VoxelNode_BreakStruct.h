#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_BreakStruct.generated.h"

// Splits a structure value into one pin per member.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_BreakStruct : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_BreakStruct, Struct)
};
