#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_Preview.generated.h"

// Marks the value the graph preview shows; the compiler gives it the previewed pin's type, and
// only a query that asks for the preview reads it.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_Preview : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_Preview, Value)

	// The compiler gives it the previewed pin's type.
	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::MakeWildcard(), ValuePinName);

	// A query asks for the previewed value.
	virtual bool IsQueryable() const override
	{
		return true;
	}
};
