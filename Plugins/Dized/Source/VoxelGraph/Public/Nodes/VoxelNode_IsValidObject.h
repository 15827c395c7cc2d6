#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_IsValidObject.generated.h"

// Whether an object pin holds a live object.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_IsValidObject : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_IsValidObject, Object, Result)
};
