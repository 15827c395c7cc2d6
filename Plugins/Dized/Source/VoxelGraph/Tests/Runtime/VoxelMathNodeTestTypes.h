/*
 * Three output nodes that a test links to the node it examines, so that int32, seed and vector
 * results can be read from a compiled graph. Each has one buffer input called Value, and the test
 * pulls the result through ValuePin. All three answer true to IsQueryable.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelOutputNode.h"
#include "PinTypes/VoxelSeed.h"
#include "VoxelMathNodeTestTypes.generated.h"

// Outputs of the math node tests for the value types the float output cannot take.

USTRUCT()
struct FVoxelMathTestNode_Int32Output : public FVoxelOutputNode
{
	// The pin types are buffers, so a uniform result is read as a one-element buffer and not as a
	// plain value.
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<int32>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelMathTestNode_SeedOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<FVoxelSeed>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelMathTestNode_VectorOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};
