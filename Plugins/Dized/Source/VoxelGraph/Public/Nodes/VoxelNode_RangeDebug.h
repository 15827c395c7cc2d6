#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_RangeDebug.generated.h"

// Passes its input through and records the range of its values, for debugging a graph.
// Nodes are immutable once compiled and compute on whichever thread evaluates the query.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_RangeDebug : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_RangeDebug, In, Out)

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::MakeWildcard(), InPinName);
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::MakeWildcard(), OutPinName);

	// Out is In itself: a buffer is handed on, not copied.
	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
