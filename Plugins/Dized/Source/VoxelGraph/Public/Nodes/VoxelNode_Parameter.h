#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_Parameter.generated.h"

// Reads a graph parameter.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_Parameter : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_Parameter, Value)

	UPROPERTY()
	FGuid ParameterGuid;

	UPROPERTY()
	FName ParameterName;
};
