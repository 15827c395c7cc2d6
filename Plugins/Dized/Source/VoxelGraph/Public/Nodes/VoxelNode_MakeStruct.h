#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_MakeStruct.generated.h"

// Builds a structure value from one pin per member.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_MakeStruct : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_MakeStruct, Struct)
};
