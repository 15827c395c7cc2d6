#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_Equal.generated.h"

// Equality of two values of any one type; NotEqual is its negation.
// Nodes are immutable once compiled and compute on whichever thread evaluates the query.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_Equal : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_Equal, A, B, Result)

	FVoxelInputPinRef APin = DeclareInputPin(APin, FVoxelPinType::MakeWildcard(), APinName, {}, EVoxelPinFlags::Promotable);
	FVoxelInputPinRef BPin = DeclareInputPin(BPin, FVoxelPinType::MakeWildcard(), BPinName, {}, EVoxelPinFlags::Promotable);
	FVoxelOutputPinRef ResultPin = DeclareOutputPin(ResultPin, FVoxelPinType::Make<bool>(), ResultPinName, {}, EVoxelPinFlags::Promotable);

	// Shared with NotEqual, which inverts every result.
	virtual void Compute(FVoxelGraphQuery& Query) const override;
};

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_NotEqual : public FVoxelNode_Equal
{
	GENERATED_VIRTUAL_STRUCT_BODY()
};
