/*
 * Fills the outputs of the counting constants node and adds one to the shared counter per call,
 * however many outputs are in use.
 */
#include "VoxelPCGRaymarchTestTypes.h"
#include "Runtime/VoxelGraphQuery.h"

void FVoxelPCGTestNode_CountedConstants::Compute(FVoxelGraphQuery& Query) const
{
	++NumComputes();
	const auto Store = [&](const FVoxelOutputPinRef& Pin, FVoxelRuntimePinValue Value)
	{
		// An output whose slot is -1 has no place in Values and is skipped.
		if (Pin.ValueSlotIndex != -1)
		{
			Value.SetType(Pin.Type);
			Query.Values[Pin.ValueSlotIndex] = MoveTemp(Value);
		}
	};
	Store(FloatPin, FVoxelRuntimePinValue::Make(Float));
	Store(IntPin, FVoxelRuntimePinValue::Make(Int));
	Store(BoolPin, FVoxelRuntimePinValue::Make(false));
}
