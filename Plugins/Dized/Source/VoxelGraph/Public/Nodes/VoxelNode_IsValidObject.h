#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_IsValidObject.generated.h"

// Whether an object pin holds a live object.
// Nodes are immutable once compiled and compute on whichever thread evaluates the query.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_IsValidObject : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool IsPureNode() const override
	{
		return true;
	}

	VOXEL_PIN_NAMES(FVoxelNode_IsValidObject, Object, Result)

	FVoxelInputPinRef ObjectPin = DeclareInputPin(ObjectPin, FVoxelPinType::MakeWildcard(), ObjectPinName, {}, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::Make<bool>(), ResultPinName, {}, EVoxelPinFlags::Promotable);

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
