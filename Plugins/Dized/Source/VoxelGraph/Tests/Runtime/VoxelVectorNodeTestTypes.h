/*
 * Brings known positions into a test graph and gives typed results a place to be read. While the
 * graph runs, the position node copies the query's position parameter into its output slot. The
 * output nodes compute nothing: each declares one buffer pin, and a test compiles the graph for
 * that node's structure and reads the pin.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelVectorNodeTestTypes.generated.h"

// Outputs and a position source for the float-math, nearly-equal and vector node tests.

// The query's 3D positions, local and 32-bit.
USTRUCT()
struct FVoxelMathNodeTest_Positions : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef PositionPin = DeclareOutputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Position"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>();
		// A query without a position parameter, or a pin without a slot (-1), leaves the values
		// untouched; indexing with -1 would be out of range.
		if (Positions && PositionPin.ValueSlotIndex != -1)
		{
			Query.Values[PositionPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(Positions->GetLocalFloat(Query));
		}
	}
};

// The output nodes share the pin name Value and the member ValuePin, because the test fixture
// links and reads them through a template parameter.
USTRUCT()
struct FVoxelMathNodeTest_DoubleOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<double>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelMathNodeTest_BoolOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<bool>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelMathNodeTest_VectorOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};
