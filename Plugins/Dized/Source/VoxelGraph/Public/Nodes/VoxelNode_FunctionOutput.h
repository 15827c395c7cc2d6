#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_FunctionOutput.generated.h"

// The node of a function graph's output: the calling node reads its Value in the call's child
// query. Queryable, so the compiler keeps it and what it reads.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_FunctionOutput : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_FunctionOutput, Value)

	FVoxelInputPinRef ValuePin = DeclareInputPin(ValuePin, FVoxelPinType::MakeWildcard(), ValuePinName, {}, EVoxelPinFlags::Promotable);

	UPROPERTY()
	FGuid Guid;

	virtual bool IsQueryable() const override
	{
		return true;
	}
};
