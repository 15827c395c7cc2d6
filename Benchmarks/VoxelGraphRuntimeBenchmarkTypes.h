/*
 * Provides four graph nodes that obtain their values in different ways. The position node computes
 * in C++ from the query, the length and multiply nodes only create pins and leave the arithmetic
 * to kernels registered under their struct names, and the output node exposes an input pin to be
 * read. Graphs link the pins by name, so renaming a pin means changing the links too.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelGraphRuntimeBenchmarkTypes.generated.h"

// The nodes of the runtime benchmark's graph: positions -> length -> x scale -> output.

USTRUCT()
struct FVoxelRuntimeBenchmarkNode_Output : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

USTRUCT()
struct FVoxelRuntimeBenchmarkNode_Position : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef PositionPin = DeclareOutputPin(PositionPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Position"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		// The query must already carry an FPosition3D parameter, since the result is used without
		// a test.
		FVoxelVectorBuffer Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>()->GetLocalFloat(Query);
		// The value goes into the slot belonging to this pin; the buffer is moved because it is
		// not needed here afterwards.
		Query.Values[PositionPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Positions));
	}
};

USTRUCT()
struct FVoxelRuntimeBenchmarkNode_Length : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelRuntimeBenchmarkNode_Length()
	{
		CreatePin(FVoxelPinType::Make<FVector>().GetBufferType(), true, TEXT("Value"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), false, TEXT("ReturnValue"));
	}
};

USTRUCT()
struct FVoxelRuntimeBenchmarkNode_Multiply : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelRuntimeBenchmarkNode_Multiply()
	{
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), true, TEXT("A"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), true, TEXT("B"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), false, TEXT("ReturnValue"));
	}
};
