#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "VoxelCompilerTestTypes.generated.h"

// Small nodes for the compiler tests.

// A uniform float in, a uniform float out.
USTRUCT()
struct FVoxelCompilerTestNode_Float : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};

// A float buffer in, one that must be connected, a float buffer out.
USTRUCT()
struct FVoxelCompilerTestNode_FloatBuffer : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("A"));
	FVoxelInputPinRef RequiredPin = DeclareInputPin(RequiredPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Required"), EVoxelPinMetadataFlags::NoDefault);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Value"));
};

// Pins that take no default value: a wildcard and a buffer array.
USTRUCT()
struct FVoxelCompilerTestNode_NoDefaultValue : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::MakeWildcard(), TEXT("A"));
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::Make<float>().GetBufferArrayType(), TEXT("B"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};

// A vector in, a vector out: the pins the split-pin tests split.
USTRUCT()
struct FVoxelCompilerTestNode_Vector : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef VectorPin = DeclareInputPin(VectorPin, FVoxelPinType::Make<FVector>(), TEXT("Vector"));
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::Make<FVector>(), TEXT("Result"));
};

USTRUCT()
struct FVoxelCompilerTestNode_MakeVector : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef XPin = DeclareInputPin(XPin, FVoxelPinType::Make<float>(), TEXT("X"));
	FVoxelInputPinRef YPin = DeclareInputPin(YPin, FVoxelPinType::Make<float>(), TEXT("Y"));
	FVoxelInputPinRef ZPin = DeclareInputPin(ZPin, FVoxelPinType::Make<float>(), TEXT("Z"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<FVector>(), TEXT("Value"));
};

USTRUCT()
struct FVoxelCompilerTestNode_BreakVector : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<FVector>(), TEXT("Value"));
	FVoxelOutputPinRef XPin = DeclareOutputPin(XPin, FVoxelPinType::Make<float>(), TEXT("X"));
	FVoxelOutputPinRef YPin = DeclareOutputPin(YPin, FVoxelPinType::Make<float>(), TEXT("Y"));
	FVoxelOutputPinRef ZPin = DeclareOutputPin(ZPin, FVoxelPinType::Make<float>(), TEXT("Z"));
};

// What queries ask for: the root the compiler keeps with everything it depends on.
USTRUCT()
struct FVoxelCompilerTestNode_Output : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
	FVoxelInputPinRef BufferPin = DeclareInputPin(BufferPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("Buffer"));

	virtual bool IsQueryable() const override
	{
		return true;
	}
};

// Two uniform floats in, their sum out.
USTRUCT()
struct FVoxelCompilerTestNode_Add : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::Make<float>(), TEXT("B"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};

// Pins the compiler feeds when they are left unlinked: positions and a spline key.
USTRUCT()
struct FVoxelCompilerTestNode_Positions : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef Position3DPin = DeclareInputPin(Position3DPin, FVoxelPinType::Make<FVector>().GetBufferType(), TEXT("Position3D"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef Position2DPin = DeclareInputPin(Position2DPin, FVoxelPinType::Make<FVector2D>().GetBufferType(), TEXT("Position2D"), EVoxelPinMetadataFlags::PositionPin);
	// A position pin of a type no position function gives.
	FVoxelInputPinRef OddPositionPin = DeclareInputPin(OddPositionPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("OddPosition"), EVoxelPinMetadataFlags::PositionPin);
	FVoxelInputPinRef SplineKeyPin = DeclareInputPin(SplineKeyPin, FVoxelPinType::Make<float>().GetBufferType(), TEXT("SplineKey"), EVoxelPinMetadataFlags::SplineKeyPin);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};

// A template whose expansion is a FVoxelCompilerTestNode_Float fed by its input.
USTRUCT()
struct FVoxelCompilerTestTemplate_Inner : public FVoxelTemplateNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));

	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override
	{
		return Call(FVoxelCompilerTestNode_Float::StaticStruct(), Inputs);
	}
};

// A template whose expansion is another template.
USTRUCT()
struct FVoxelCompilerTestTemplate_Outer : public FVoxelTemplateNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));

	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override
	{
		return Call(FVoxelCompilerTestTemplate_Inner::StaticStruct(), Inputs);
	}
};

// A template left with a wildcard pin: never expanded.
USTRUCT()
struct FVoxelCompilerTestTemplate_Wildcard : public FVoxelTemplateNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::MakeWildcard(), TEXT("A"), {}, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};

// A template whose expansion gives a pin of the wrong type.
USTRUCT()
struct FVoxelCompilerTestTemplate_WrongType : public FVoxelTemplateNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));

	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override
	{
		return MakeConstant(Node, FVoxelPinValue::Make(int32(3)));
	}
};
