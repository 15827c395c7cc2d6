#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelBooleanNodes.generated.h"

// Boolean AND, OR and NAND over any number of inputs, and their two-input compute nodes.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_MultiInputBooleanNode : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_MultiInputBooleanNode, Input, Result)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanAND : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanAND, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_BooleanAND : public FVoxelTemplateNode_MultiInputBooleanNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanOR : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanOR, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_BooleanOR : public FVoxelTemplateNode_MultiInputBooleanNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanNAND : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanNAND, A, B, ReturnValue)
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_BooleanNAND : public FVoxelTemplateNode_MultiInputBooleanNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
