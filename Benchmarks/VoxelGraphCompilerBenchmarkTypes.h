/*
 * Declares small nodes with float pins that give the graph compiler something to link and expand.
 * The template has the same A, B and Value pins as the concrete scale node, and its ExpandPin
 * replaces it with a call to that node. None of the structs defines a computation here.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "VoxelGraphCompilerBenchmarkTypes.generated.h"

// The nodes of the compile benchmark's graphs: a source, a template expanding into a concrete
// two-input node, and a queryable output.

USTRUCT()
struct FVoxelCompilerBenchmarkNode_Source : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef SeedPin = DeclareInputPin(SeedPin, FVoxelPinType::Make<float>(), TEXT("Seed"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};

USTRUCT()
struct FVoxelCompilerBenchmarkNode_Scale : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::Make<float>(), TEXT("B"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));
};

USTRUCT()
struct FVoxelCompilerBenchmarkTemplate_Scale : public FVoxelTemplateNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::Make<float>(), TEXT("A"));
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::Make<float>(), TEXT("B"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::Make<float>(), TEXT("Value"));

	// Returns the pin produced by the call to the concrete node, which takes its inputs by
	// position; Inputs must therefore stay in the order A, B.
	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override
	{
		// Inputs was passed by value, so writing through the reference swaps in the converted pins
		// without touching the caller's array.
		for (FVoxelCompilePin*& Input : Inputs)
		{
			Input = ConvertToFloat(Input);
		}
		return Call(FVoxelCompilerBenchmarkNode_Scale::StaticStruct(), Inputs);
	}
};

USTRUCT()
struct FVoxelCompilerBenchmarkNode_Output : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef V0Pin = DeclareInputPin(V0Pin, FVoxelPinType::Make<float>(), TEXT("V0"));
	FVoxelInputPinRef V1Pin = DeclareInputPin(V1Pin, FVoxelPinType::Make<float>(), TEXT("V1"));
	FVoxelInputPinRef V2Pin = DeclareInputPin(V2Pin, FVoxelPinType::Make<float>(), TEXT("V2"));
	FVoxelInputPinRef V3Pin = DeclareInputPin(V3Pin, FVoxelPinType::Make<float>(), TEXT("V3"));

	// Only this node overrides it here, marking it as the one that a query can start from.
	virtual bool IsQueryable() const override
	{
		return true;
	}
};
