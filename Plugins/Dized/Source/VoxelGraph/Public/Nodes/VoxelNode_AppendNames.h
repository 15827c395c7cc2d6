#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_AppendNames.generated.h"

// Joins names into one, with no separator.
// Nodes are immutable once compiled and compute on whichever thread evaluates the query.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_AppendNames : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool IsPureNode() const override
	{
		return true;
	}

	VOXEL_PIN_NAMES(FVoxelNode_AppendNames, Names, Name)

	FVoxelArrayInputPinRef NamesPin = DeclareArrayInputPin(NamesPin, FVoxelPinType::Make<FName>(), NamesPinName, {}, 2);
	FVoxelOutputPinRef NamePin = DeclareOutputPin(NamePin, FVoxelPinType::Make<FName>(), NamePinName);

	// The texts as the engine writes them (number suffix included), no separator.
	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
