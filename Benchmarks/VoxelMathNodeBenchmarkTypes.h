/*
 * Provides the nodes and data that the math node benchmarks wire into graphs. A source node places
 * one of two prebuilt float buffers in the query's values, and queryable output nodes give an
 * evaluator something to ask for. The vector nodes declare pins for graphs that are compiled but
 * not evaluated.
 */
#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelTerminalBuffer.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "VoxelMathNodeBenchmarkTypes.generated.h"

// The fixture nodes of the math node benchmarks: float buffers made once and shared by every
// query, vector sources and sinks for the compile benchmark, and the outputs.

namespace VoxelMathNodeBenchmark
{
	// Small enough for exact floats: the largest source value, 1,999,999, is below 2^24.
	inline constexpr int32 NumElements = 1000000;

	// Element i of buffer Which (0 or 1): i, then 2i + 1, as floats.
	inline const FVoxelRuntimePinValue& GetSourceBuffer(const int32 Which)
	{
		// Both buffers are filled on the first call, whichever is asked for, and live until the
		// program ends. Which must be 0 or 1.
		static const FVoxelRuntimePinValue Buffers[2] = {
			[] {
				FVoxelFloatBuffer Buffer;
				Buffer.Allocate(NumElements);
				for (int32 Index = 0; Index < NumElements; Index++)
				{
					static_cast<float*>(Buffer.GetRawData())[Index] = float(Index);
				}
				return FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
			}(),
			[] {
				FVoxelFloatBuffer Buffer;
				Buffer.Allocate(NumElements);
				for (int32 Index = 0; Index < NumElements; Index++)
				{
					static_cast<float*>(Buffer.GetRawData())[Index] = float(2 * Index + 1);
				}
				return FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
			}(),
		};
		return Buffers[Which];
	}
}

USTRUCT()
struct FVoxelMathBenchmarkNode_Source : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	UPROPERTY()
	int32 Which = 0;

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		// A pin without a slot has index -1, and writing there would fall outside Values.
		if (ValuePin.ValueSlotIndex != -1)
		{
			// Shares the buffer: no copy per query.
			Query.Values[ValuePin.ValueSlotIndex] = VoxelMathNodeBenchmark::GetSourceBuffer(Which);
		}
	}
};

USTRUCT()
struct FVoxelMathBenchmarkNode_Output : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

// Declares pins and no Compute, since the benchmark compiles its graph without running it.
USTRUCT()
struct FVoxelMathBenchmarkNode_Vector : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<FVector>(), TEXT("A"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<FVector>(), TEXT("Value"));
};

USTRUCT()
struct FVoxelMathBenchmarkNode_VectorOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<FVector>(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};
