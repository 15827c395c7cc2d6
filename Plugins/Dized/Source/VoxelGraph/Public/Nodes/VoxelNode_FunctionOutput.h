#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_FunctionOutput.generated.h"

// The node of a function graph's output.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionOutput : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FunctionOutput, Value)

	UPROPERTY()
	FGuid Guid;
};
