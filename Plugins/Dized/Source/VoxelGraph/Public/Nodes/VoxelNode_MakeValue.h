#pragma once

#include "CoreMinimal.h"
#include "Nodes/VoxelNode.h"
#include "PinValues/VoxelPinValue.h"
#include "Nodes/VoxelNodePinNames.h"
#include "VoxelNode_MakeValue.generated.h"

// A constant value typed in on the node; its pin takes the value's type.
// Nodes are immutable once compiled and compute on whichever thread evaluates the query.

USTRUCT()
struct VOXELGRAPH_API FVoxelNode_MakeValue : public FVoxelNode
{
	GENERATED_VIRTUAL_STRUCT_BODY()

	virtual bool IsPureNode() const override
	{
		return true;
	}

	VOXEL_PIN_NAMES(FVoxelNode_MakeValue, Value)

	UPROPERTY(EditAnywhere)
	FVoxelPinValue Value;

	FVoxelOutputPinRef ValuePin = DeclareOutputPin(ValuePin, FVoxelPinType::MakeWildcard(), ValuePinName);

	virtual void Initialize(FVoxelPinRefInitializer& Initializer) override;
	virtual void Compute(FVoxelGraphQuery& Query) const override;
	// The archive form stays visible beside this override.
	using FVoxelNode::PostSerialize;
	virtual void PostSerialize() override;
	// Value follows the exposed form of the pin's type; a Wildcard pin holds an empty value.
	void FixupValue();

private:
	// Made from Value when the node becomes a runtime node.
	FVoxelRuntimePinValue RuntimeValue;
};
