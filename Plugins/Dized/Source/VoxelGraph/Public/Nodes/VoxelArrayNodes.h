/*
 * Declares the nodes that count, read and build arrays. Value pins start as wildcards, so a node
 * is not tied to one element type; pins that carry a whole array add GetBufferType and the
 * ArrayPin flag. Three nodes produce arrays and report themselves pure, while the length and item
 * nodes take an array apart. The structs hold pin declarations only, and Compute works through the
 * query it is given.
 */
#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelArrayNodes.generated.h"

// Nodes over buffers seen as arrays: an array travels as one buffer-array value whose buffer
// holds the items in order. Each node makes at most one new buffer, at its final size; adding
// no item hands the input buffer on unchanged. Runtime nodes are shared by queries and only read.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_ArrayLength : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_ArrayLength, Values, Result)

	FVoxelInputPinRef ValuesPin = DeclareInputPin(ValuesPin, FVoxelPinType::MakeWildcard().GetBufferType(), ValuesPinName, EVoxelPinMetadataFlags::ArrayPin);
	// A plain int32, not a buffer: the length is one number for the whole array, so five items
	// give the single value 5.
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::Make<int32>(), ResultPinName);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_ArrayGetItem : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_ArrayGetItem, Values, Index, Result)

	FVoxelInputPinRef ValuesPin = DeclareInputPin(ValuesPin, FVoxelPinType::MakeWildcard().GetBufferType(), ValuesPinName, EVoxelPinMetadataFlags::ArrayPin);
	// Declared as one int32, but Promotable lets the pin become a buffer of indices, so Compute
	// can't count on a single index. Result carries the same flag.
	FVoxelInputPinRef IndexPin = DeclareInputPin(IndexPin, FVoxelPinType::Make<int32>(), IndexPinName, {}, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::MakeWildcard(), ResultPinName, {}, EVoxelPinFlags::Promotable);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_MakeArray : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool IsPureNode() const override
	{
		// Holds while Compute derives Result from its input pins alone; reading any other state
		// there would call for a different answer.
		return true;
	}

	// Item is declared without GetBufferType and Result with it, so each item pin gives one
	// element: items 4, 7 and 9 make one array of three.
	VOXEL_PIN_NAMES(FVoxelNode_MakeArray, Item, Result)

	FVoxelArrayInputPinRef ItemPin = DeclareArrayInputPin(ItemPin, FVoxelPinType::MakeWildcard(), ItemPinName, {}, 1);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::MakeWildcard().GetBufferType(), ResultPinName, EVoxelPinMetadataFlags::ArrayPin);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AddToArray : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool IsPureNode() const override
	{
		return true;
	}

	VOXEL_PIN_NAMES(FVoxelNode_AddToArray, Array, Item, Result)

	FVoxelInputPinRef ArrayPin = DeclareInputPin(ArrayPin, FVoxelPinType::MakeWildcard().GetBufferType(), ArrayPinName, EVoxelPinMetadataFlags::ArrayPin);
	// Single values, unlike the second input of the append node, which is itself an array. Three
	// elements in Array and two item pins need a new buffer of five.
	FVoxelArrayInputPinRef ItemPin = DeclareArrayInputPin(ItemPin, FVoxelPinType::MakeWildcard(), ItemPinName, {}, 1);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::MakeWildcard().GetBufferType(), ResultPinName, EVoxelPinMetadataFlags::ArrayPin);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AppendArray : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool IsPureNode() const override
	{
		return true;
	}

	VOXEL_PIN_NAMES(FVoxelNode_AppendArray, A, B, Result)

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::MakeWildcard().GetBufferType(), APinName, EVoxelPinMetadataFlags::ArrayPin);
	// An empty B adds nothing, so A's own buffer becomes the result; whoever reads Result must not
	// write to it.
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::MakeWildcard().GetBufferType(), BPinName, EVoxelPinMetadataFlags::ArrayPin);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::MakeWildcard().GetBufferType(), ResultPinName, EVoxelPinMetadataFlags::ArrayPin);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
