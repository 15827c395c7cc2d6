/*
 * Declares two interpolations, each as a pair: a template node whose operands can take several
 * types, and a compute node that works on single floats. The shared template base holds the pins
 * and the expansion; a concrete template node adds only GetComputeNode, which names its float
 * counterpart. Expansion replaces the template node with those counterparts, and their expressions
 * do the arithmetic.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelLerpNodes.generated.h"

// Linear and smooth-step interpolation, in float. A void (NaN) A or B gives way to the other
// operand; Clamp, one flag for all elements, holds Alpha to 0..1 first.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_LerpBase : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelTemplateNode_LerpBase, A, B, Alpha, Clamp, Result)

	FVoxelInputPinRef APin = DeclarePromotableInputPin(APin, APinName);
	// Member initialisers run in member order, so moving one of these members reorders the node's
	// pins. The member is passed to its own initialiser so that its place in the node can be
	// recorded.
	FVoxelInputPinRef BPin = DeclarePromotableInputPin(BPin, BPinName);
	FVoxelInputPinRef AlphaPin = DeclarePromotableInputPin(AlphaPin, AlphaPinName);
	// Not promotable, unlike the other inputs: it stays a single Bool when A, B and Alpha become
	// buffers.
	FVoxelInputPinRef ClampPin = DeclareInputPin(ClampPin, FVoxelPinType::Make<bool>(), ClampPinName);
	FVoxelOutputPinRef ResultPin = DeclarePromotableOutputPin(ResultPin, ResultPinName);

	// One float compute node per component of Result, Clamp shared by all.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;
	// Null rather than pure virtual, because a USTRUCT must be constructible for reflection. A
	// concrete node has to override it to give the expansion a node type.
	virtual UScriptStruct* GetComputeNode() const { return nullptr; }
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_Lerp : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_Lerp, A, B, Alpha, Clamp, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
	FVoxelInputPinRef AlphaPin = DeclarePromotableInputPin<float>(AlphaPin, AlphaPinName);
	FVoxelInputPinRef ClampPin = DeclareInputPin(ClampPin, FVoxelPinType::Make<bool>(), ClampPinName);
	// Named ReturnValue here but Result on the template node, so a lookup by name must use the
	// right one.
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_Lerp : public FVoxelTemplateNode_LerpBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetComputeNode() const override { return FVoxelComputeNode_Lerp::StaticStruct(); }
};

// Has the same pins as the Lerp compute node, so the shared expansion can serve both.
USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_SmoothStep : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_SmoothStep, A, B, Alpha, Clamp, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<float>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<float>(BPin, BPinName);
	FVoxelInputPinRef AlphaPin = DeclarePromotableInputPin<float>(AlphaPin, AlphaPinName);
	FVoxelInputPinRef ClampPin = DeclareInputPin(ClampPin, FVoxelPinType::Make<bool>(), ClampPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<float>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_SmoothStep : public FVoxelTemplateNode_LerpBase
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetComputeNode() const override { return FVoxelComputeNode_SmoothStep::StaticStruct(); }
};
