#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "VoxelComputeNodeTestTypes.generated.h"

// Queryable outputs of one buffer type each, for graphs whose compute nodes the tests evaluate.

USTRUCT()
struct FVoxelComputeNodeTestOutput_Bool : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelComputeNodeTestOutput_Int32 : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<int32>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

// A compute node no kernel is registered for.
USTRUCT()
struct FVoxelComputeNodeTestNode_Unregistered : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, TEXT("A"));
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, TEXT("ReturnValue"));
};
