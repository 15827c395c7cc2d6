/*
 * Splits each boolean operation into a template node that takes a list of inputs and a compute
 * node that takes exactly two. ExpandPin puts a chain of compute nodes in the template's place,
 * and GetComputeNode tells which kind to chain. A new operation therefore needs both structs, with
 * the template deriving from the shared base.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Nodes/VoxelComputeNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelBooleanNodes.generated.h"

// Boolean AND, OR and NAND over any number of inputs, and their two-input compute nodes. NAND
// folds like the others, so with three inputs it is NAND(I0, NAND(I1, I2)), not a negated AND.

USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_MultiInputBooleanNode : public FVoxelTemplateNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	// Its pins are booleans or boolean buffers, never open types.
	virtual bool ShowPromotablePinsAsWildcards() const override
	{
		return false;
	}

	VOXEL_PIN_NAMES(FVoxelTemplateNode_MultiInputBooleanNode, Input, Result)

	FVoxelArrayInputPinRef InputPin = DeclareArrayInputPin(InputPin, FVoxelPinType::Make<bool>(), InputPinName, EVoxelPinMetadataFlags::None, 2, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef ResultPin = DeclarePromotableOutputPin(ResultPin, ResultPinName, FVoxelPinType::Make<bool>());

	// A chain of two-input nodes folded from the last inputs: op(I0, op(I1, ... op(In-2, In-1))).
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;
	// Null because the base has no operation of its own; a concrete template must override it to
	// give the fold something to chain. Four inputs take three nodes of the returned struct:
	// op(I0, op(I1, op(I2, I3))).
	virtual UScriptStruct* GetComputeNode() const { return nullptr; }
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanAND : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanAND, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<bool>(APin, APinName);
	// Keep B declared after A: compute-node kernels receive inputs in pin order, so A is Inputs[0]
	// and B is Inputs[1].
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<bool>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	// Gives the operation as text, not as a value; Includes is passed by reference so that
	// includes needed by the text can be added.
	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// The compute node must be defined above, since the inline body calls its StaticStruct. Grouping
// doesn't matter for AND.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_BooleanAND : public FVoxelTemplateNode_MultiInputBooleanNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetComputeNode() const override { return FVoxelComputeNode_BooleanAND::StaticStruct(); }
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanOR : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanOR, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<bool>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<bool>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Grouping doesn't matter for OR either: false, false, true gives OR(false, OR(false, true)),
// which is true.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_BooleanOR : public FVoxelTemplateNode_MultiInputBooleanNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetComputeNode() const override { return FVoxelComputeNode_BooleanOR::StaticStruct(); }
};

USTRUCT()
struct VOXELGRAPH_API FVoxelComputeNode_BooleanNAND : public FVoxelComputeNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelComputeNode_BooleanNAND, A, B, ReturnValue)

	FVoxelInputPinRef APin = DeclarePromotableInputPin<bool>(APin, APinName);
	FVoxelInputPinRef BPin = DeclarePromotableInputPin<bool>(BPin, BPinName);
	FVoxelOutputPinRef ReturnValuePin = DeclarePromotableOutputPin<bool>(ReturnValuePin, ReturnValuePinName);

	virtual FString GetExpression(TArray<FString>& Includes) const override;
};

// Here the fold direction changes results. For false, true, true the chain gives NAND(false,
// NAND(true, true)) = NAND(false, false) = true, while folding from the first inputs would give
// NAND(NAND(false, true), true) = NAND(true, true) = false.
USTRUCT()
struct VOXELGRAPH_API FVoxelTemplateNode_BooleanNAND : public FVoxelTemplateNode_MultiInputBooleanNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual UScriptStruct* GetComputeNode() const override { return FVoxelComputeNode_BooleanNAND::StaticStruct(); }
};
