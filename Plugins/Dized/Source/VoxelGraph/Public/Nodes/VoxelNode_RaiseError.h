#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_RaiseError.generated.h"

// Passes its input through and reports an error, for graphs that flag a state they cannot handle.
// Nodes are immutable once compiled and compute on whichever thread evaluates the query.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_RaiseError : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_RaiseError, In, Error, Out)

	FVoxelInputPinRef InPin = DeclareInputPin(InPin, FVoxelPinType::MakeWildcard(), InPinName);
	FVoxelInputPinRef ErrorPin = DeclareInputPin(ErrorPin, FVoxelPinType::Make<FName>(), ErrorPinName);
	FVoxelOutputPinRef OutPin = DeclareOutputPin(OutPin, FVoxelPinType::MakeWildcard(), OutPinName);

	// Reports "{0}: {1}" (the node, Error) on every evaluation, whether Out is read or not.
	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
