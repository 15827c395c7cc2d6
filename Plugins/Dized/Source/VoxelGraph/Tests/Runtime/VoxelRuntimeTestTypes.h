#pragma once

#include "CoreMinimal.h"
#include "Buffers/VoxelStructBuffers.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelOutputNode.h"
#include "Runtime/VoxelGraphQuery.h"
#include "Runtime/VoxelPositionParameters.h"
#include "VoxelRuntimeTestTypes.generated.h"

// Small nodes for the runtime tests.

// What queries ask for: one float buffer.
USTRUCT()
struct FVoxelRuntimeTestNode_Output : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

// Another output type, for the evaluator's type check.
USTRUCT()
struct FVoxelRuntimeTestNode_OtherOutput : public FVoxelOutputNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

// X of the query's 3D positions, local and 32-bit.
USTRUCT()
struct FVoxelRuntimeTestNode_PositionX : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef XPin = DeclareOutputPin(XPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("X"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		FVoxelGraphParameters::FPosition3D* Positions = Query.FindParameter<FVoxelGraphParameters::FPosition3D>();
		if (!Positions || XPin.ValueSlotIndex == -1)
		{
			return;
		}
		FVoxelFloatBuffer X = Positions->GetLocalFloat(Query).X;
		Query.Values[XPin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(X));
	}
};

// Its input, passed on: a uniform float.
USTRUCT()
struct FVoxelRuntimeTestNode_Constant : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		if (ValuePin.ValueSlotIndex != -1)
		{
			Query.Values[ValuePin.ValueSlotIndex] = APin.GetSynchronous(Query);
		}
	}
};

// Three elements, whatever the query.
USTRUCT()
struct FVoxelRuntimeTestNode_ThreeElements : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		FVoxelFloatBuffer Buffer;
		Buffer.Allocate(3);
		for (int32 Index = 0; Index < 3; Index++)
		{
			Buffer.SetGeneric(Index, FVoxelRuntimePinValue::Make(float(Index)));
		}
		Query.Values[ValuePin.ValueSlotIndex] = FVoxelRuntimePinValue::Make(MoveTemp(Buffer));
	}
};

// Reads its input only in a task of its own, like the nodes that choose what to read.
USTRUCT()
struct FVoxelRuntimeTestNode_Lazy : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("A"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		Query.Context.QueueTask([this, &Query]
		{
			Query.Values[ValuePin.ValueSlotIndex] = APin.GetSynchronous(Query);
		});
	}
};

// A compute node: A + B, float buffers, its scalar kernel registered under its structure name.
USTRUCT()
struct FVoxelRuntimeTestNode_Add : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelRuntimeTestNode_Add()
	{
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), true, TEXT("A"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), true, TEXT("B"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), false, TEXT("Result"));
	}
};

// Counts the runs of its computation.
USTRUCT()
struct FVoxelRuntimeTestNode_Counter : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));

	static int32& NumRuns()
	{
		static int32 Count = 0;
		return Count;
	}

	virtual void Compute(FVoxelGraphQuery& Query) const override
	{
		NumRuns()++;
	}
};

// Three float buffers in, one out; its kernel records what it was given.
USTRUCT()
struct FVoxelRuntimeTestNode_Add3 : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelRuntimeTestNode_Add3()
	{
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), true, TEXT("A"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), true, TEXT("B"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), true, TEXT("C"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), false, TEXT("Result"));
	}
};

// A vector buffer and a float buffer in, a uniform float and a float buffer out.
USTRUCT()
struct FVoxelRuntimeTestNode_VectorAndFloat : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	FVoxelRuntimeTestNode_VectorAndFloat()
	{
		CreatePin(FVoxelPinType::Make<FVector>().GetBufferType(), true, TEXT("Vector"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), true, TEXT("Float"));
		CreatePin(FVoxelPinType::Make<float>(), false, TEXT("Uniform"));
		CreatePin(FVoxelPinType::Make<float>().GetBufferType(), false, TEXT("Buffer"));
	}
};
