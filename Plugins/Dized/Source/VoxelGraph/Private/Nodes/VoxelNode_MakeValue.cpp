/*
 * Outputs a fixed value: Initialize converts it once to its runtime form, and Compute merely
 * stores that. A wildcard pin gives an invalid runtime value, so nothing is stored.
 */
#include "Nodes/VoxelNode_MakeValue.h"
#include "Nodes/VoxelNodeValueUtilities.h"

void FVoxelNode_MakeValue::Initialize(FVoxelPinRefInitializer& Initializer)
{
	const FVoxelPinType Type = GetPin(ValuePinName).Type;
	RuntimeValue = Type.IsWildcard() ? FVoxelRuntimePinValue() : FVoxelRuntimePinValue::MakeFromPinValue(Type, Value);
}

void FVoxelNode_MakeValue::Compute(FVoxelGraphQuery& Query) const
{
	if (RuntimeValue.IsValid())
	{
		VoxelNodeValues::Store(Query, ValuePin, RuntimeValue);
	}
}

void FVoxelNode_MakeValue::PostSerialize()
{
	FVoxelNode::PostSerialize();
	FixupValue();
}

void FVoxelNode_MakeValue::FixupValue()
{
	// The edited value is kept in the pin's exposed type; Initialize converts it to the pin type.
	const FVoxelPinType Type = GetPin(ValuePinName).Type.GetExposedType();
	if (Type.IsWildcard())
	{
		Value = FVoxelPinValue();
		return;
	}
	Value.Fixup(Type);
}
