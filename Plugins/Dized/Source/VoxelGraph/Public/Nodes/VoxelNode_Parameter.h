#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_Parameter.generated.h"

// Reads a graph parameter: the value the evaluation's environment holds for ParameterGuid (the
// graph hierarchy's value with the owner's overrides), shared, not copied. A GUID the environment
// lacks, or a value of another type than the pin's, is an internal error: reported, the pin's
// default given instead.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_Parameter : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	VOXEL_PIN_NAMES(FVoxelNode_Parameter, Value)

	// Its type is the parameter's, restored from the node's saved pin types.
	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::MakeWildcard(), ValuePinName);

	UPROPERTY()
	FGuid ParameterGuid;

	UPROPERTY()
	FName ParameterName;

	virtual void Compute(FVoxelGraphQuery& Query) const override;
};
