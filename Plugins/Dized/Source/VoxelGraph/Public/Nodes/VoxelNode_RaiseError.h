#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_RaiseError.generated.h"

// Passes its input through and reports an error.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_RaiseError : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_RaiseError, In, Error, Out)
};
