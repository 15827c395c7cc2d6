#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelLocalVariableNodes.generated.h"

// A graph's local variables: the node that sets one and the nodes that read it.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_LocalVariableDeclaration : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_LocalVariableDeclaration, InputPin, OutputPin)

	UPROPERTY()
	FGuid Guid;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_LocalVariableUsage : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_LocalVariableUsage, OutputPin)

	UPROPERTY()
	FGuid Guid;
};
