#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelLocalVariableNodes.generated.h"

// A graph's local variables: the node that sets one and the nodes that read it. The compiler links
// every reader to what feeds the declaration and removes both: they never run.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_LocalVariableDeclaration : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_LocalVariableDeclaration, InputPin, OutputPin)

	FVoxelInputPinRef InputPinPin = DeclareInputPin(InputPinPin, FVoxelPinType::MakeWildcard(), InputPinPinName);
	FVoxelOutputPinRef OutputPinPin = DeclareOutputPin(OutputPinPin, FVoxelPinType::MakeWildcard(), OutputPinPinName);

	UPROPERTY()
	FGuid Guid;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_LocalVariableUsage : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_LocalVariableUsage, OutputPin)

	FVoxelOutputPinRef OutputPinPin = DeclareOutputPin(OutputPinPin, FVoxelPinType::MakeWildcard(), OutputPinPinName);

	UPROPERTY()
	FGuid Guid;
};
