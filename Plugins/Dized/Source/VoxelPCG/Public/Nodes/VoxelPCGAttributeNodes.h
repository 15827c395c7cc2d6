#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelTemplateNode.h"
#include "Scatter/VoxelPointSet.h"
#include "VoxelPCGAttributeNodes.generated.h"

// Point nodes that write and read named attributes of a point set. A Set node puts out a copy of
// its In with one attribute (or one component of it, for a path such as "Scale.Z") holding Value;
// a Get node reads the set of the query it runs in, so it sits upstream of a point node's
// per-point input and sees the points that input is computed for:
//
//     In -> SetPointAttribute(Name "Scale.Z", Value <- GetPointAttribute(Name "Density")) -> Out
//     SetParentPointAttribute(Name "Density")      // writes "Parent.Density"
//
// In itself is never changed: a written set shares every buffer it does not write, and a Get
// hands out the stored buffer without copying it. Failures are node messages with a defined
// output (In passed on, or an empty buffer); the rest of the graph goes on. The nodes lock
// nothing and run on the evaluating thread.

USTRUCT()
struct VOXELPCG_API FVoxelNode_SetPointAttribute : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelInputPinRef NamePin = DeclareInputPin(NamePin, FVoxelPinType::Make<FName>(), TEXT("Name"));
	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::MakeWildcard().GetBufferType(), TEXT("Value"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;

	// The attribute the node writes for the Name input.
	virtual FName ResolveAttributeName(const FName Name) const
	{
		return Name;
	}
};

// Writes "Parent." followed by Name, the copy a child point keeps of its parent's attribute.
USTRUCT()
struct VOXELPCG_API FVoxelNode_SetParentPointAttribute : public FVoxelNode_SetPointAttribute
{
	GENERATED_VOXEL_NODE_BODY()

	virtual FName ResolveAttributeName(FName Name) const override;
};

USTRUCT()
struct VOXELPCG_API FVoxelNode_GetPointAttribute : public FVoxelNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef NamePin = DeclareInputPin(NamePin, FVoxelPinType::Make<FName>(), TEXT("Name"));
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::MakeWildcard().GetBufferType(), TEXT("Value"));

	virtual void Compute(FVoxelGraphQuery& Query) const override;

	// The attribute the node reads for the Name input.
	virtual FName ResolveAttributeName(const FName Name) const
	{
		return Name;
	}
};

// Reads "Parent." followed by Name.
USTRUCT()
struct VOXELPCG_API FVoxelNode_GetParentPointAttribute : public FVoxelNode_GetPointAttribute
{
	GENERATED_VOXEL_NODE_BODY()

	virtual FName ResolveAttributeName(FName Name) const override;
};

// The base of the fixed-name Set nodes: compiled into a FVoxelNode_SetPointAttribute whose Name is
// GetAttributeName and whose Value is the derived node's one property input.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_SetPointAttributeBase : public FVoxelTemplateNode
{
	GENERATED_VOXEL_NODE_BODY()

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("In"));
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::Make<FVoxelPointSet>(), TEXT("Out"));

	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;

	virtual FName GetAttributeName() const
	{
		return {};
	}
};

// The base of the fixed-name Get nodes: compiled into a FVoxelNode_GetPointAttribute whose Name is
// GetAttributeName and whose Value has the type of the derived node's one output.
USTRUCT()
struct VOXELPCG_API FVoxelTemplateNode_GetPointAttributeBase : public FVoxelTemplateNode
{
	GENERATED_VOXEL_NODE_BODY()

	virtual FVoxelCompilePin* ExpandPin(FVoxelCompileNode& Node, TArray<FVoxelCompilePin*> Inputs, TArray<FVoxelCompilePin*> AllPins) const override;

	virtual FName GetAttributeName() const
	{
		return {};
	}
};
