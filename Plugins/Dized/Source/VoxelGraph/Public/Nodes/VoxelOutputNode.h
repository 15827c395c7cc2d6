#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "VoxelOutputNode.generated.h"

// The base of graph output nodes. Queryable: the compiler keeps them and what they read. Their
// evaluators, and the calls of another graph's main graph, find their inputs by pin name:
//
//     FVoxelInputPinRef* const* Height = OutputNode.NameToInputPinRef.Find(TEXT("Height"));
//
// The map is filled once, when the runtime graph is built, and only read afterwards.
USTRUCT()
struct VOXELGRAPH_API FVoxelOutputNode : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

public:
	// Pointers into this node.
	FVoxelInputPinRefMap NameToInputPinRef;

	virtual bool IsQueryable() const override
	{
		return true;
	}
	// A graph has one output node: it stays, and stays alone.
	virtual bool CanBeDeleted() const override
	{
		return false;
	}
	virtual bool CanBeDuplicated() const override
	{
		return false;
	}
	virtual void SetPinRefMaps(const FVoxelInputPinRefMap& InputRefMap, const FVoxelOutputPinRefMap& OutputRefMap) override
	{
		if (&InputRefMap != &NameToInputPinRef)
		{
			NameToInputPinRef = InputRefMap;
		}
	}
};
