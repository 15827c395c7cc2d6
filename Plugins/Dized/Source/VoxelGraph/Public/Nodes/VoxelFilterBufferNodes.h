#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelFilterBufferNodes.generated.h"

// Keeps the buffer values whose condition holds.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FilterBuffer : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FilterBuffer, Value, Condition, OutValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_FilterBuffer : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	UPROPERTY()
	int32 NumBufferPins = 1;
};
