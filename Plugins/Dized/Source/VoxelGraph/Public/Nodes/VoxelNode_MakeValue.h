#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "PinValues/VoxelPinValue.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_MakeValue.generated.h"

// A constant value typed in on the node.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_MakeValue : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_MakeValue, Value)

	UPROPERTY(EditAnywhere)
	FVoxelPinValue Value;
};
